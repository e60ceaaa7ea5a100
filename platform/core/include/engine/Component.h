#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/GameObject.h"

namespace engine {

class TypeInfo;

class Component : public Object {
public:
  Ref<GameObject> gameObject() const;  // throws MissingReference once destroyed
  Transform& transform() const;
  const std::string& tag() const { return Owner().tag(); }
  bool CompareTag(std::string_view tag) const { return Owner().CompareTag(tag); }

  template <class T> Ref<T> GetComponent() const { return Owner().GetComponent<T>(); }
  template <class T> std::vector<Ref<T>> GetComponents() const { return Owner().GetComponents<T>(); }
  template <class T> Ref<T> GetComponentInChildren(bool includeInactive = false) const {
    return Owner().GetComponentInChildren<T>(includeInactive);
  }
  template <class T> std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const {
    return Owner().GetComponentsInChildren<T>(includeInactive);
  }
  template <class T> Ref<T> GetComponentInParent() const { return Owner().GetComponentInParent<T>(); }

  void SendMessage(std::string_view method, const Variant& arg = {},
                   SendMessageOptions options = SendMessageOptions::RequireReceiver) const {
    Owner().SendMessage(method, arg, options);
  }
  void SendMessageUpwards(std::string_view method, const Variant& arg = {},
                          SendMessageOptions options = SendMessageOptions::RequireReceiver) const {
    Owner().SendMessageUpwards(method, arg, options);
  }
  void BroadcastMessage(std::string_view method, const Variant& arg = {},
                        SendMessageOptions options = SendMessageOptions::RequireReceiver) const {
    Owner().BroadcastMessage(method, arg, options);
  }

  // Engine state.
  const TypeInfo* typeInfo() const { return type_; }
  const std::string& typeName() const;
  std::uint64_t creationSequence() const { return sequence_; }
  int executionOrder() const { return executionOrder_; }
  std::uint64_t messageMask() const { return messages_; }
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  // The owning object without the destroyed check (engine internals and boundaries).
  GameObject* ownerUnchecked() const { return gameObject_; }

protected:
  Component() = default;
  Component(const Component&) = delete;
  // Engine-side hooks for engine components: called when the component starts or stops taking part
  // (enabled, on an object active in the hierarchy), and once at destruction.
  virtual void OnEngineEnable() {}
  virtual void OnEngineDisable() {}
  virtual void OnEngineDestroy() {}

private:
  friend struct ComponentAccess;
  GameObject& Owner() const;
  GameObject* gameObject_ = nullptr;
  const TypeInfo* type_ = nullptr;
  std::uint64_t sequence_ = 0;
  std::uint64_t messages_ = 0;
  int executionOrder_ = 0;
  bool awoken_ = false;
  bool started_ = false;
  bool engineEnabled_ = false;  // inside OnEngineEnable .. OnEngineDisable
};

class Behaviour : public Component {
public:
  bool enabled() const { return enabled_; }
  void set_enabled(bool value);
  bool isActiveAndEnabled() const;

private:
  friend struct ComponentAccess;
  bool enabled_ = true;
};

namespace detail {
// IsFindable for a caller that knows it holds a component: no type test (scans of every renderer).
bool IsFindable(const Component& component) noexcept;
}  // namespace detail

}  // namespace engine
