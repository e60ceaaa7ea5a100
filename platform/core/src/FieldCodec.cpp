/*
 * Turns JSON into typed field values and reports bad input as errors in a FieldReadContext. A
 * codec's Read checks the JSON kind before converting, and nested values open a FieldScope so that
 * an error names the exact element. Object references are only checked for shape and queued in
 * pending, whereas asset references are loaded at once. The functions in detail also serve
 * persistent calls: ParseCallSpec checks the JSON, ConstantArgument and ConstantSuits match an
 * argument to a method, and InvokeWithConstant runs it.
 */
#include "engine/FieldCodec.h"

#include <cmath>
#include <limits>

#include "engine/Asset.h"
#include "engine/Engine.h"
#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/ProjectSettings.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"
#include "World.h"

namespace engine {

// Keeps at most kMaxErrors entries and merely counts the rest in droppedErrors, so a badly broken
// file cannot grow the list without end. The entry takes its location from the context's current
// fields, so these must describe the value being read at the time of the call.
void FieldReadContext::Error(std::string message) {
  if (errors.size() >= kMaxErrors) {
    ++droppedErrors;
    return;
  }
  errors.emplace_back(file, objectPath, component, field, std::move(message));
}

const TypeRegistry& FieldReadContext::types() const {
  return registry ? *registry : TypeRegistry::Current();
}

// Checks the shape of the reference but does not look up its target. The first bad key ends the
// check and nothing is queued. A good spec goes into pending with its location and the assign
// callback, because the location in the context changes as reading moves on.
void FieldReadContext::AddReference(nlohmann::json spec,
                                    std::function<bool(const Ref<Object>&, std::string&)> assign) {
  if (!spec.is_object() || !spec.contains("ref")) return Error("expected a reference { \"ref\": id }, an asset path or null");
  for (const auto& [key, value] : spec.items()) {
    if (key == "ref") {
      if (!value.is_number_integer()) return Error("\"ref\" must be an integer id");
    } else if (key == "path" || key == "component") {
      if (!value.is_string()) return Error("\"" + key + "\" of a reference must be a string");
    } else {
      return Error("unknown key \"" + key + "\" in a reference");
    }
  }
  pending.push_back(PendingReference{std::move(spec), objectPath, component, field, fieldLive, std::move(assign)});
}

namespace {

const char* JsonKind(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned: return "an integer";
    case nlohmann::json::value_t::number_float: return "a number";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    default: return "an unsupported value";
  }
}

void WrongType(const nlohmann::json& j, std::string_view expected, FieldReadContext& ctx) {
  ctx.Error("expected " + std::string(expected) + ", found " + JsonKind(j));
}

// On failure the error has already been reported and out is untouched, so callers only pass the
// false on.
bool ReadFloat(const nlohmann::json& j, float& out, FieldReadContext& ctx) {
  if (!j.is_number()) return WrongType(j, "a number", ctx), false;
  const double d = j.get<double>();
  // Casting a finite double beyond the range of float is undefined behaviour, so a value such as
  // 1e39 is refused. Infinity and NaN skip the test because float can represent them.
  if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
    return ctx.Error("value out of range of float"), false;
  out = static_cast<float>(d);
  return true;
}

// Reads exactly N numbers and goes on after a bad one, so that each faulty element gets its own
// error with its index. The array may then be partly filled, which is why callers pass a scratch
// array and build their value only on true.
template <std::size_t N>
bool ReadFloats(const nlohmann::json& j, std::array<float, N>& out, FieldReadContext& ctx, std::string_view what) {
  if (!j.is_array() || j.size() != N) {
    ctx.Error("expected " + std::string(what) + " (an array of " + std::to_string(N) + " numbers)");
    return false;
  }
  bool ok = true;
  for (std::size_t i = 0; i < N; ++i) {
    FieldReadContext::FieldScope scope(ctx, "[" + std::to_string(i) + "]");
    // ReadFloat stands to the left of && so that it still runs after an earlier element has
    // failed.
    ok = ReadFloat(j[i], out[i], ctx) && ok;
  }
  return ok;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts six or eight hex digits after the '#'; with six, alpha keeps its initial 1. For
// "#FF8000" the loop runs with i from 0 to 2 and reads 255, 128 and 0, giving about 1.0, 0.502 and
// 0.0. The size check ensures that each pass has two digits to read, and out is written only once
// all of them have parsed.
bool ParseHexColor(std::string_view s, Color& out) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    const int hi = HexDigit(s[1 + i * 2]), lo = HexDigit(s[2 + i * 2]);
    if (hi < 0 || lo < 0) return false;
    channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  out = Color(channels[0], channels[1], channels[2], channels[3]);
  return true;
}

bool ReadWrapMode(const nlohmann::json& j, WrapMode& out, FieldReadContext& ctx) {
  static const std::pair<const char*, WrapMode> kModes[] = {
      {"Default", WrapMode::Default}, {"Once", WrapMode::Once}, {"Clamp", WrapMode::Clamp},
      {"Loop", WrapMode::Loop}, {"PingPong", WrapMode::PingPong}, {"ClampForever", WrapMode::ClampForever}};
  if (j.is_string())
    for (const auto& [name, mode] : kModes)
      if (j.get<std::string>() == name) return out = mode, true;
  ctx.Error("expected a wrap mode (Clamp, Once, Loop, PingPong, ClampForever)");
  return false;
}

// Builds the curve in a local and moves it to out only if every part was good, so a faulty curve
// leaves the field as it was. Settings absent from the JSON keep the defaults of AnimationCurve.
// With allowFormat false, as for a curve written inline in a field, "format" counts as an unknown
// key.
bool ReadCurveObject(const nlohmann::json& j, AnimationCurve& out, FieldReadContext& ctx, bool allowFormat) {
  if (!j.is_object()) return WrongType(j, "a curve object or a curve asset reference", ctx), false;
  AnimationCurve curve;
  bool ok = true;
  for (const auto& [key, value] : j.items()) {
    FieldReadContext::FieldScope scope(ctx, "." + key);
    if (key == "keys") {
      if (!value.is_array()) {
        WrongType(value, "an array of keys [time, value, inTangent, outTangent]", ctx);
        ok = false;
        continue;
      }
      std::vector<Keyframe> keys;
      // Later keys are still checked after a bad one. The shortened list is never used, since ok
      // is then false and the whole curve is dropped.
      for (std::size_t i = 0; i < value.size(); ++i) {
        FieldReadContext::FieldScope inner(ctx, "[" + std::to_string(i) + "]");
        std::array<float, 4> k{};
        if (ReadFloats(value[i], k, ctx, "a key [time, value, inTangent, outTangent]"))
          keys.emplace_back(k[0], k[1], k[2], k[3]);
        else
          ok = false;
      }
      curve.set_keys(std::move(keys));
    } else if (key == "preWrap") {
      ok = ReadWrapMode(value, curve.preWrapMode, ctx) && ok;
    } else if (key == "postWrap") {
      ok = ReadWrapMode(value, curve.postWrapMode, ctx) && ok;
    } else if (key == "format" && allowFormat) {
      // A value of another kind, such as a string, also compares unequal to 1, so no separate kind
      // check is needed.
      if (value != 1) ctx.Error("unsupported format"), ok = false;
    } else {
      ctx.Error("unknown curve key");
      ok = false;
    }
  }
  if (ok) out = std::move(curve);
  return ok;
}

}  // namespace

