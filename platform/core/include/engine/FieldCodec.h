#pragma once
// Reading serialized fields from JSON (scene, prefab and asset files). FieldCodec<F>::Read writes the
// value into the field and reports problems into the context; references to objects of the file are
// recorded as pending and resolved by the loader once every object exists.
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "engine/UnityEvent.h"
#include "engine/Variant.h"

namespace engine {

struct Vector2;
struct Vector3;
struct Vector4;
struct Quaternion;
struct Color;
struct Rect;
struct LayerMask;
class AnimationCurve;
class TypeRegistry;
class TypeInfo;
struct MethodInfo;

// A reference written in the file, resolved after every object of the file exists.
struct PendingReference {
  nlohmann::json spec;  // { "ref": id, "path"?: ..., "component"?: ... }
  std::string objectPath, component, field;
  std::shared_ptr<const bool> live;  // false once the field was written again (the newer write wins)
  // Receives the resolved object (a GameObject or a component); returns false with a message when the
  // target does not fit the field.
  std::function<bool(const Ref<Object>& target, std::string& error)> assign;
};

struct FieldReadContext {
  static constexpr std::size_t kMaxErrors = 50;

  std::string file;        // "scenes/menu_main.scene.json"
  std::string objectPath;  // "BikeRoot/BikeBody"
  std::string component;   // "BikePhysics"
  std::string field;       // "groundMask", "steps[2].duration"
  std::vector<DataError> errors;
  int droppedErrors = 0;  // problems beyond kMaxErrors
  std::vector<PendingReference> pending;
  std::map<int, Ref<Object>> ids;  // the file's id table
  const TypeRegistry* registry = nullptr;  // null: the current engine's
  std::shared_ptr<const bool> fieldLive = std::make_shared<const bool>(true);

  void Error(std::string message);
  bool ok() const { return errors.empty(); }
  const TypeRegistry& types() const;
  void AddReference(nlohmann::json spec, std::function<bool(const Ref<Object>&, std::string&)> assign);

  // Extends the field path for nested values ("[3]", ".duration") while alive.
  class FieldScope {
  public:
    FieldScope(FieldReadContext& context, std::string_view suffix) : context_(context), size_(context.field.size()) {
      context_.field += suffix;
    }
    ~FieldScope() { context_.field.resize(size_); }
    FieldScope(const FieldScope&) = delete;
    FieldScope& operator=(const FieldScope&) = delete;

