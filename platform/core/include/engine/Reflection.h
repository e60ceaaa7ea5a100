/*
 * Describes component types, structs and enums at run time, so that other code can read their
 * fields from JSON, copy them with references remapped and call their methods by name.
 * TypeRegistry adds a TypeInfo and hands back a builder, which fills it with entries whose
 * closures keep the member pointers. Users look a type up by name or C++ type and pass an untyped
 * instance pointer to those closures, which cast it back without a check, so pointer and entry
 * must belong together. Builders and base links point into the registry, so it must outlive them.
 * A base type has to be registered before the types derived from it.
 */
#pragma once
// Field functions take a type-erased instance: for component types the Object* of the component
// (FieldInstance(obj)), for registered structs the address of the struct.
#include <any>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Coroutine.h"
#include "engine/FieldCodec.h"
#include "engine/MonoBehaviour.h"
#include "engine/UnityEvent.h"
#include "engine/Variant.h"

namespace engine {

// TypeBuilder keeps a reference to the registry and is defined before it.
class TypeRegistry;

// Maps a reference of the original hierarchy to the copy's (Instantiate); others come back unchanged.
using RemapFn = std::function<Ref<Object>(const Ref<Object>&)>;

// The address must be that of the Object part, because the accessors made by MakeField cast back
// to Object* first and then down to the component type. A derived pointer turned straight into
// void* can hold another address when the class has several bases.
inline void* FieldInstance(Object& obj) { return static_cast<void*>(&obj); }
inline const void* FieldInstance(const Object& obj) { return static_cast<const void*>(&obj); }

namespace detail {
void RemapRegisteredStruct(std::type_index type, void* value, const RemapFn& remap);
// Works on ids because the persistent calls of a UnityEvent hand over their targets as integers,
// not as handles.
int RemapInstanceId(int instanceId, const RemapFn& remap);
}  // namespace detail

// Rewrites the references inside a copied field value.
template <class F>
struct FieldRemap {
  static void Apply(F& value, const RemapFn& remap) {
    // Fallback for types without a specialization below. Numbers and enums hold no references and
    // compile to nothing; a class is passed on by type id and address, so this template needs no
    // registry definition.
    if constexpr (std::is_class_v<F>) detail::RemapRegisteredStruct(typeid(F), &value, remap);
  }
};
template <class T>
struct FieldRemap<Ref<T>> {
  static void Apply(Ref<T>& value, const RemapFn& remap) {
    // A handle that reads null is left alone and remap is not called.
    if (!value) return;
    // remap works on Ref<Object>, so the result is narrowed again. If the mapped object is not a
    // T, the field becomes null.
    value = remap(Ref<Object>(value)).template As<T>();
  }
};
template <class T, class A>
struct FieldRemap<std::vector<T, A>> {
  static void Apply(std::vector<T, A>& value, const RemapFn& remap) {
    // Goes through FieldRemap again for each element, so nested containers and vectors of structs
    // are handled by the same rules.
    for (T& v : value) FieldRemap<T>::Apply(v, remap);
  }
};
template <class T, std::size_t N>
struct FieldRemap<std::array<T, N>> {
  static void Apply(std::array<T, N>& value, const RemapFn& remap) {
    for (T& v : value) FieldRemap<T>::Apply(v, remap);
  }
};
template <class... Args>
struct FieldRemap<UnityEvent<Args...>> {
  static void Apply(UnityEvent<Args...>& value, const RemapFn& remap) {
    // The lambda refers to the caller's remap, so it is valid only while this call runs.
    value.RemapPersistentCalls([&remap](int id) { return detail::RemapInstanceId(id, remap); });
  }
};
// A string is a class, so without this specialization the fallback would treat it as a possible
// registered struct. It holds no references.
template <>
struct FieldRemap<std::string> {
  static void Apply(std::string&, const RemapFn&) {}
};

// The accessors for one field, with the field's type erased. Each takes the whole instance, not
// the address of the field, and copy accepts the same instance as source and target.
struct FieldInfo {
  std::string name;
  // std::type_index has no default constructor, so void marks an entry not yet filled in.
  std::type_index type = typeid(void);
  std::function<void*(void* instance)> address;
  std::function<void(const void* src, void* dst, const RemapFn& remap)> copy;
  std::function<void(void* instance, const nlohmann::json& value, FieldReadContext& context)> read;
};

// Argument conversion of by-name calls: int converts to float, a Ref<Object> to the parameter's type
// (null stays null), nothing else converts.
template <class P>
bool VariantTo(const Variant& v, P& out) {
  // The comma expressions assign first and then return true. An int 3 arrives as 3.0f; ints beyond
  // 2^24 may be rounded.
  if constexpr (std::is_same_v<P, float>) {
    if (auto* f = std::get_if<float>(&v)) return out = *f, true;
    if (auto* i = std::get_if<int>(&v)) return out = static_cast<float>(*i), true;
    return false;
  } else if constexpr (requires { typename P::element_type; } ||
                       requires(P p) { p.template As<Object>(); }) {
    auto* r = std::get_if<Ref<Object>>(&v);
    if (!r) return false;
    // A null handle is a valid argument and gives an empty P.
    if (!*r) return out = P(), true;
    // The decltype recovers T from the handle type. As gives null when the object is of another
    // type, and since the null argument was dealt with above, null here means a mismatch and the
    // conversion fails.
    out = r->template As<std::remove_cvref_t<decltype(*out.get())>>();
    return static_cast<bool>(out);
  } else if constexpr (std::is_same_v<P, bool> || std::is_same_v<P, int> || std::is_same_v<P, std::string> ||
                       std::is_same_v<P, Vector2> || std::is_same_v<P, Vector3> || std::is_same_v<P, Color> ||
                       std::is_same_v<P, Ref<Object>>) {
    // The held type must match exactly: a bool is not accepted for an int parameter, nor an int
    // for a bool.
    if (auto* x = std::get_if<P>(&v)) return out = *x, true;
    return false;
  } else {
    // Methods with other parameter types can still be registered, but a call by name fails on that
    // argument; they are reached through the typed function.
    return false;
  }
}

// One method with two ways in: call converts Variants and reports bad arguments, while typed keeps
// the exact signature and converts nothing.
struct MethodInfo {
  std::string name;
  int parameterCount = 0;
  std::vector<std::type_index> parameterTypes;  // decayed
  bool coroutine = false;
  // Calls by name. Follows the argument rules: a missing argument logs an error and calls nothing
  // (returns false); extra arguments are ignored. A coroutine method stores its routine in `routine`.
  std::function<bool(Object& target, const Variant& a, const Variant& b, std::optional<Coroutine>& routine)> call;
  // std::function<void(Object&, P...)> (plain methods) or std::function<Coroutine(Object&, P...)>
  // (coroutine methods), with P the decayed parameter types: for calls with typed event arguments.
  std::any typed;

