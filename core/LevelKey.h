#pragma once
#include <string>
#include <string_view>

#include "core/GameTexts.h"

// The level key of world w and level l: "w-l"; also the scene name and the stored-key prefix.
inline std::string LevelKey(int world, int level) {
  return std::to_string(world) + texts::level::kSeparator + std::to_string(level);
}

// Index of a level in the per-level tables: (world - 1) * 8 + (level - 1).
inline constexpr int LevelIndex(int world, int level) {
  return (world - 1) * texts::level::kLevelsPerWorld + (level - 1);
}

// Index 0-39 of one of the 40 level keys "1-1" to "5-8" (exact text), else -1.
inline int LevelIndexOfKey(std::string_view key) {
  if (key.size() != 3 || key[1] != texts::level::kSeparator) return -1;
  int world = key[0] - '0';
  int level = key[2] - '0';
  if (world < 1 || world > texts::level::kWorldCount || level < 1 || level > texts::level::kLevelsPerWorld) {
    return -1;
  }
  return LevelIndex(world, level);
}

inline std::string LevelKeyOfIndex(int index) {
  return LevelKey(index / texts::level::kLevelsPerWorld + 1, index % texts::level::kLevelsPerWorld + 1);
}