void FieldCodec<bool>::Read(const nlohmann::json& j, bool& value, FieldReadContext& ctx) {
  if (!j.is_boolean()) return WrongType(j, "a boolean", ctx);
  value = j.get<bool>();
}

// The JSON parser holds non-negative integers as unsigned 64-bit values, so those are compared as
// unsigned before any signed conversion. 3000000000 is refused in the first branch and -3000000000
// in the second. A number written as 2.0 is not an integer and is refused too.
void FieldCodec<int>::Read(const nlohmann::json& j, int& value, FieldReadContext& ctx) {
  if (!j.is_number_integer()) return WrongType(j, "an integer", ctx);
  if (j.is_number_unsigned()) {
    if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
      return ctx.Error("integer out of the int32 range");
  } else {
    const std::int64_t v = j.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      return ctx.Error("integer out of the int32 range");
  }
  value = static_cast<int>(j.get<std::int64_t>());
}

void FieldCodec<float>::Read(const nlohmann::json& j, float& value, FieldReadContext& ctx) {
  ReadFloat(j, value, ctx);
}

// Needs no range test like the one for float, as JSON numbers fit the range of double, though
// integers beyond 2^53 may be rounded.
void FieldCodec<double>::Read(const nlohmann::json& j, double& value, FieldReadContext& ctx) {
  if (!j.is_number()) return WrongType(j, "a number", ctx);
  value = j.get<double>();
}