  template <class... P>
  const std::function<void(Object&, P...)>* Typed() const {
    // Null unless P matches the stored parameter types exactly: Typed<float>() on a method taking
    // an int gives null, and so does any method that returns Coroutine.
    return std::any_cast<std::function<void(Object&, P...)>>(&typed);
  }
  template <class... P>
  const std::function<Coroutine(Object&, P...)>* TypedCoroutine() const {
    return std::any_cast<std::function<Coroutine(Object&, P...)>>(&typed);
  }
};

// The component type is built into both functions, so a requirement can be tested and met without
// knowing that type.
struct RequiredComponent {
  std::type_index type = typeid(void);
  std::function<bool(const GameObject&)> present;
  std::function<void(GameObject&)> add;
};

struct EnumInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::vector<std::pair<std::string, long long>> values;  // registration order
  const long long* Find(std::string_view valueName) const;
  const std::string* NameOf(long long value) const;
};

// One record serves components and structs. Structs leave base, factory and messageMask at their
// defaults and set remapStruct, which components leave empty.
class TypeInfo {
public:
  std::string name;
  std::type_index type = typeid(void);
  const TypeInfo* base = nullptr;
  bool isStruct = false;
  bool isTransform = false;
  bool disallowMultiple = false;
  std::uint64_t messageMask = 0;
  Component* (*factory)() = nullptr;  // null for abstract component types and structs
  std::vector<RequiredComponent> required;
  std::vector<FieldInfo> fields;  // own fields in registration order; AllFields adds the bases'
  std::vector<MethodInfo> methods;
  std::function<void(void* value, const RemapFn&)> remapStruct;  // registered structs

