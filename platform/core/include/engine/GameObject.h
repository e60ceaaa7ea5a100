#pragma once
#include <array>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/Object.h"
#include "engine/Variant.h"

namespace engine {

struct Scene;
class TypeInfo;

enum class SendMessageOptions { RequireReceiver, DontRequireReceiver };

namespace detail {
// One address per requested component type, for the lookup cache of GameObject::GetComponent.
template <class T>
inline constexpr char kComponentTypeKey = 0;
using ComponentFactory = Component* (*)();
// Adds a component of the given C++ type (registered or not) and runs its lifecycle; null when refused.
Component* AddComponentOfType(GameObject& go, std::type_index type, ComponentFactory make);
Ref<GameObject> CreateGameObject(std::string name, std::type_index transformType, ComponentFactory makeTransform);
template <class T>
Component* MakeComponent() {
  return new T();
}
}  // namespace detail

class GameObject final : public Object {
public:
  static Ref<GameObject> Create(std::string name = "New Game Object");
  // A game object whose transform is of type T (a Transform subclass such as RectTransform).
  template <class T>
  static Ref<GameObject> CreateWithTransform(std::string name) {
    return detail::CreateGameObject(std::move(name), typeid(T), &detail::MakeComponent<T>);
  }

  Transform& transform() const;
  const std::string& tag() const { return tag_; }
  void set_tag(std::string_view tag);
  bool CompareTag(std::string_view tag) const;
  int layer() const { return layer_; }
  void set_layer(int layer);
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_ && !isDestroyed(); }
  void SetActive(bool value);
  bool isStatic() const { return isStatic_; }
  void set_isStatic(bool value) { isStatic_ = value; }
  Scene scene() const;
  int sceneIndex() const;  // the scene of the root object

  template <class T>
  Ref<T> GetComponent() const {
    return Ref<T>(FirstComponent<T>());
  }
  template <class T>
  std::vector<Ref<T>> GetComponents() const {
    std::vector<Ref<T>> out;
    for (Component* c : components_)
      if (T* t = dynamic_cast<T*>(c)) out.emplace_back(t);
    return out;
  }
  template <class T>
  Ref<T> GetComponentInChildren(bool includeInactive = false) const {
    Ref<T> found;
    VisitHierarchy(includeInactive, [&](const GameObject& go) {
      found = go.GetComponent<T>();
      return static_cast<bool>(found);
    });
    return found;
  }
  template <class T>
  std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<Ref<T>> out;
    VisitHierarchy(includeInactive, [&](const GameObject& go) {
      for (auto& r : go.GetComponents<T>()) out.push_back(r);
      return false;
    });
    return out;
  }
  template <class T>
  Ref<T> GetComponentInParent() const {
    for (const GameObject* go = this; go; go = go->ParentObject())
      if (go->activeInHierarchy())
        if (Ref<T> r = go->GetComponent<T>()) return r;
    return {};
  }
  template <class T>
  Ref<T> AddComponent() {
    ThrowIfDestroyed();
    Component* c = detail::AddComponentOfType(*this, typeid(T), &detail::MakeComponent<T>);
    return c ? Ref<T>(static_cast<T*>(c)) : Ref<T>();
  }
  Ref<Component> AddComponent(const TypeInfo& type);

  void SendMessage(std::string_view method, const Variant& arg = {},
                   SendMessageOptions options = SendMessageOptions::RequireReceiver);
  void SendMessageUpwards(std::string_view method, const Variant& arg = {},
                          SendMessageOptions options = SendMessageOptions::RequireReceiver);
  void BroadcastMessage(std::string_view method, const Variant& arg = {},
                        SendMessageOptions options = SendMessageOptions::RequireReceiver);

  static Ref<GameObject> Find(std::string_view nameOrPath);
  static Ref<GameObject> FindWithTag(std::string_view tag);
  static std::vector<Ref<GameObject>> FindGameObjectsWithTag(std::string_view tag);

  // Engine internals: components in component order (destroyed ones already removed).
  const std::vector<Component*>& components() const { return components_; }
  // The first of components() that is a T (a destroyed one too), or null.
  template <class T>
  T* FirstComponent() const {
    const void* key = &detail::kComponentTypeKey<T>;
    for (const ComponentLookup& e : lookups_)
      if (e.type == key) return static_cast<T*>(e.found);
    T* found = nullptr;
    for (Component* c : components_)
      if ((found = dynamic_cast<T*>(c))) break;
    lookups_[static_cast<std::size_t>(nextLookup_)] = ComponentLookup{key, found};
    nextLookup_ = (nextLookup_ + 1) % kLookups;
    return found;
  }
  std::string path() const;  // "Root/Child/This"
  void WritePath(std::string& out) const;  // path() into out, reusing its storage

private:
  friend struct GameObjectAccess;
  explicit GameObject(std::string name);
  const GameObject* ParentObject() const;
  // Depth-first pre-order over this object and its descendants; visit returns true to stop.
  template <class F>
  bool VisitHierarchy(bool includeInactive, F&& visit) const;

  // The answers of recent GetComponent calls by requested type (misses too): the dynamic casts over
  // the component list are paid once per type until the list changes.
  struct ComponentLookup {
    const void* type = nullptr;
    void* found = nullptr;  // the T* the cast gave, or null
  };
  static constexpr int kLookups = 8;
  void ForgetComponentLookups() noexcept {
    lookups_ = {};
    nextLookup_ = 0;
  }

  std::vector<Component*> components_;
  mutable std::array<ComponentLookup, kLookups> lookups_{};
  mutable int nextLookup_ = 0;
  Transform* transform_ = nullptr;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  int scene_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool isStatic_ = false;
};

// The component of type T on an object; null when the object or the component is missing.
template <class T>
Ref<T> GetComponentOf(const Ref<GameObject>& go) {
  return go ? go->GetComponent<T>() : Ref<T>();
}
// The component of type T on the active object found by name or path (as GameObject::Find).
template <class T>
Ref<T> FindComponent(std::string_view nameOrPath) {
  return GetComponentOf<T>(GameObject::Find(nameOrPath));
}

namespace detail {
// Children of a game object in sibling order (for templates that walk hierarchies).
const std::vector<Transform*>& ChildTransforms(const GameObject& go);
GameObject& OwnerObject(const Transform& t);
}  // namespace detail

// An explicit stack, not recursion: a loaded hierarchy may be deeper than the call stack.
template <class F>
bool GameObject::VisitHierarchy(bool includeInactive, F&& visit) const {
  std::vector<const GameObject*> stack{this};
  while (!stack.empty()) {
    const GameObject* go = stack.back();
    stack.pop_back();
    if (!includeInactive && !go->activeInHierarchy()) continue;
    if (visit(*go)) return true;
    const auto& children = detail::ChildTransforms(*go);
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&detail::OwnerObject(**it));
  }
  return false;
}

// Tag table seam: implemented with the project settings.
namespace detail {
bool IsKnownTag(std::string_view tag);
}

}  // namespace engine
