#pragma once
#include <string>
#include <variant>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

// A by-name call's argument: SendMessage, StartCoroutine(name, arg), persistent event calls.
using Variant = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>, Vector2, Vector3, Color>;

inline bool IsEmpty(const Variant& v) { return std::holds_alternative<std::monostate>(v); }

}  // namespace engine