  const MethodInfo* FindMethod(std::string_view methodName) const;  // own, then bases
  const FieldInfo* FindField(std::string_view fieldName) const;
  std::vector<const FieldInfo*> AllFields() const;  // bases first
  bool IsA(const TypeInfo& other) const;
};

namespace detail {

template <class M>
struct MemberTraits;
// Splits a member function pointer type into its parts. For void (Door::*)(const std::string&,
// int), Params is std::tuple<std::string, int> and arity is 2; dropping const and references makes
// the parameters storable.
template <class R, class C, class... A>
struct MemberTraits<R (C::*)(A...)> {
  using Class = C;
  using Result = R;
  using Params = std::tuple<std::remove_cvref_t<A>...>;
  static constexpr int arity = sizeof...(A);
};
// Const methods share the traits of the non-const form. A noexcept method matches neither
// specialization and does not compile, since the primary template has no definition.
template <class R, class C, class... A>
struct MemberTraits<R (C::*)(A...) const> : MemberTraits<R (C::*)(A...)> {};

void LogMissingArgument(std::string_view method, int expected, int given);
void LogBadArgument(std::string_view method, int index);

// The unnamed tuple pointer is never read; it is there so that the compiler can deduce P. T is the
// registered type, while the method may come from one of its bases.
template <class T, class M, class... P>
MethodInfo MakeMethod(std::string name, M method, bool coroutine, std::tuple<P...>*) {
  using R = typename MemberTraits<M>::Result;
  MethodInfo info;
  // Copied, not moved, because the call closure below captures the name for its log messages.
  info.name = name;
  info.parameterCount = static_cast<int>(sizeof...(P));
  info.parameterTypes = {std::type_index(typeid(P))...};
  info.coroutine = coroutine;
  // The return type decides which signature is stored, not the coroutine flag. The cast to T& is
  // unchecked, so the object must really be a T.
  if constexpr (std::is_same_v<R, Coroutine>) {
    info.typed = std::function<Coroutine(Object&, P...)>(
        [method](Object& o, P... p) { return (static_cast<T&>(o).*method)(std::move(p)...); });
  } else {
    info.typed = std::function<void(Object&, P...)>(
        [method](Object& o, P... p) { (static_cast<T&>(o).*method)(std::move(p)...); });
  }
  info.call = [method, name](Object& o, const Variant& a, const Variant& b, std::optional<Coroutine>& routine) {
    const Variant* given[2] = {&a, &b};
    // Counts from the left and stops at the first empty value: with a empty and b set, nothing
    // counts as supplied.
    const int supplied = IsEmpty(a) ? 0 : (IsEmpty(b) ? 1 : 2);
    constexpr int needed = static_cast<int>(sizeof...(P));
    if (supplied < needed) {
      LogMissingArgument(name, needed, supplied);
      return false;
    }
    // Each argument is default-constructed first and then filled by VariantTo, so parameter types
    // need a default constructor.
    std::tuple<P...> args;
    bool ok = true;
    int index = 0;
    // Converts the arguments from left to right while index keeps step. After the first failure ok
    // stays false and short-circuits the rest, so only one error is logged: for (int, float) given
    // a string and 2, argument 0 is reported and argument 1 is not tried. The builders' limit of
    // two parameters keeps index within given.
    std::apply([&](auto&... slot) { ((ok = ok && (VariantTo(*given[index], slot) || (LogBadArgument(name, index), false)), ++index), ...); }, args);
    if (!ok) return false;
    std::apply(
        [&](auto&... p) {
          // A coroutine's routine is handed to the caller through the optional. For a plain method
          // any return value is dropped and routine is left untouched.
          if constexpr (std::is_same_v<R, Coroutine>) {
            routine.emplace((static_cast<T&>(o).*method)(std::move(p)...));
          } else {
            (static_cast<T&>(o).*method)(std::move(p)...);
          }
        },
        args);
    return true;
  };
  return info;
}

template <class T, class F, class C>
FieldInfo MakeField(std::string name, F C::*member, bool isStruct) {
  FieldInfo f;
  f.name = std::move(name);
  f.type = typeid(F);
  // Components arrive as Object*, structs as their own address.
  auto self = [isStruct](void* p) -> T* {
    // An Object-derived T that is registered as a component arrives as Object* and must be cast
    // back through that type; as a struct it arrives as its own address. Other types have just the
    // second form.
    if constexpr (std::is_base_of_v<Object, T>) {
      return isStruct ? static_cast<T*>(p) : static_cast<T*>(static_cast<Object*>(p));
    } else {
      return static_cast<T*>(p);
    }
  };
  auto cself = [isStruct](const void* p) -> const T* {
    if constexpr (std::is_base_of_v<Object, T>) {
      return isStruct ? static_cast<const T*>(p) : static_cast<const T*>(static_cast<const Object*>(p));
    } else {
      return static_cast<const T*>(p);
    }
  };
  f.address = [member, self](void* p) -> void* { return &(self(p)->*member); };
  // Assigns the whole value and then rewrites the references in the target only, so the source
  // keeps its own. With src equal to dst the assignment changes nothing and the remap works in
  // place.
  f.copy = [member, self, cself](const void* src, void* dst, const RemapFn& remap) {
    F& target = self(dst)->*member;
    target = cself(src)->*member;
    FieldRemap<F>::Apply(target, remap);
  };
  f.read = [member, self](void* p, const nlohmann::json& j, FieldReadContext& ctx) {
    // Instantiated when the field is registered, so a field type without a usable codec fails at
    // compile time.
    FieldCodec<F>::Read(j, self(p)->*member, ctx);
  };
  return f;
}

}  // namespace detail