void FieldCodec<std::string>::Read(const nlohmann::json& j, std::string& value, FieldReadContext& ctx) {
  if (!j.is_string()) return WrongType(j, "a string", ctx);
  value = j.get<std::string>();
}

void FieldCodec<Vector2>::Read(const nlohmann::json& j, Vector2& value, FieldReadContext& ctx) {
  std::array<float, 2> v{};
  if (ReadFloats(j, v, ctx, "[x, y]")) value = Vector2(v[0], v[1]);
}

void FieldCodec<Vector3>::Read(const nlohmann::json& j, Vector3& value, FieldReadContext& ctx) {
  std::array<float, 3> v{};
  if (ReadFloats(j, v, ctx, "[x, y, z]")) value = Vector3(v[0], v[1], v[2]);
}

void FieldCodec<Vector4>::Read(const nlohmann::json& j, Vector4& value, FieldReadContext& ctx) {
  std::array<float, 4> v{};
  if (ReadFloats(j, v, ctx, "[x, y, z, w]")) value = Vector4(v[0], v[1], v[2], v[3]);
}

// Takes either four components, passed on as they stand, or an object whose only key is "euler",
// such as { "euler": [0, 90, 0] }, which is converted through Quaternion::Euler.
void FieldCodec<Quaternion>::Read(const nlohmann::json& j, Quaternion& value, FieldReadContext& ctx) {
  if (j.is_object()) {
    if (j.size() != 1 || !j.contains("euler")) return ctx.Error("expected [x, y, z, w] or { \"euler\": [x, y, z] }");
    Vector3 e;
    const std::size_t before = ctx.errors.size();
    FieldReadContext::FieldScope scope(ctx, ".euler");
    FieldCodec<Vector3>::Read(j["euler"], e, ctx);
    if (ctx.errors.size() == before) value = Quaternion::Euler(e);
    return;
  }
  std::array<float, 4> v{};
  if (ReadFloats(j, v, ctx, "[x, y, z, w] or { \"euler\": [x, y, z] }")) value = Quaternion(v[0], v[1], v[2], v[3]);
}