  private:
    FieldReadContext& context_;
    std::size_t size_;
  };
};

namespace detail {
template <class>
inline constexpr bool kNoEncoding = false;

// Registered enums: the enumerator name or its number. False (and an error) when neither fits.
bool ReadEnumValue(std::type_index type, const nlohmann::json& j, long long& out, FieldReadContext& ctx);
// Registered structs: an object of their registered fields.
void ReadRegisteredStruct(std::type_index type, void* value, const nlohmann::json& j, FieldReadContext& ctx);
// Asset reference forms: "assets/..." or { "asset": ... }. Null (and an error) when the asset is missing,
// refused by the name rules, or not of the wanted type.
Ref<Object> LoadAssetReference(const nlohmann::json& j, FieldReadContext& ctx,
                               const std::function<bool(const Ref<Object>&)>& fits);
bool IsAssetReference(const nlohmann::json& j);
// The object with that instance id while it lives (persistent calls rebound by Instantiate).
Ref<Object> ObjectByInstanceId(int instanceId);

template <class T>
bool AssignReference(const Ref<Object>& target, Ref<T>& out, std::string& error) {
  if (Ref<T> direct = target.template As<T>()) {
    out = direct;
    return true;
  }
  if constexpr (std::is_base_of_v<Component, T>) {
    if (Ref<GameObject> go = target.template As<GameObject>()) {
      out = go->template GetComponent<T>();
      if (out) return true;
      error = "object '" + go->name() + "' has no " + TypeName(typeid(T));
      return false;
    }
  }
  if constexpr (std::is_same_v<T, GameObject>) {
    if (Ref<Component> c = target.template As<Component>()) {
      out = c->gameObject();
      return true;
    }
  }
  error = "the reference is not a " + TypeName(typeid(T));
  return false;
}
}  // namespace detail

// Enums (registered by name) and registered structs; every other type needs a specialisation.
template <class F>
struct FieldCodec {
  static void Read(const nlohmann::json& j, F& value, FieldReadContext& ctx) {
    if constexpr (std::is_enum_v<F>) {
      long long v = 0;
      if (detail::ReadEnumValue(typeid(F), j, v, ctx)) value = static_cast<F>(v);
    } else if constexpr (std::is_class_v<F>) {
      detail::ReadRegisteredStruct(typeid(F), &value, j, ctx);
    } else {
      static_assert(detail::kNoEncoding<F>, "no field encoding for this type");
    }
  }
};

template <>
struct FieldCodec<bool> {
  static void Read(const nlohmann::json& j, bool& value, FieldReadContext& ctx);
};
template <>
struct FieldCodec<int> {
  static void Read(const nlohmann::json& j, int& value, FieldReadContext& ctx);
};
template <>
struct FieldCodec<float> {
  static void Read(const nlohmann::json& j, float& value, FieldReadContext& ctx);
};
template <>
struct FieldCodec<double> {
  static void Read(const nlohmann::json& j, double& value, FieldReadContext& ctx);
};
template <>
struct FieldCodec<std::string> {
  static void Read(const nlohmann::json& j, std::string& value, FieldReadContext& ctx);
};
template <>
struct FieldCodec<Vector2> {
  static void Read(const nlohmann::json& j, Vector2& value, FieldReadContext& ctx);
};
template <>
struct FieldCodec<Vector3> {
  static void Read(const nlohmann::json& j, Vector3& value, FieldReadContext& ctx);
};
template <>
struct FieldCodec<Vector4> {
  static void Read(const nlohmann::json& j, Vector4& value, FieldReadContext& ctx);
};
template <>
struct FieldCodec<Quaternion> {
  static void Read(const nlohmann::json& j, Quaternion& value, FieldReadContext& ctx);
};
template <>
struct FieldCodec<Color> {
  static void Read(const nlohmann::json& j, Color& value, FieldReadContext& ctx);
};
template <>
struct FieldCodec<Rect> {
  static void Read(const nlohmann::json& j, Rect& value, FieldReadContext& ctx);
};
template <>
struct FieldCodec<LayerMask> {
  static void Read(const nlohmann::json& j, LayerMask& value, FieldReadContext& ctx);
};
template <>
struct FieldCodec<AnimationCurve> {
  static void Read(const nlohmann::json& j, AnimationCurve& value, FieldReadContext& ctx);
};

template <class T, class A>
struct FieldCodec<std::vector<T, A>> {
  static void Read(const nlohmann::json& j, std::vector<T, A>& value, FieldReadContext& ctx) {
    if (!j.is_array()) return ctx.Error("expected an array");
    value.assign(j.size(), T{});
    for (std::size_t i = 0; i < j.size(); ++i) {
      FieldReadContext::FieldScope scope(ctx, "[" + std::to_string(i) + "]");
      FieldCodec<T>::Read(j[i], value[i], ctx);
    }
  }
};

template <class T, std::size_t N>
struct FieldCodec<std::array<T, N>> {
  static void Read(const nlohmann::json& j, std::array<T, N>& value, FieldReadContext& ctx) {
    if (!j.is_array()) return ctx.Error("expected an array of " + std::to_string(N));
    if (j.size() != N)
      return ctx.Error("expected " + std::to_string(N) + " elements, found " + std::to_string(j.size()));
    for (std::size_t i = 0; i < N; ++i) {
      FieldReadContext::FieldScope scope(ctx, "[" + std::to_string(i) + "]");
      FieldCodec<T>::Read(j[i], value[i], ctx);
    }
  }
};

// { "ref": id [, "path", "component"] } for objects of the file, "assets/..." or { "asset": ... } for
// assets, null for none.
template <class T>
struct FieldCodec<Ref<T>> {
  static void Read(const nlohmann::json& j, Ref<T>& value, FieldReadContext& ctx) {
    value = Ref<T>();
    if (j.is_null()) return;
    if (detail::IsAssetReference(j)) {
      Ref<Object> asset = detail::LoadAssetReference(j, ctx, [](const Ref<Object>& r) {
        Ref<T> probe;
        std::string ignored;
        return detail::AssignReference(r, probe, ignored);
      });
      if (asset) {
        std::string ignored;
        detail::AssignReference(asset, value, ignored);
      }
      return;
    }
    Ref<T>* slot = &value;
    ctx.AddReference(j, [slot](const Ref<Object>& target, std::string& error) {
      return detail::AssignReference(target, *slot, error);
    });
  }
};

// A persistent call as written: { "target": ref, "method": name, "arg"?: constant, "dynamic"?: true }.
struct PersistentCallSpec {
  nlohmann::json target;
  std::string method;
  bool dynamic = false;
  std::optional<nlohmann::json> arg;
};

namespace detail {
// Checks the shape of a call; false (with errors) when it cannot be bound.
bool ParseCallSpec(const nlohmann::json& j, PersistentCallSpec& spec, FieldReadContext& ctx);
// A constant argument: bool, int, float or string; object references are resolved separately.
bool ConstantArgument(const nlohmann::json& j, Variant& out);
bool IsReferenceArgument(const nlohmann::json& j);
// The registered type of a call target; null for a game object. error is set when unusable.
const TypeInfo* CallTargetType(const Ref<Object>& target);
const MethodInfo* FindCallMethod(const TypeInfo& type, std::string_view method);
// Whether a constant argument suits the method (argument rules of by-name calls).
bool ConstantSuits(const MethodInfo& method, const Variant& arg, std::string& error);
void InvokeWithConstant(const MethodInfo& method, Object& target, const Variant& arg);
bool IsCoroutineMethod(const TypeInfo& type, std::string_view method, std::string& error);
void StartCoroutineByName(Object& target, const std::string& method);
void SetActiveTarget(Object& target, bool value);
std::string MethodOwnerName(const TypeInfo& type);

template <class M, class...>
using Dependent = M;

// Builds the call for one resolved target; rebind rebuilds it for a copy's target.
template <class... Args>
struct PersistentCallBinder {
  struct Bound {
    std::string description;
    std::string method;
    bool dynamic = false;
    Variant constant;
    bool startCoroutine = false;
    bool gameObjectSetActive = false;
  };

