// Object slots and lifetime: handles' slot table, registration, destruction and freeing.
#include <algorithm>

#include "World.h"
#include "engine/MonoBehaviour.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/detail/SceneBuild.h"

namespace engine {

namespace detail {

std::vector<SlotEntry>& SlotTable() noexcept { return TheWorld().slots; }

// wasSet separates the two ways a Ref can be unusable: it once pointed at an object that is now
// destroyed, or it was never assigned.
void ThrowMissingReference(const std::type_info& type, bool wasSet) {
  const std::string t = TypeName(type);
  throw MissingReference(wasSet ? "Ref<" + t + "> refers to a destroyed object" : "Ref<" + t + "> is null");
}

void ThrowDestroyed(const Object& object) {
  throw MissingReference("the " + TypeName(typeid(object)) + " '" + object.name() +
                         "' has been destroyed but is still being accessed");
}

// Hands the object's memory to the engine: FinishDestroy queues owned objects for FreeDestroyed.
// Both addresses are recorded because the most derived object and its Object base may start at
// different places, and IsAliveAddress should recognise either.
void AdoptObject(Object* object) {
  World& w = TheWorld();
  ObjectAccess::owned(*object) = true;
  w.byAddress[dynamic_cast<const void*>(object)] = object->engineSlot();
  w.byAddress[static_cast<const void*>(object)] = object->engineSlot();
}

const std::vector<Object*>& ObjectsInCreationOrder() noexcept { return TheWorld().objects; }

namespace {
// Moves on each construction and destruction of an Object, so a caller can compare values to learn
// whether a cached object list is stale. Flagging an object as destroyed does not move it.
std::uint64_t gObjectSetVersion = 0;
}  // namespace
std::uint64_t ObjectSetVersion() noexcept { return gObjectSetVersion; }
void BumpObjectSetVersion() noexcept { gObjectSetVersion += 1; }

bool IsFindable(const Object& object) noexcept {
  if (object.isDestroyed()) return false;
  if (auto* c = dynamic_cast<const Component*>(&object)) {
    // A component with no owner yet is not findable, and one on an inactive object is hidden with
    // it.
    GameObject* go = c->ownerUnchecked();
    return go && go->activeInHierarchy();
  }
  if (auto* go = dynamic_cast<const GameObject*>(&object)) return go->activeInHierarchy();
  return true;
}

// Same rule as the Object overload, without the casts when the static type is already Component.
bool IsFindable(const Component& component) noexcept {
  if (component.isDestroyed()) return false;
  GameObject* go = component.ownerUnchecked();
  return go && go->activeInHierarchy();
}

Object* FindByInstanceId(int instanceId) {
  World& w = TheWorld();
  auto it = w.byInstanceId.find(instanceId);
  if (it == w.byInstanceId.end()) return nullptr;
  const SlotEntry& e = w.slots[it->second];
  // A destroyed object keeps its id entry until it is freed, so the flag has to be checked as
  // well.
  return e.destroyed ? nullptr : e.object;
}

// p is used purely as a lookup key and is not dereferenced, so it may point at freed memory.
bool IsAliveAddress(const void* p) {
  World& w = TheWorld();
  auto it = w.byAddress.find(p);
  if (it == w.byAddress.end()) return false;
  const SlotEntry& e = w.slots[it->second];
  return e.object != nullptr && !e.destroyed;
}

}  // namespace detail

Object::Object() { Register(); }
// A copy takes the name and hide flags but registers as a new object with its own slot and
// instance id.
Object::Object(const Object& other) : name_(other.name_), hideFlags_(other.hideFlags_) { Register(); }

void Object::Register() {
  World& w = TheWorld();
  if (!w.freeSlots.empty()) {
    // The most recently freed slot is reused first, which keeps the table from growing.
    slot_ = w.freeSlots.back();
    w.freeSlots.pop_back();
  } else {
    slot_ = static_cast<std::uint32_t>(w.slots.size());
    w.slots.emplace_back();
  }
  detail::SlotEntry& e = w.slots[slot_];
  e.object = this;
  e.destroyed = false;
  // The slot's generation tells successive occupants apart. If slot 5 is at generation 2 when its
  // object dies, the destructor raises it to 3, so a handle that remembers 5 and 2 does not match
  // the next occupant.
  generation_ = e.generation;
  instanceId_ = w.nextInstanceId++;
  w.byInstanceId[instanceId_] = slot_;
  w.objects.push_back(this);
  detail::BumpObjectSetVersion();
}

Object::~Object() {
  World& w = TheWorld();
  // The slot is released only if it still belongs to this object.
  if (slot_ < w.slots.size() && w.slots[slot_].object == this) {
    detail::SlotEntry& e = w.slots[slot_];
    e.object = nullptr;
    e.destroyed = false;
    e.generation += 1;
    w.freeSlots.push_back(slot_);
  }
  w.byInstanceId.erase(instanceId_);
  // FreeDestroyed removes owned objects from the list in one pass before deleting them, so the
  // linear search here is left to objects the engine does not own.
  if (!owned_) std::erase(w.objects, this);
  detail::BumpObjectSetVersion();
}

std::string ContextPath(const Ref<Object>& context) {
  Object* o = context.get();
  if (!o) return {};
  if (auto* go = dynamic_cast<GameObject*>(o)) return go->path();
  if (auto* c = dynamic_cast<Component*>(o)) return c->ownerUnchecked() ? c->ownerUnchecked()->path() : o->name();
  return o->name();
}

namespace detail {

namespace {

// Pre-order, without recursion: a loaded hierarchy may be deeper than the call stack.
void CollectHierarchy(GameObject& go, std::vector<GameObject*>& out) {
  std::vector<GameObject*> stack{&go};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    out.push_back(g);
    const auto& kids = g->transform().children();
    // Children are pushed in reverse so the first is popped first. For A with children B and C,
    // and D under B, the output is A, B, D, C.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&OwnerObject(**it));
  }
}

// Only flags the object and its slot. The memory stays valid until FreeDestroyed, so pointers held
// further up the call stack can still be read.
void FinishDestroy(Object& o) {
  World& w = TheWorld();
  ObjectAccess::destroyed(o) = true;
  ObjectAccess::marked(o) = true;
  w.slots[o.engineSlot()].destroyed = true;
  if (ObjectAccess::owned(o)) w.toFree.push_back(&o);
}

// The destroyed flag is set last, so EngineDestroy and OnDestroyed still see a live object.
void TeardownComponent(Component& c) {
  StopOwnerSchedules(c, true);
  ComponentAccess::EngineDestroy(c);
  ObjectAccess::OnDestroyed(c);
  FinishDestroy(c);
}

void DestroyComponentNow(Component& c) {
  if (c.isDestroyed()) return;
  if (dynamic_cast<Transform*>(&c)) {
    Debug::LogError("Destroying the transform component is not allowed; destroy the game object instead",
                    c.ownerUnchecked() ? c.ownerUnchecked()->path() : std::string());
    return;
  }
  DisableComponent(c);
  if (ComponentAccess::awoken(c)) SendOnDestroy(c);
  // OnDestroy runs user code that may already have finished this component, and a second teardown
  // would queue it twice for deletion.
  if (c.isDestroyed()) return;
  if (GameObject* go = c.ownerUnchecked()) {
    std::erase(GameObjectAccess::components(*go), &c);
    GameObjectAccess::ComponentsChanged(*go);
  }
  TeardownComponent(c);
}

void DestroyGameObjectNow(GameObject& go) {
  if (go.isDestroyed()) return;
  std::vector<GameObject*> all;
  CollectHierarchy(go, all);
  // Works in phases over the whole subtree: all disabling first, then all OnDestroy calls, then
  // teardown. During the callbacks, components elsewhere in the subtree have therefore not yet
  // been torn down by this function.
  for (GameObject* g : all) {
    if (!g->activeInHierarchy()) continue;
    std::vector<Component*> comps = GameObjectAccess::components(*g);
    for (Component* c : comps) DisableComponent(*c);
  }
  for (GameObject* g : all) {
    std::vector<Component*> comps = GameObjectAccess::components(*g);
    for (Component* c : comps)
      if (ComponentAccess::awoken(*c) && !c->isDestroyed()) SendOnDestroy(*c);
  }
  if (go.isDestroyed()) return;
  // Only the top object is unlinked from its parent. Links inside the subtree can stay because
  // both ends go together.
  if (Transform* p = go.transform().parentUnchecked()) std::erase(const_cast<std::vector<Transform*>&>(p->children()), &go.transform());
  for (GameObject* g : all) {
    GameObjectAccess::activeInHierarchy(*g) = false;
    for (Component* c : GameObjectAccess::components(*g))
      if (!c->isDestroyed()) TeardownComponent(*c);
    ObjectAccess::OnDestroyed(*g);
    FinishDestroy(*g);
  }
}

}  // namespace

void MarkForDestroy(Object& obj) {
  if (obj.isMarkedForDestroy()) return;
  World& w = TheWorld();
  ObjectAccess::marked(obj) = true;
  // Only the top object is queued. Its descendants just get the flag, since destroying the top
  // takes them along.
  w.marked.push_back(&obj);
  if (auto* go = dynamic_cast<GameObject*>(&obj)) {
    std::vector<GameObject*> all;
    CollectHierarchy(*go, all);
    for (GameObject* g : all) {
      ObjectAccess::marked(*g) = true;
      for (Component* c : GameObjectAccess::components(*g)) ObjectAccess::marked(*c) = true;
    }
  }
}

void DestroyNow(Object& obj) {
  if (obj.isDestroyed()) return;
  if (auto* go = dynamic_cast<GameObject*>(&obj)) return DestroyGameObjectNow(*go);
  if (auto* c = dynamic_cast<Component*>(&obj)) return DestroyComponentNow(*c);
  ObjectAccess::OnDestroyed(obj);
  FinishDestroy(obj);
}

void RunDeferredDestruction() {
  World& w = TheWorld();
  // Indexed with the size read again on each pass, because OnDestroy callbacks may append to the
  // queue. Those late entries are handled in the same run.
  for (std::size_t i = 0; i < w.marked.size(); ++i) {
    Object* o = w.marked[i];
    if (!o->isDestroyed()) DestroyNow(*o);
  }
  w.marked.clear();
}

void FreeDestroyed() {
  World& w = TheWorld();
  if (w.toFree.empty()) return;
  // The lists are purged while the objects can still be read, before the first delete.
  std::erase_if(w.objects, [](Object* o) { return o->isDestroyed(); });
  std::erase_if(w.behaviours, [](Behaviour* b) { return b->isDestroyed(); });
  std::vector<Object*> batch;
  // Swapping leaves an empty queue, so anything queued by a destructor waits for the next call
  // instead of changing the list being walked.
  batch.swap(w.toFree);
  for (Object* o : batch) {
    w.byAddress.erase(dynamic_cast<const void*>(o));
    w.byAddress.erase(static_cast<const void*>(o));
    delete o;
  }
}

void DestroyEverything() {
  World& w = TheWorld();
  // Roots are gathered first because destruction runs callbacks that may create objects and grow
  // w.objects. The second pass picks up what remains, including objects that belong to no
  // hierarchy.
  std::vector<Object*> roots;
  for (Object* o : w.objects) {
    if (o->isDestroyed()) continue;
    auto* go = dynamic_cast<GameObject*>(o);
    if (go && !go->transform().parentUnchecked()) roots.push_back(go);
  }
  for (Object* r : roots) DestroyNow(*r);
  std::vector<Object*> rest;
  for (Object* o : w.objects)
    if (!o->isDestroyed()) rest.push_back(o);
  for (Object* o : rest) DestroyNow(*o);
  w.marked.clear();
  w.delayed.clear();
  FreeDestroyed();
}

}  // namespace detail

