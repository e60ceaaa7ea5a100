#pragma once
#include <optional>
#include <string_view>

#include "engine/Strings.h"

// Invariant number reading (never the process locale) as optional results.
inline std::optional<int> TryInt(std::string_view text) {
  int value = 0;
  if (!engine::TryParseInt(text, value)) return std::nullopt;
  return value;
}

inline std::optional<float> TryFloat(std::string_view text) {
  float value = 0.0f;
  if (!engine::TryParseFloat(text, value)) return std::nullopt;
  return value;
}
