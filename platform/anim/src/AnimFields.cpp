/*
 * Turns a dotted field path such as "main.startSpeed" into a chain of registered fields plus a
 * value kind and a channel, then uses them to read or write one float on a live component.
 * ResolveAnimField does the string work once. ReadAnimField and WriteAnimField cast by the stored
 * kind and trust it, so a path must be used with a component of the type it was resolved for. Both
 * walk the chain afresh on each call, so no raw address is kept between calls.
 */
#include "AnimFields.h"

#include <cmath>

#include "engine/Color.h"
#include "engine/Engine.h"
#include "engine/Mathf.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace engine::detail {
namespace {

std::optional<AnimFieldKind> NumberKind(std::type_index t) {
  if (t == typeid(float)) return AnimFieldKind::Float;
  if (t == typeid(double)) return AnimFieldKind::Double;
  if (t == typeid(int)) return AnimFieldKind::Int;
  if (t == typeid(bool)) return AnimFieldKind::Bool;
  return std::nullopt;
}

struct Channels {
  AnimFieldKind kind;
  std::string_view names;  // one letter per channel
};
// A letter's position in names becomes the channel number that ChannelOf takes, so the letter
// order here must match the member order there: 'b' in "rgba" is channel 2, which picks v->b.
std::optional<Channels> ChannelKind(std::type_index t) {
  if (t == typeid(Vector2)) return Channels{AnimFieldKind::Vector2, "xy"};
  if (t == typeid(Vector3)) return Channels{AnimFieldKind::Vector3, "xyz"};
  if (t == typeid(Vector4)) return Channels{AnimFieldKind::Vector4, "xyzw"};
  if (t == typeid(Quaternion)) return Channels{AnimFieldKind::Quaternion, "xyzw"};
  if (t == typeid(Color)) return Channels{AnimFieldKind::Color, "rgba"};
  return std::nullopt;
}

// The channel has to lie within the kind's letters, which ResolveAnimField ensures. Plain number
// kinds yield null, so callers deal with those first.
float* ChannelOf(void* p, AnimFieldKind kind, int channel) {
  switch (kind) {
    case AnimFieldKind::Vector2: { auto* v = static_cast<Vector2*>(p); return channel == 0 ? &v->x : &v->y; }
    case AnimFieldKind::Vector3: { auto* v = static_cast<Vector3*>(p); return channel == 0 ? &v->x : (channel == 1 ? &v->y : &v->z); }
    case AnimFieldKind::Vector4: {
      auto* v = static_cast<Vector4*>(p);
      float* c[4] = {&v->x, &v->y, &v->z, &v->w};
      return c[channel];
    }
    case AnimFieldKind::Quaternion: {
      auto* q = static_cast<Quaternion*>(p);
      float* c[4] = {&q->x, &q->y, &q->z, &q->w};
      return c[channel];
    }
    case AnimFieldKind::Color: {
      auto* v = static_cast<Color*>(p);
      float* c[4] = {&v->r, &v->g, &v->b, &v->a};
      return c[channel];
    }
    default: return nullptr;
  }
}

// Each address is the base for the next step: for "main.startSpeed" the first pass finds main
// inside the component, the second finds startSpeed inside main.
void* Address(Component& c, const AnimFieldPath& f) {
  void* p = FieldInstance(static_cast<Object&>(c));
  for (const FieldInfo* info : f.chain) p = info->address(p);
  return p;
}

}  // namespace

std::optional<AnimFieldPath> ResolveAnimField(const TypeRegistry& types, const TypeInfo& type, std::string_view path,
                                              std::string& error) {
  AnimFieldPath out;
  const TypeInfo* holder = &type;
  std::string_view rest = path;
  // Each pass consumes one name, so the loop ends when the path does. For "main.startSpeed" the
  // first pass finds the struct main and leaves "startSpeed"; the second finds a number and
  // returns.
  while (true) {
    const std::size_t dot = rest.find('.');
    const std::string_view name = rest.substr(0, dot);
    const FieldInfo* f = holder->FindField(name);
    if (!f) {
      error = "'" + std::string(name) + "' is not a registered field of " + holder->name;
      return std::nullopt;
    }
    out.chain.push_back(f);
    const std::string_view after = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    if (auto kind = NumberKind(f->type)) {
      // A number has nothing inside it, so a path like "speed.x" leaves the loop for the general
      // error at the end.
      if (!after.empty()) break;
      out.kind = *kind;
      return out;
    }
    if (auto channels = ChannelKind(f->type)) {
      // Exactly one letter must follow: ".r" on a colour gives channel 0, while no letter, an
      // unknown one or "rg" gives npos and the error.
      const std::size_t ch = after.size() == 1 ? channels->names.find(after[0]) : std::string_view::npos;
      if (ch == std::string_view::npos) {
        error = "field '" + std::string(name) + "' of " + holder->name + " needs one channel of ." +
                std::string(channels->names.substr(0, 1)) + " to ." + std::string(channels->names.substr(channels->names.size() - 1));
        return std::nullopt;
      }
      out.kind = channels->kind;
      out.channel = static_cast<int>(ch);
      return out;
    }
    const TypeInfo* nested = types.Find(f->type);
    // Descent goes only through registered structs, and a path that stops at the struct itself
    // names no single value to animate.
    if (!nested || !nested->isStruct || after.empty()) break;
    holder = nested;
    rest = after;
  }
  error = "field '" + std::string(path) + "' of " + type.name + " is not a number, bool, or a channel of a vector or colour";
  return std::nullopt;
}

// A struct type is refused like an unknown name, because a curve has to name something that sits
// on an object as a component. The error text is set only when the result is false.
bool CheckFieldCurve(const std::string& componentType, const std::string& path, std::string& error) {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return true;
  const TypeInfo* type = e->types().Find(componentType);
  if (!type || type->isStruct) {
    error = "unknown component type '" + componentType + "'";
    return false;
  }
  return ResolveAnimField(e->types(), *type, path, error).has_value();
}

float ReadAnimField(Component& c, const AnimFieldPath& f) {
  void* p = Address(c, f);
  switch (f.kind) {
    case AnimFieldKind::Float: return *static_cast<float*>(p);
    case AnimFieldKind::Double: return static_cast<float>(*static_cast<double*>(p));
    case AnimFieldKind::Int: return static_cast<float>(*static_cast<int*>(p));
    case AnimFieldKind::Bool: return *static_cast<bool*>(p) ? 1.0f : 0.0f;
    // Only channel kinds get here, so ChannelOf does not return null.
    default: return *ChannelOf(p, f.kind, f.channel);
  }
}

void WriteAnimField(Component& c, const AnimFieldPath& f, float value) {
  void* p = Address(c, f);
  switch (f.kind) {
    case AnimFieldKind::Float: *static_cast<float*>(p) = value; return;
    case AnimFieldKind::Double: *static_cast<double*>(p) = value; return;
    // Sampled integers round to the nearest and bools are on when not zero, as the engine does.
    case AnimFieldKind::Int: *static_cast<int*>(p) = Mathf::RoundToInt(value); return;
    // A curve falling from 1 to 0 keeps the field true at 0.01 and clears it only at exactly 0.
    case AnimFieldKind::Bool: *static_cast<bool*>(p) = value != 0.0f; return;
    default: *ChannelOf(p, f.kind, f.channel) = value; return;
  }
}

}  // namespace engine::detail