template <class T>
class TypeBuilder {
public:
  TypeBuilder(TypeRegistry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

  template <class F, class C>
  TypeBuilder& Field(std::string name, F C::*member) {
    // C may be a base of T, because the address of an inherited member has the base's type.
    static_assert(std::is_base_of_v<C, T>, "field of another class");
    info_.fields.push_back(detail::MakeField<T>(std::move(name), member, false));
    return *this;
  }
  template <class M>
  TypeBuilder& Method(std::string name, M method) {
    using Tr = detail::MemberTraits<M>;
    static_assert(Tr::arity <= 2, "by-name methods take at most two arguments");
    // The null pointer only carries the parameter types into MakeMethod.
    AddMethod(detail::MakeMethod<T>(std::move(name), method, false, static_cast<typename Tr::Params*>(nullptr)));
    return *this;
  }
  template <class M>
  TypeBuilder& CoroutineMethod(std::string name, M method) {
    using Tr = detail::MemberTraits<M>;
    static_assert(std::is_same_v<typename Tr::Result, Coroutine>, "a coroutine method returns Coroutine");
    static_assert(Tr::arity <= 2, "by-name methods take at most two arguments");
    AddMethod(detail::MakeMethod<T>(std::move(name), method, true, static_cast<typename Tr::Params*>(nullptr)));
    return *this;
  }
  template <class U>
  TypeBuilder& Requires() {
    // Both lambdas capture nothing; U is fixed when the requirement is recorded.
    info_.required.push_back(RequiredComponent{
        typeid(U), [](const GameObject& go) { return static_cast<bool>(go.GetComponent<U>()); },
        [](GameObject& go) { go.AddComponent<U>(); }});
    return *this;
  }
  TypeBuilder& DisallowMultiple() {
    info_.disallowMultiple = true;
    return *this;
  }
  const TypeInfo& info() const { return info_; }

private:
  void AddMethod(MethodInfo m);
  TypeRegistry& registry_;
  TypeInfo& info_;
};

template <class S>
class StructBuilder {
public:
  explicit StructBuilder(TypeInfo& info) : info_(info) {}
  template <class F>
  StructBuilder& Field(std::string name, F S::*member) {
    // Takes members declared in S itself, since an inherited member's pointer type does not match
    // F S::*. The true tells the accessors that instances arrive as the struct's own address.
    info_.fields.push_back(detail::MakeField<S>(std::move(name), member, true));
    return *this;
  }
  const TypeInfo& info() const { return info_; }

private:
  TypeInfo& info_;
};

class TypeRegistry {
public:
  TypeRegistry() = default;
  // The maps hold pointers into the deques, so a copy would point into the registry it was copied
  // from.
  TypeRegistry(const TypeRegistry&) = delete;
  TypeRegistry& operator=(const TypeRegistry&) = delete;