// The array form is not limited to 0..1, so larger components reach Color as written. The string
// form cannot exceed 1.
void FieldCodec<Color>::Read(const nlohmann::json& j, Color& value, FieldReadContext& ctx) {
  if (j.is_string()) {
    if (!ParseHexColor(j.get<std::string>(), value)) ctx.Error("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    return;
  }
  std::array<float, 4> v{};
  if (ReadFloats(j, v, ctx, "[r, g, b, a] or \"#RRGGBB[AA]\"")) value = Color(v[0], v[1], v[2], v[3]);
}

void FieldCodec<Rect>::Read(const nlohmann::json& j, Rect& value, FieldReadContext& ctx) {
  std::array<float, 4> v{};
  if (ReadFloats(j, v, ctx, "[x, y, width, height]")) value = Rect(v[0], v[1], v[2], v[3]);
}

void FieldCodec<LayerMask>::Read(const nlohmann::json& j, LayerMask& value, FieldReadContext& ctx) {
  if (j.is_number_integer()) {
    int mask = 0;
    // A mask with the top bit set is larger than the biggest int, so unsigned values up to 32 bits
    // are taken as a bit pattern: 4294967295 becomes -1, with all 32 bits set. Negative numbers go
    // through the int codec, where -1 gives the same mask.
    if (j.is_number_unsigned() && j.get<std::uint64_t>() <= 0xFFFFFFFFull) {
      mask = static_cast<int>(static_cast<std::uint32_t>(j.get<std::uint64_t>()));
    } else {
      FieldCodec<int>::Read(j, mask, ctx);
    }
    value = LayerMask(mask);
    return;
  }
  if (!j.is_array()) return WrongType(j, "a layer mask (an integer or a list of layer names)", ctx);
  std::uint32_t mask = 0;
  // A bad entry is reported and skipped while the others still count, so the field is written even
  // after an error. Layers 0 and 3 give 1 | 8 = 9, and an empty list gives 0.
  for (std::size_t i = 0; i < j.size(); ++i) {
    FieldReadContext::FieldScope scope(ctx, "[" + std::to_string(i) + "]");
    if (!j[i].is_string()) {
      WrongType(j[i], "a layer name", ctx);
      continue;
    }
    const int layer = ProjectSettings::Current().NameToLayer(j[i].get<std::string>());
    if (layer < 0) {
      ctx.Error("unknown layer '" + j[i].get<std::string>() + "'");
      continue;
    }
    // The unsigned 1 lets layer 31 be set without overflowing a signed int.
    mask |= 1u << layer;
  }
  value = LayerMask(static_cast<int>(mask));
}

// A string or an object with "asset" names a separate curve file under the data folder; other JSON
// is read as an inline curve.
void FieldCodec<AnimationCurve>::Read(const nlohmann::json& j, AnimationCurve& value, FieldReadContext& ctx) {
  if (!detail::IsAssetReference(j)) {
    ReadCurveObject(j, value, ctx, false);
    return;
  }
  const std::string ref = j.is_string() ? j.get<std::string>() : j["asset"].get<std::string>();
  // The name becomes part of a file path below, so it has to pass this check first.
  if (!AssetRegistry::IsValidName(ref)) return ctx.Error("refused asset name '" + ref + "'");
  const std::filesystem::path file =
      Engine::Current().options().dataDir / std::filesystem::path(ref + ".curve.json");
  const std::string label = ref + ".curve.json";
  AssetLoadContext load(file, ref, label);
  std::optional<nlohmann::json> doc = load.ReadJson();
  if (!doc) {
    // Load errors are raised again through ctx, so they point at the field that asked for the
    // curve and carry the asset's name.
    for (const DataError& e : load.errors())
      ctx.Error("curve asset '" + ref + "': " + e.message());
    return;
  }
  // A separate context makes errors in the content name the curve file and the place inside it.
  // They are moved across directly, because ctx.Error would stamp them with the location of the
  // referring field.
  FieldReadContext curveCtx;
  curveCtx.file = label;
  AnimationCurve curve;
  if (ReadCurveObject(*doc, curve, curveCtx, true)) {
    value = std::move(curve);
  } else {
    for (DataError& e : curveCtx.errors)
      if (ctx.errors.size() < FieldReadContext::kMaxErrors) ctx.errors.push_back(std::move(e));
  }
}

namespace detail {

// Accepts an enumerator's name or its number. A number must belong to a registered enumerator, so
// a combination of flags without a name of its own is refused. The long long result lets one
// function serve different enum types.
bool ReadEnumValue(std::type_index type, const nlohmann::json& j, long long& out, FieldReadContext& ctx) {
  const EnumInfo* info = ctx.types().FindEnum(type);
  if (!info) return ctx.Error("enum type " + CppTypeName(type) + " is not registered"), false;
  if (j.is_string()) {
    if (const long long* v = info->Find(j.get<std::string>())) return out = *v, true;
    ctx.Error("unknown " + info->name + " value '" + j.get<std::string>() + "'");
    return false;
  }
  if (j.is_number_integer()) {
    const long long v = j.get<long long>();
    if (info->NameOf(v)) return out = v, true;
    ctx.Error("no " + info->name + " value " + std::to_string(v));
    return false;
  }
  WrongType(j, "an enumerator name of " + info->name, ctx);
  return false;
}

// The pointer must refer to an object of the given type, since it is handed untyped to the field
// readers. Only keys present in the JSON are visited, so other fields keep their values, and an
// unknown key does not stop the rest.
void ReadRegisteredStruct(std::type_index type, void* value, const nlohmann::json& j, FieldReadContext& ctx) {
  const TypeInfo* info = ctx.types().Find(type);
  if (!info || !info->isStruct) return ctx.Error("type " + CppTypeName(type) + " has no field encoding (not registered)");
  if (!j.is_object()) return WrongType(j, "an object of " + info->name + " fields", ctx);
  for (const auto& [key, v] : j.items()) {
    // The dot is left out when the path is still empty, so a top-level key reads "speed" and a
    // nested one "stats.speed".
    FieldReadContext::FieldScope scope(ctx, (ctx.field.empty() ? "" : ".") + key);
    const FieldInfo* f = info->FindField(key);
    if (!f) {
      ctx.Error("unknown field of " + info->name);
      continue;
    }
    f->read(value, v, ctx);
  }
}

// Tests loosely: an object with further keys also counts. LoadAssetReference makes the exact check
// itself, so that such input gets a fitting message.
bool IsAssetReference(const nlohmann::json& j) {
  return j.is_string() || (j.is_object() && j.contains("asset"));
}

// Loads the named asset and lets fits decide whether an object suits the field. A malformed
// reference or refused name returns an empty Ref with the error already reported.
Ref<Object> LoadAssetReference(const nlohmann::json& j, FieldReadContext& ctx,
                               const std::function<bool(const Ref<Object>&)>& fits) {
  if (j.is_object() && (j.size() != 1 || !j["asset"].is_string()))
    return ctx.Error("expected { \"asset\": \"path\" }"), Ref<Object>();
  const std::string ref = j.is_string() ? j.get<std::string>() : j["asset"].get<std::string>();
  if (!AssetRegistry::IsValidName(ref)) return ctx.Error("refused asset name '" + ref + "'"), Ref<Object>();
  std::vector<DataError> nested;
  bool missing = false;
  // The const is cast away only because Ref takes a mutable pointer.
  Ref<Object> asset = AssetRegistry::Load(
      ref, [&fits](const Object& o) { return fits(Ref<Object>(const_cast<Object*>(&o))); }, &nested, &missing);
  for (DataError& e : nested)
    if (ctx.errors.size() < FieldReadContext::kMaxErrors) ctx.errors.push_back(std::move(e));
  // Nested errors already explain a failed load, so a summary is added only without them. The
  // missing flag separates an unknown name from an asset of the wrong type.
  if (!asset && nested.empty())
    ctx.Error(missing ? "unknown asset '" + ref + "'" : "asset '" + ref + "' is not of the field's type");
  return asset;
}

Ref<Object> ObjectByInstanceId(int instanceId) {
  Object* o = FindByInstanceId(instanceId);
  return o ? Ref<Object>(o) : Ref<Object>();
}

// Goes through all keys before returning, so one pass reports several problems; spec may be partly
// filled on false. It should arrive fresh, because a target or method left from an earlier call
// would satisfy the checks at the end.
bool ParseCallSpec(const nlohmann::json& j, PersistentCallSpec& spec, FieldReadContext& ctx) {
  if (!j.is_object()) return WrongType(j, "a persistent call { \"target\", \"method\" }", ctx), false;
  bool ok = true;
  for (const auto& [key, value] : j.items()) {
    if (key == "target") {
      spec.target = value;
    } else if (key == "method") {
      if (!value.is_string()) ctx.Error("\"method\" must be a string"), ok = false;
      else spec.method = value.get<std::string>();
    } else if (key == "arg") {
      // The probe only shows whether the value would convert; the spec stores the raw JSON.
      Variant probe;
      if (!IsReferenceArgument(value) && !ConstantArgument(value, probe))
        ctx.Error("\"arg\" must be a bool, int, float, string or object reference"), ok = false;
      spec.arg = value;
    } else if (key == "dynamic") {
      if (!value.is_boolean()) ctx.Error("\"dynamic\" must be a boolean"), ok = false;
      else spec.dynamic = value.get<bool>();
    } else {
      ctx.Error("unknown key \"" + key + "\" in a persistent call");
      ok = false;
    }
  }
  if (spec.target.is_null()) ctx.Error("a persistent call needs a \"target\""), ok = false;
  if (spec.method.empty()) ctx.Error("a persistent call needs a \"method\""), ok = false;
  if (spec.dynamic && spec.arg) ctx.Error("a persistent call has either \"arg\" or \"dynamic\""), ok = false;
  return ok;
}

// The way a number is written picks its type: 2 gives an int and 2.0 a float. This matters in
// ConstantSuits, where an int may serve a float parameter but a float may not serve an int one.
// Null, arrays, objects and integers outside the int range return false.
bool ConstantArgument(const nlohmann::json& j, Variant& out) {
  if (j.is_boolean()) return out = j.get<bool>(), true;
  if (j.is_number_integer()) {
    const long long v = j.get<long long>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    return out = static_cast<int>(v), true;
  }
  if (j.is_number_float()) return out = static_cast<float>(j.get<double>()), true;
  if (j.is_string()) return out = j.get<std::string>(), true;
  return false;
}

bool IsReferenceArgument(const nlohmann::json& j) {
  return j.is_object() && j.contains("ref");
}

// Returns null for a target that is not a component, a GameObject included, so callers must test
// the result.
const TypeInfo* CallTargetType(const Ref<Object>& target) {
  if (Ref<Component> c = target.As<Component>()) return c->typeInfo();
  return nullptr;
}

const MethodInfo* FindCallMethod(const TypeInfo& type, std::string_view method) {
  return type.FindMethod(method);
}

// Decides before the call whether a constant can be passed. A method without parameters accepts
// whatever is given, so that case must come before the test for an empty argument.
bool ConstantSuits(const MethodInfo& method, const Variant& arg, std::string& error) {
  if (method.parameterCount == 0) return true;
  if (method.parameterCount > 1) {
    error = "method " + method.name + " takes " + std::to_string(method.parameterCount) +
            " arguments; a persistent call gives at most one";
    return false;
  }
  if (IsEmpty(arg)) {
    error = "method " + method.name + " needs an argument";
    return false;
  }
  const std::type_index p = method.parameterTypes[0];
  const bool plain = p == typeid(bool) || p == typeid(int) || p == typeid(float) || p == typeid(std::string);
  bool fits = false;
  if (std::holds_alternative<bool>(arg)) fits = p == typeid(bool);
  else if (std::holds_alternative<int>(arg)) fits = p == typeid(int) || p == typeid(float);
  else if (std::holds_alternative<float>(arg)) fits = p == typeid(float);
  else if (std::holds_alternative<std::string>(arg)) fits = p == typeid(std::string);
  else if (auto* r = std::get_if<Ref<Object>>(&arg)) {
    (void)r;
    // A reference only has to meet a parameter that is none of the four plain types. Whether the
    // object's class matches is not tested here.
    fits = !plain;
  }
  if (!fits) error = "the argument does not suit the parameter of " + method.name;
  return fits;
}

// A coroutine method goes through StartCoroutine, because the local routine is dropped on return
// and nothing here would run it. That path needs a MonoBehaviour; for another object the reference
// cast throws std::bad_cast.
void InvokeWithConstant(const MethodInfo& method, Object& target, const Variant& arg) {
  std::optional<Coroutine> routine;
  if (method.coroutine) {
    dynamic_cast<MonoBehaviour&>(target).StartCoroutine(method.name, arg);
    return;
  }
  method.call(target, arg, Variant{}, routine);
}

// Gives an unknown name and an ordinary method different messages, so the writer of the data can
// tell a typo from a wrong choice.
bool IsCoroutineMethod(const TypeInfo& type, std::string_view method, std::string& error) {
  const MethodInfo* m = type.FindMethod(method);
  if (!m) {
    error = "unknown coroutine method '" + std::string(method) + "' on " + type.name;
    return false;
  }
  if (!m->coroutine) {
    error = "method '" + std::string(method) + "' of " + type.name + " is not a coroutine";
    return false;
  }
  return true;
}

void StartCoroutineByName(Object& target, const std::string& method) {
  dynamic_cast<MonoBehaviour&>(target).StartCoroutine(method);
}

// The target must be the GameObject itself, since a component on it makes the cast throw
// std::bad_cast.
void SetActiveTarget(Object& target, bool value) {
  dynamic_cast<GameObject&>(target).SetActive(value);
}

std::string MethodOwnerName(const TypeInfo& type) { return type.name; }

}  // namespace detail
}  // namespace engine
