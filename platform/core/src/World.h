#pragma once
// Object-model state shared by the core sources (one engine at a time).
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace engine {

struct SceneRecord {
  std::string name;
  int buildIndex = -1;
  bool loaded = true;
  bool exists = true;
};

struct DelayedDestroy {
  double due = 0.0;
  Ref<Object> target;
};

struct World {
  std::vector<detail::SlotEntry> slots = std::vector<detail::SlotEntry>(1);
  std::vector<std::uint32_t> freeSlots;
  std::vector<Object*> objects;  // creation order, destroyed ones until they are freed
  std::unordered_map<const void*, std::uint32_t> byAddress;
  std::unordered_map<int, std::uint32_t> byInstanceId;
  int nextInstanceId = 1;
  std::uint64_t nextSequence = 1;

  std::vector<Behaviour*> behaviours;  // loop participants in execution order
  std::vector<Object*> marked;         // marked by Destroy, destroyed at P16
  std::vector<DelayedDestroy> delayed;
  std::vector<Object*> toFree;
  std::vector<const Component*> running;  // components whose callback is on the stack

  std::vector<SceneRecord> scenes;
  int activeScene = 1;
  std::map<std::string, int, std::less<>> executionOrder;
  bool executionOrderDirty = false;
};

inline World& TheWorld() {
  static World world;
  return world;
}

// Friends of the object classes.
struct ObjectAccess {
  static bool& marked(Object& o) { return o.marked_; }
  static bool& destroyed(Object& o) { return o.destroyed_; }
  static bool& owned(Object& o) { return o.owned_; }
  static void OnDestroyed(Object& o) { o.OnObjectDestroyed(); }
  static Object* Clone(const Object& o) { return o.CloneObject(); }
};
struct GameObjectAccess {
  static GameObject* New(std::string name) { return new GameObject(std::move(name)); }
  static std::vector<Component*>& components(GameObject& g) { return g.components_; }
  // Call after adding to or removing from components(g).
  static void ComponentsChanged(GameObject& g) { g.ForgetComponentLookups(); }
  static Transform*& transform(GameObject& g) { return g.transform_; }
  static bool& activeSelf(GameObject& g) { return g.activeSelf_; }
  static bool& activeInHierarchy(GameObject& g) { return g.activeInHierarchy_; }
  static int& scene(GameObject& g) { return g.scene_; }
  static std::string& tag(GameObject& g) { return g.tag_; }
  static int& layer(GameObject& g) { return g.layer_; }
};
struct ComponentAccess {
  static GameObject*& owner(Component& c) { return c.gameObject_; }
  static const TypeInfo*& type(Component& c) { return c.type_; }
  static std::uint64_t& sequence(Component& c) { return c.sequence_; }
  static std::uint64_t& messages(Component& c) { return c.messages_; }
  static int& order(Component& c) { return c.executionOrder_; }
  static bool& awoken(Component& c) { return c.awoken_; }
  static bool& started(Component& c) { return c.started_; }
  static bool& engineEnabled(Component& c) { return c.engineEnabled_; }
  static bool& enabled(Behaviour& b) { return b.enabled_; }
  static void EngineEnable(Component& c) { c.OnEngineEnable(); }
  static void EngineDisable(Component& c) { c.OnEngineDisable(); }
  static void EngineDestroy(Component& c) { c.OnEngineDestroy(); }
};

struct TransformAccess {
  static void Attach(Transform& t, Transform& parent) {
    t.parent_ = &parent;
    Transform::parentingCount_ += 1;
    t.worldVersion_ = 0;
    parent.children_.push_back(&t);
  }
};

namespace detail {
// Lifecycle steps (Lifecycle.cpp, Components.cpp, ObjectLifetime.cpp).
void AttachComponent(GameObject& go, Component* c, const TypeInfo* type, std::type_index cppType);
void AwakeAndEnable(Component& c);
void EnableComponent(Component& c);
void DisableComponent(Component& c);
void SendOnDestroy(Component& c);  // OnDestroy inside a call boundary, when the type has one
void RefreshActivation(GameObject& go);  // after SetActive or a parent change
void DestroyNow(Object& obj);
void MarkForDestroy(Object& obj);
void RunDeferredDestruction();  // P16
void FreeDestroyed();
void DestroyEverything();
// Enabled, active in hierarchy, not marked.
inline bool Participates(const Behaviour& b) {
  const GameObject* go = b.ownerUnchecked();
  return b.enabled() && !b.isMarkedForDestroy() && go && go->activeInHierarchy() && !go->isMarkedForDestroy();
}
Object* FindByInstanceId(int instanceId);
int ExecutionOrderOf(const std::string& typeName);
const std::string& CppTypeName(std::type_index type);
void StopOwnerSchedules(Component& c, bool cancelInvokes);
}  // namespace detail

}  // namespace engine
