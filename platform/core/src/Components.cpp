// Components: type names, attaching and adding to game objects, and the boundary every callback runs inside.
#include <algorithm>
#include <cxxabi.h>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "World.h"
#include "engine/Engine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"

namespace engine {

namespace detail {

namespace {

// __cxa_demangle returns a malloc'ed buffer, hence std::free. If it fails, the mangled name is
// used. Only a leading "engine::" is cut: "engine::Transform" becomes "Transform".
std::string Demangle(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string s = status == 0 && name ? name.get() : mangled;
  if (s.rfind("engine::", 0) == 0) s.erase(0, 8);
  return s;
}

// Lower execution order first, then the older component; World::behaviours is kept sorted by this.
bool LoopBefore(const Behaviour* a, const Behaviour* b) {
  if (a->executionOrder() != b->executionOrder()) return a->executionOrder() < b->executionOrder();
  return a->creationSequence() < b->creationSequence();
}

}  // namespace

std::string TypeName(const std::type_info& type) { return Demangle(type.name()); }

// The first answer for a type is kept. Returning a reference works because unordered_map elements
// do not move when the map grows.
const std::string& CppTypeName(std::type_index type) {
  static std::unordered_map<std::type_index, std::string> cache;
  auto it = cache.find(type);
  if (it == cache.end()) {
    const TypeInfo* info = Engine::CurrentOrNull() ? Engine::Current().types().Find(type) : nullptr;
    it = cache.emplace(type, info ? info->name : Demangle(type.name())).first;
  }
  return it->second;
}

// Wires a component to its object without running any lifecycle; AwakeAndEnable is the caller's
// step.
void AttachComponent(GameObject& go, Component* c, const TypeInfo* type, std::type_index cppType) {
  World& w = TheWorld();
  ComponentAccess::owner(*c) = &go;
  ComponentAccess::type(*c) = type;
  // Sequence and order must both be set before the insertion into behaviours below, because
  // LoopBefore compares them.
  ComponentAccess::sequence(*c) = w.nextSequence++;
  if (type) {
    ComponentAccess::messages(*c) = type->messageMask;
  } else {
    // An unregistered type has no message mask, so a MonoBehaviour is offered every message and
    // other components none.
    ComponentAccess::messages(*c) = dynamic_cast<MonoBehaviour*>(c) ? AllMessages : 0;
  }
  ComponentAccess::order(*c) = ExecutionOrderOf(type ? type->name : CppTypeName(cppType));
  c->set_name(go.name());
  AdoptObject(c);
  GameObjectAccess::components(go).push_back(c);
  GameObjectAccess::ComponentsChanged(go);
  if (auto* t = dynamic_cast<Transform*>(c); t && !GameObjectAccess::transform(go)) GameObjectAccess::transform(go) = t;
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    // Keeps the list sorted as it grows: with orders -10, 0 and 5 present, a new component of
    // order 0 goes in before the 5, after the older 0.
    auto pos = std::upper_bound(w.behaviours.begin(), w.behaviours.end(), b, LoopBefore);
    w.behaviours.insert(pos, b);
  }
}

// Refusals are logged and return null before anything is attached. Otherwise required components
// come first, then this one is attached and awakened.
Component* AddComponentOfType(GameObject& go, std::type_index type, ComponentFactory make) {
  go.ThrowIfDestroyed();
  const TypeInfo* info = Engine::CurrentOrNull() ? Engine::Current().types().Find(type) : nullptr;
  const std::string& typeName = info ? info->name : CppTypeName(type);
  // Held by the unique_ptr until release() below, so a refusal or an exception destroys it.
  std::unique_ptr<Component> c(make());
  if (dynamic_cast<Transform*>(c.get()) && GameObjectAccess::transform(go)) {
    Debug::LogError("Can't add component '" + typeName + "' to " + go.name() + ": it already has a transform",
                    go.path());
    return nullptr;
  }
  if (info && info->disallowMultiple) {
    for (Component* existing : go.components()) {
      const TypeInfo* et = existing->typeInfo();
      // Blocks when an existing component is of the new type or derives from it; an existing base
      // type does not block.
      if (et && et->IsA(*info)) {
        Debug::LogError("Can't add component '" + typeName + "' to " + go.name() +
                            ": the type disallows multiple components",
                        go.path());
        return nullptr;
      }
    }
  }
  if (info) {
    // Walks up the base types, so inherited requirements are met too, and before this component's
    // Awake runs.
    for (const TypeInfo* t = info; t; t = t->base)
      for (const RequiredComponent& r : t->required)
        if (!r.present(go)) r.add(go);
  }
  Component* raw = c.release();
  AttachComponent(go, raw, info, type);
  AwakeAndEnable(*raw);
  return raw;
}

}  // namespace detail

Ref<Component> GameObject::AddComponent(const TypeInfo& type) {
  ThrowIfDestroyed();
  if (!type.factory) {
    Debug::LogError("Can't add component '" + type.name + "': the type cannot be created", path());
    return {};
  }
  Component* c = detail::AddComponentOfType(*this, type.type, type.factory);
  return c ? Ref<Component>(c) : Ref<Component>();
}

Ref<GameObject> Component::gameObject() const {
  ThrowIfDestroyed();
  return Ref<GameObject>(gameObject_);
}
Transform& Component::transform() const { return Owner().transform(); }
GameObject& Component::Owner() const {
  ThrowIfDestroyed();
  return *gameObject_;
}
const std::string& Component::typeName() const {
  // typeid(*this) gives the dynamic type, so an unregistered subclass is named as itself.
  return type_ ? type_->name : detail::CppTypeName(typeid(*this));
}

namespace detail {

// A null e stands for a thrown value that is not a std::exception.
void LogBoundaryException(const std::exception* e, std::string_view componentType, std::string_view method,
                          std::string_view path) {
  const std::string type = e ? TypeName(typeid(*e)) : "Exception";
  const std::string what = e ? e->what() : "unknown exception";
  Debug::LogError(fmt::format("{} in {}.{} on {}: {}", type, componentType, method, path, what), path);
}

// Exceptions from a callback end here: they are logged and reported as false, so one failing
// component does not stop the loop over the others. The component is on the running stack for the
// whole call, logging included.
bool CallBoundary(const Component& component, std::string_view method, void (*fn)(void*), void* data) {
  World& w = TheWorld();
  w.running.push_back(&component);
  bool ok = true;
  try {
    fn(data);
  } catch (const std::exception& e) {
    ok = false;
    // The unchecked accessor is needed because the callback may have destroyed the component, and
    // gameObject() would then throw.
    GameObject* go = component.ownerUnchecked();
    LogBoundaryException(&e, component.typeName(), method, go ? go->path() : component.name());
  } catch (...) {
    ok = false;
    GameObject* go = component.ownerUnchecked();
    LogBoundaryException(nullptr, component.typeName(), method, go ? go->path() : component.name());
  }
  w.running.pop_back();
  return ok;
}

}  // namespace detail
}  // namespace engine