  template <class MI = Dependent<MethodInfo, Args...>>
  static bool Bind(UnityEvent<Args...>& event, const Ref<Object>& target, const PersistentCallSpec& spec,
                   const Variant& constant, std::string& error) {
    Bound b;
    b.method = spec.method;
    b.dynamic = spec.dynamic;
    b.constant = constant;
    const TypeInfo* type = CallTargetType(target);
    if (!type) {
      if (!target.template As<GameObject>()) return error = "the call target is not a game object or component", false;
      if (spec.method != "SetActive" || !std::holds_alternative<bool>(constant))
        return error = "a game object target supports only SetActive with a bool arg", false;
      b.gameObjectSetActive = true;
      b.description = "GameObject.SetActive";
    } else if (spec.method == "StartCoroutine") {
      const std::string* name = std::get_if<std::string>(&constant);
      if (!name) return error = "StartCoroutine needs a string arg naming a coroutine method", false;
      if (!IsCoroutineMethod(*type, *name, error)) return false;
      b.startCoroutine = true;
      b.description = MethodOwnerName(*type) + ".StartCoroutine(" + *name + ")";
    } else {
      const MI* m = static_cast<const MI*>(FindCallMethod(*type, spec.method));
      if (!m) return error = "unknown method '" + spec.method + "' on " + MethodOwnerName(*type), false;
      b.description = MethodOwnerName(*type) + "." + spec.method;
      if (spec.dynamic) {
        if (m->parameterCount != 0 && !m->template Typed<std::decay_t<Args>...>() &&
            !m->template TypedCoroutine<std::decay_t<Args>...>())
          return error = "dynamic call of " + b.description + ": parameters do not match the event's", false;
      } else if (!ConstantSuits(*m, constant, error)) {
        return false;
      }
    }
    event.AddPersistentCall(Make<MI>(b, target));
    return true;
  }

