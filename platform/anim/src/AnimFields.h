#pragma once
// Curves on registered component fields: a field path resolved once against the type registry, then
// read and written through the fields' addresses (as the engine writes animated fields directly).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflection.h"

namespace engine::detail {

enum class AnimFieldKind { Float, Double, Int, Bool, Vector2, Vector3, Vector4, Quaternion, Color };

struct AnimFieldPath {
  std::vector<const FieldInfo*> chain;  // the field, through the registered structs that hold it
  AnimFieldKind kind = AnimFieldKind::Float;
  int channel = 0;  // of a vector, quaternion or colour
};

std::optional<AnimFieldPath> ResolveAnimField(const TypeRegistry& types, const TypeInfo& type, std::string_view path,
                                              std::string& error);
// With an engine: the type is a registered component type and the path resolves. Without one (tools
// reading clips on their own) the check waits for binding.
bool CheckFieldCurve(const std::string& componentType, const std::string& path, std::string& error);

float ReadAnimField(Component& c, const AnimFieldPath& f);
void WriteAnimField(Component& c, const AnimFieldPath& f, float value);

}  // namespace engine::detail