  // A duplicate name or C++ type throws EngineError. Calls T::Reflect(builder) when T declares it.
  template <class T, class Base = MonoBehaviour>
  TypeBuilder<T> Register(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "registered types are components");
    static_assert(std::is_base_of_v<Base, T>, "Base must be a base of T");
    TypeInfo& info = Add(std::move(name), typeid(T));
    // Looked up once, here: a base registered later is not linked.
    info.base = Find(typeid(Base));
    info.isTransform = std::is_base_of_v<Transform, T>;
    info.messageMask = detail::MessageMaskOf<T>();
    // A type without a default constructor gets no factory either.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      info.factory = &detail::MakeComponent<T>;
    TypeBuilder<T> builder(*this, info);
    if constexpr (requires { T::Reflect(builder); }) {
      // Runs only for a static void function that takes exactly TypeBuilder<T>&. A Reflect
      // inherited from a base takes the base's builder and is passed over, so the base's fields
      // are not added again to the derived type.
      if constexpr (std::is_same_v<decltype(&T::Reflect), void (*)(TypeBuilder<T>&)>) T::Reflect(builder);
    }
    return builder;
  }

  template <class S>
  StructBuilder<S> RegisterStruct(std::string name) {
    TypeInfo& info = Add(std::move(name), typeid(S));
    info.isStruct = true;
    // The fields are read when the function runs, so those the builder adds after this line are
    // included. Copying the value onto itself leaves just the remapping of each field. Capturing
    // info by reference works because a deque does not move its elements when it grows at the end.
    info.remapStruct = [&info](void* value, const RemapFn& remap) {
      for (const FieldInfo& f : info.fields) f.copy(value, value, remap);
    };
    return StructBuilder<S>(info);
  }

  template <class E>
  void RegisterEnum(std::string name, std::initializer_list<std::pair<std::string_view, E>> values) {
    EnumInfo info{std::move(name), typeid(E), {}};
    // Values of any enum are widened to long long, so one EnumInfo type fits them all.
    for (const auto& [n, v] : values) info.values.emplace_back(std::string(n), static_cast<long long>(v));
    AddEnum(std::move(info));
  }

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  template <class T>
  const TypeInfo* Find() const {
    return Find(std::type_index(typeid(T)));
  }
  const EnumInfo* FindEnum(std::string_view name) const;
  const EnumInfo* FindEnum(std::type_index type) const;
  const std::deque<TypeInfo>& types() const { return types_; }

  static TypeRegistry& Current();  // the current engine's registry

private:
  TypeInfo& Add(std::string name, std::type_index type);
  void AddEnum(EnumInfo info);
  std::deque<TypeInfo> types_;  // stable addresses
  // std::less<> lets a string_view be looked up without building a std::string.
  std::map<std::string, TypeInfo*, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
  std::deque<EnumInfo> enums_;
  std::map<std::string, EnumInfo*, std::less<>> enumsByName_;
  std::map<std::type_index, EnumInfo*> enumsByType_;
};

template <class T>
void TypeBuilder<T>::AddMethod(MethodInfo m) {
  // Only this type's own methods are compared, so a derived type may register a name its base also
  // has, and FindMethod then meets the derived one first. The throw comes before the push, so the
  // list is unchanged on failure.
  for (const MethodInfo& existing : info_.methods)
    if (existing.name == m.name) throw EngineError("method " + m.name + " registered twice on " + info_.name);
  info_.methods.push_back(std::move(m));
}

// Core's own registrations (Transform). Each module has its Register<Module>Types(TypeRegistry&).
void RegisterCoreTypes(TypeRegistry& registry);

}  // namespace engine