  template <class MI>
  static PersistentCall<Args...> Make(const Bound& b, const Ref<Object>& target) {
    PersistentCall<Args...> call;
    call.description = b.description;
    if (Object* o = target.get()) call.targetInstanceId = o->GetInstanceID();
    call.alive = [target] { return static_cast<bool>(target); };
    call.rebind = [b](int newTargetId) { return Make<MI>(b, ObjectByInstanceId(newTargetId)); };
    if (b.gameObjectSetActive) {
      const bool value = std::get<bool>(b.constant);
      call.call = [target, value](Args...) { SetActiveTarget(*target, value); };
    } else if (b.startCoroutine) {
      const std::string name = std::get<std::string>(b.constant);
      call.call = [target, name](Args...) { StartCoroutineByName(*target, name); };
    } else {
      const TypeInfo* type = CallTargetType(target);
      const MI* m = type ? static_cast<const MI*>(FindCallMethod(*type, b.method)) : nullptr;
      if (!m) return call;
      if (b.dynamic && m->parameterCount != 0) {
        if (auto* typed = m->template Typed<std::decay_t<Args>...>()) {
          auto fn = *typed;
          call.call = [target, fn](Args... args) { fn(*target, args...); };
        } else if (auto* routine = m->template TypedCoroutine<std::decay_t<Args>...>()) {
          auto fn = *routine;
          call.call = [target, fn](Args... args) {
            Object& o = *target;
            dynamic_cast<MonoBehaviour&>(o).StartCoroutine(fn(o, args...));
          };
        }
      } else {
        const Variant constant = b.dynamic ? Variant{} : b.constant;
        call.call = [target, m, constant](Args...) { InvokeWithConstant(*m, *target, constant); };
      }
    }
    return call;
  }
};
}  // namespace detail

template <class... Args>
struct FieldCodec<UnityEvent<Args...>> {
  static void Read(const nlohmann::json& j, UnityEvent<Args...>& value, FieldReadContext& ctx) {
    value.ClearPersistentCalls();
    if (!j.is_array()) return ctx.Error("expected an array of persistent calls");
    UnityEvent<Args...>* event = &value;
    for (std::size_t i = 0; i < j.size(); ++i) {
      FieldReadContext::FieldScope scope(ctx, "[" + std::to_string(i) + "]");
      PersistentCallSpec spec;
      if (!detail::ParseCallSpec(j[i], spec, ctx)) continue;
      auto constant = std::make_shared<Variant>();
      if (spec.arg && detail::IsReferenceArgument(*spec.arg)) {
        ctx.AddReference(*spec.arg, [constant](const Ref<Object>& target, std::string&) {
          *constant = target;
          return true;
        });
      } else if (spec.arg) {
        detail::ConstantArgument(*spec.arg, *constant);
      }
      ctx.AddReference(spec.target, [event, spec, constant](const Ref<Object>& target, std::string& error) {
        return detail::PersistentCallBinder<Args...>::Bind(*event, target, spec, *constant, error);
      });
    }
  }
};

}  // namespace engine