void Object::Destroy(Ref<Object> obj, float delaySeconds) {
  Object* o = obj.get();
  if (!o) return;
  // A positive delay just records an absolute due time. Zero and negative delays mark the object
  // now, and it stays usable until RunDeferredDestruction.
  if (delaySeconds > 0.0f) {
    TheWorld().delayed.push_back(DelayedDestroy{Time::timeAsDouble() + delaySeconds, obj});
    return;
  }
  if (dynamic_cast<Transform*>(o)) {
    Debug::LogError("Destroying the transform component is not allowed; destroy the game object instead");
    return;
  }
  detail::MarkForDestroy(*o);
}

void Object::DestroyImmediate(Ref<Object> obj) {
  Object* o = obj.get();
  if (!o) return;
  World& w = TheWorld();
  auto* go = dynamic_cast<GameObject*>(o);
  for (const Component* running : w.running) {
    GameObject* rgo = running->ownerUnchecked();
    // True when the running callback belongs to the object itself or to something in its
    // hierarchy. Tearing that down now would pull the object from under its own code, so it is
    // deferred.
    const bool inside = running == o || (go && rgo && rgo->transform().IsChildOf(Ref<Transform>(&go->transform())));
    if (inside) {
      Debug::LogError("DestroyImmediate of '" + o->name() + "' while its own callback runs; destroyed at the end of the frame");
      detail::MarkForDestroy(*o);
      return;
    }
  }
  detail::DestroyNow(*o);
}

void Object::DontDestroyOnLoad(Ref<Object> obj) {
  Object* o = obj.get();
  if (!o) return;
  GameObject* go = dynamic_cast<GameObject*>(o);
  if (auto* c = dynamic_cast<Component*>(o)) go = c->ownerUnchecked();
  if (!go) return;
  if (go->transform().parentUnchecked()) {
    Debug::LogWarning("DontDestroyOnLoad only works for root game objects", go->path());
    return;
  }
  // Each game object stores its own scene index, so the whole subtree has to be moved and not just
  // the root.
  std::vector<Transform*> stack{&go->transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    GameObjectAccess::scene(detail::OwnerObject(*t)) = detail::kPersistentScene;
    for (Transform* c : t->children()) stack.push_back(c);
  }
}

}  // namespace engine
