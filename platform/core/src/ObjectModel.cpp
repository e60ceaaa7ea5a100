/*
 * Keeps the object model running: it registers objects in slots, attaches components, drives their
 * Awake, enable, disable and destroy callbacks, and searches the hierarchy. The shared state lives
 * in the World, whose lists, slot table and id maps are changed on registration, attachment and
 * destruction. A new component is constructed, attached, then awoken and enabled. Destruction
 * first flags objects and runs callbacks, and FreeDestroyed releases the memory later, so stale
 * pointers and handles can be recognised in between. User callbacks pass through CallBoundary,
 * which catches exceptions and records which component is running. Because callbacks can change
 * almost anything, loops around them work on copies and check state again.
 */
#include <algorithm>
#include <cxxabi.h>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "World.h"
#include "engine/Engine.h"
#include "engine/Invoke.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/detail/SceneBuild.h"

namespace engine {

namespace detail {

std::vector<SlotEntry>& SlotTable() noexcept { return TheWorld().slots; }

namespace {
// Falls back to the mangled name if demangling fails. The buffer comes from malloc, hence
// std::free as the deleter.
std::string Demangle(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string s = status == 0 && name ? name.get() : mangled;
  // Drops the 8 characters of a leading "engine::", so engine::Transform reads Transform. A prefix
  // deeper in the name, as in a template argument, stays.
  if (s.rfind("engine::", 0) == 0) s.erase(0, 8);
  return s;
}
}  // namespace

std::string TypeName(const std::type_info& type) { return Demangle(type.name()); }

// Prefers the registered name over the C++ one. The first answer is cached for good, so a type
// asked about before it is registered keeps its demangled name. The returned reference stays valid
// as the cache grows, since unordered_map does not move its elements.
const std::string& CppTypeName(std::type_index type) {
  static std::unordered_map<std::type_index, std::string> cache;
  auto it = cache.find(type);
  if (it == cache.end()) {
    const TypeInfo* info = Engine::CurrentOrNull() ? Engine::Current().types().Find(type) : nullptr;
    it = cache.emplace(type, info ? info->name : Demangle(type.name())).first;
  }
  return it->second;
}

void ThrowMissingReference(const std::type_info& type, bool wasSet) {
  const std::string t = TypeName(type);
  throw MissingReference(wasSet ? "Ref<" + t + "> refers to a destroyed object" : "Ref<" + t + "> is null");
}

void ThrowDestroyed(const Object& object) {
  throw MissingReference("the " + TypeName(typeid(object)) + " '" + object.name() +
                         "' has been destroyed but is still being accessed");
}

// From here on the engine deletes the object, through FreeDestroyed. Until then it belongs to
// whoever constructed it.
void AdoptObject(Object* object) {
  World& w = TheWorld();
  ObjectAccess::owned(*object) = true;
  // dynamic_cast to void pointer gives the start of the most derived object, which can differ from
  // the Object base address recorded below.
  w.byAddress[dynamic_cast<const void*>(object)] = object->engineSlot();
  w.byAddress[static_cast<const void*>(object)] = object->engineSlot();
}

const std::vector<Object*>& ObjectsInCreationOrder() noexcept { return TheWorld().objects; }

namespace {
std::uint64_t gObjectSetVersion = 0;
}  // namespace
std::uint64_t ObjectSetVersion() noexcept { return gObjectSetVersion; }
void BumpObjectSetVersion() noexcept { gObjectSetVersion += 1; }

// Objects that are neither components nor game objects have no active state, so they are findable
// until destroyed.
bool IsFindable(const Object& object) noexcept {
  if (object.isDestroyed()) return false;
  if (auto* c = dynamic_cast<const Component*>(&object)) {
    GameObject* go = c->ownerUnchecked();
    return go && go->activeInHierarchy();
  }
  if (auto* go = dynamic_cast<const GameObject*>(&object)) return go->activeInHierarchy();
  return true;
}

Object* FindByInstanceId(int instanceId) {
  World& w = TheWorld();
  auto it = w.byInstanceId.find(instanceId);
  if (it == w.byInstanceId.end()) return nullptr;
  const SlotEntry& e = w.slots[it->second];
  return e.destroyed ? nullptr : e.object;
}

// Answers for adopted objects only, since AdoptObject is what fills the address map.
bool IsAliveAddress(const void* p) {
  World& w = TheWorld();
  auto it = w.byAddress.find(p);
  if (it == w.byAddress.end()) return false;
  const SlotEntry& e = w.slots[it->second];
  return e.object != nullptr && !e.destroyed;
}

}  // namespace detail

// ---- Object

Object::Object() { Register(); }
Object::Object(const Object& other) : name_(other.name_), hideFlags_(other.hideFlags_) { Register(); }

// Runs from both constructors, so an object has a slot and an id before any derived constructor
// body executes.
void Object::Register() {
  World& w = TheWorld();
  if (!w.freeSlots.empty()) {
    slot_ = w.freeSlots.back();
    w.freeSlots.pop_back();
  } else {
    slot_ = static_cast<std::uint32_t>(w.slots.size());
    w.slots.emplace_back();
  }
  detail::SlotEntry& e = w.slots[slot_];
  e.object = this;
  e.destroyed = false;
  // Copied from the slot so that handles can compare the two. The destructor raises the slot's
  // value, which outdates handles to the former occupant.
  generation_ = e.generation;
  // Ids come from a rising counter and, unlike slots, are not handed out again when an object
  // dies.
  instanceId_ = w.nextInstanceId++;
  w.byInstanceId[instanceId_] = slot_;
  w.objects.push_back(this);
  detail::BumpObjectSetVersion();
}

Object::~Object() {
  World& w = TheWorld();
  if (slot_ < w.slots.size() && w.slots[slot_].object == this) {
    detail::SlotEntry& e = w.slots[slot_];
    e.object = nullptr;
    e.destroyed = false;
    e.generation += 1;
    w.freeSlots.push_back(slot_);
  }
  w.byInstanceId.erase(instanceId_);
  // An unowned object, such as a component rejected before it was attached, has to leave the list
  // here. Owned ones were already removed by FreeDestroyed.
  if (!owned_) std::erase(w.objects, this);
  detail::BumpObjectSetVersion();
}

// Gives the log context as a hierarchy path where there is one, else the object's name. An empty
// result means the reference was null or destroyed.
std::string ContextPath(const Ref<Object>& context) {
  Object* o = context.get();
  if (!o) return {};
  if (auto* go = dynamic_cast<GameObject*>(o)) return go->path();
  if (auto* c = dynamic_cast<Component*>(o)) return c->ownerUnchecked() ? c->ownerUnchecked()->path() : o->name();
  return o->name();
}

// ---- lifecycle

namespace detail {

// Types with no configured order run at 0, so a negative order runs before them and a positive one
// after.
int ExecutionOrderOf(const std::string& typeName) {
  const World& w = TheWorld();
  auto it = w.executionOrder.find(typeName);
  return it == w.executionOrder.end() ? 0 : it->second;
}

namespace {

// Sorts by execution order, then by creation. Orders 0, -5 and 0 with sequences 3, 9 and 7 run as
// 9, 3, 7. Sequences are unique, so no two attached behaviours tie.
bool LoopBefore(const Behaviour* a, const Behaviour* b) {
  if (a->executionOrder() != b->executionOrder()) return a->executionOrder() < b->executionOrder();
  return a->creationSequence() < b->creationSequence();
}

MonoBehaviour* AsMono(Component& c) { return dynamic_cast<MonoBehaviour*>(&c); }

bool Has(const Component& c, Message m) { return (c.messageMask() & Bit(m)) != 0; }

// The mask test comes first, so a component without this message costs neither a cast nor a
// boundary. Components that are not MonoBehaviours are passed over silently.
template <class F>
void Call(Component& c, Message m, std::string_view method, F&& f) {
  if (!Has(c, m)) return;
  if (MonoBehaviour* mb = AsMono(c)) Boundary(c, method, [&] { f(*mb); });
}

// Lists a parent before its children. Each hierarchy level takes one more stack frame.
void CollectHierarchy(GameObject& go, std::vector<GameObject*>& out) {
  out.push_back(&go);
  for (Transform* child : go.transform().children()) CollectHierarchy(OwnerObject(*child), out);
}

}  // namespace

// Fills in everything the engine must know about a component before user code runs. Awake is left
// to AwakeAndEnable, which callers run afterwards.
void AttachComponent(GameObject& go, Component* c, const TypeInfo* type, std::type_index cppType) {
  World& w = TheWorld();
  ComponentAccess::owner(*c) = &go;
  ComponentAccess::type(*c) = type;
  ComponentAccess::sequence(*c) = w.nextSequence++;
  if (type) {
    ComponentAccess::messages(*c) = type->messageMask;
  } else {
    // Without type information there is no telling which messages a MonoBehaviour handles, so it
    // is sent all of them.
    ComponentAccess::messages(*c) = dynamic_cast<MonoBehaviour*>(c) ? AllMessages : 0;
  }
  ComponentAccess::order(*c) = ExecutionOrderOf(type ? type->name : CppTypeName(cppType));
  c->set_name(go.name());
  AdoptObject(c);
  GameObjectAccess::components(go).push_back(c);
  // The first transform attached becomes the object's transform, and later ones do not replace it.
  if (auto* t = dynamic_cast<Transform*>(c); t && !GameObjectAccess::transform(go)) GameObjectAccess::transform(go) = t;
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    // Keeps the behaviour list sorted, so order and sequence must be set before this point. With
    // orders -1, 0, 0, 5 a new 0 goes in at index 3, behind the older zeros.
    auto pos = std::upper_bound(w.behaviours.begin(), w.behaviours.end(), b, LoopBefore);
    w.behaviours.insert(pos, b);
  }
}

void EnableComponent(Component& c) {
  if (ComponentAccess::engineEnabled(c) || c.isDestroyed()) return;
  // Set before the callbacks, so enabling again from inside OnEnable returns at once and OnEnable
  // does not run twice.
  ComponentAccess::engineEnabled(c) = true;
  ComponentAccess::EngineEnable(c);
  Call(c, Message::OnEnable, "OnEnable", [](MonoBehaviour& m) { m.OnEnable(); });
}

void DisableComponent(Component& c) {
  if (!ComponentAccess::engineEnabled(c)) return;
  ComponentAccess::engineEnabled(c) = false;
  // Mirrors EnableComponent in reverse: user code runs while the engine side is still enabled, and
  // that side is shut down afterwards.
  Call(c, Message::OnDisable, "OnDisable", [](MonoBehaviour& m) { m.OnDisable(); });
  ComponentAccess::EngineDisable(c);
}

// A component that is not a Behaviour has no enabled switch, so an active owner is enough for it.
static bool WantsEnabled(Component& c) {
  auto* b = dynamic_cast<Behaviour*>(&c);
  GameObject* go = c.ownerUnchecked();
  return !c.isDestroyed() && go && go->activeInHierarchy() && (!b || b->enabled());
}

void AwakeAndEnable(Component& c) {
  GameObject* go = c.ownerUnchecked();
  if (c.isDestroyed() || !go || !go->activeInHierarchy()) return;
  if (!ComponentAccess::awoken(c)) {
    // Set before the call, so Awake runs at most once even if it throws or leads back here. It
    // also runs for a disabled behaviour on an active object.
    ComponentAccess::awoken(c) = true;
    Call(c, Message::Awake, "Awake", [](MonoBehaviour& m) { m.Awake(); });
  }
  // Checked afresh, because Awake may have disabled or destroyed the component or deactivated its
  // object.
  if (WantsEnabled(c)) EnableComponent(c);
}

// Deactivation passes false, which ends coroutines but leaves pending invokes scheduled.
// Destruction passes true and ends both. With no current engine there is nothing to stop.
void StopOwnerSchedules(Component& c, bool cancelInvokes) {
  Engine* e = Engine::CurrentOrNull();
  auto* mb = dynamic_cast<MonoBehaviour*>(&c);
  if (!e || !mb) return;
  e->coroutines().StopAll(mb->ownerKey());
  if (cancelInvokes) e->invokes().Cancel(mb->ownerKey());
}

namespace {

bool ComputeActive(GameObject& go) {
  Transform* p = go.transform().parentUnchecked();
  const bool parentActive = p ? OwnerObject(*p).activeInHierarchy() : true;
  return go.activeSelf() && parentActive;
}

// Updates flags without running callbacks and lists the objects whose state really changed,
// parents first.
void SetSubtreeActive(GameObject& go, bool active, std::vector<GameObject*>& changed) {
  const bool target = active && go.activeSelf();
  // An unchanged object means an unchanged branch. When a parent is switched on, a child whose own
  // activeSelf is false stays inactive and its descendants need no visit.
  if (GameObjectAccess::activeInHierarchy(go) == target) return;
  GameObjectAccess::activeInHierarchy(go) = target;
  changed.push_back(&go);
  for (Transform* child : go.transform().children()) SetSubtreeActive(OwnerObject(*child), target, changed);
}

}  // namespace

void RefreshActivation(GameObject& go) {
  const bool target = ComputeActive(go);
  if (GameObjectAccess::activeInHierarchy(go) == target) return;
  // Two passes: the flags of the whole subtree are settled first, then the callbacks run, so a
  // callback never meets a half-updated hierarchy.
  std::vector<GameObject*> changed;
  GameObjectAccess::activeInHierarchy(go) = target;
  changed.push_back(&go);
  for (Transform* child : go.transform().children()) SetSubtreeActive(OwnerObject(*child), target, changed);
  for (GameObject* g : changed) {
    std::vector<Component*> comps = GameObjectAccess::components(*g);
    for (Component* c : comps) {
      if (c->isDestroyed()) continue;
      if (target) {
        // A callback earlier in this loop may have switched the object back, so the current flag
        // decides instead of the one computed at the start.
        if (g->activeInHierarchy()) AwakeAndEnable(*c);
      } else if (!g->activeInHierarchy()) {
        DisableComponent(*c);
        StopOwnerSchedules(*c, false);
      }
    }
  }
}

void MarkForDestroy(Object& obj) {
  // A child marked along with its parent returns here. A child marked before its parent is queued
  // itself, and RunDeferredDestruction skips whichever is already destroyed by then.
  if (obj.isMarkedForDestroy()) return;
  World& w = TheWorld();
  ObjectAccess::marked(obj) = true;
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

namespace {

void FinishDestroy(Object& o) {
  World& w = TheWorld();
  ObjectAccess::destroyed(o) = true;
  ObjectAccess::marked(o) = true;
  // The slot carries its own flag so that FindByInstanceId and IsAliveAddress stop reporting the
  // object before its memory is released.
  w.slots[o.engineSlot()].destroyed = true;
  if (ObjectAccess::owned(o)) w.toFree.push_back(&o);
}

void TeardownComponent(Component& c) {
  // Coroutines and invokes stop before the engine side goes, so no scheduled work is left for a
  // component being dismantled.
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
  // A component that never awoke, for example on an object that was never active, gets no
  // OnDestroy.
  if (ComponentAccess::awoken(c)) Call(c, Message::OnDestroy, "OnDestroy", [](MonoBehaviour& m) { m.OnDestroy(); });
  if (c.isDestroyed()) return;
  if (GameObject* go = c.ownerUnchecked()) std::erase(GameObjectAccess::components(*go), &c);
  TeardownComponent(c);
}

void DestroyGameObjectNow(GameObject& go) {
  if (go.isDestroyed()) return;
  std::vector<GameObject*> all;
  CollectHierarchy(go, all);
  for (GameObject* g : all) {
    if (!g->activeInHierarchy()) continue;
    // Copied because OnDisable may add or remove components on the same object.
    std::vector<Component*> comps = GameObjectAccess::components(*g);
    for (Component* c : comps) DisableComponent(*c);
  }
  for (GameObject* g : all) {
    std::vector<Component*> comps = GameObjectAccess::components(*g);
    for (Component* c : comps)
      if (ComponentAccess::awoken(*c) && !c->isDestroyed())
        Call(*c, Message::OnDestroy, "OnDestroy", [](MonoBehaviour& m) { m.OnDestroy(); });
  }
  // An OnDestroy callback may have brought down this same object, in which case the rest is
  // already done.
  if (go.isDestroyed()) return;
  if (Transform* p = go.transform().parentUnchecked()) std::erase(const_cast<std::vector<Transform*>&>(p->children()), &go.transform());
  for (GameObject* g : all) {
    // Cleared first, so EngineDestroy and OnDestroyed see the object as inactive.
    GameObjectAccess::activeInHierarchy(*g) = false;
    for (Component* c : GameObjectAccess::components(*g))
      if (!c->isDestroyed()) TeardownComponent(*c);
    ObjectAccess::OnDestroyed(*g);
    FinishDestroy(*g);
  }
}

}  // namespace

void DestroyNow(Object& obj) {
  if (obj.isDestroyed()) return;
  if (auto* go = dynamic_cast<GameObject*>(&obj)) return DestroyGameObjectNow(*go);
  if (auto* c = dynamic_cast<Component*>(&obj)) return DestroyComponentNow(*c);
  // Objects outside the hierarchy have no callbacks or links to undo, so the hook and the flags
  // are enough.
  ObjectAccess::OnDestroyed(obj);
  FinishDestroy(obj);
}

// The queue is cleared at the end, not entry by entry, so callbacks can append to it safely by
// index while it is being worked through.
void RunDeferredDestruction() {
  World& w = TheWorld();
  for (std::size_t i = 0; i < w.marked.size(); ++i) {
    Object* o = w.marked[i];
    if (!o->isDestroyed()) DestroyNow(*o);
  }
  w.marked.clear();
}

void FreeDestroyed() {
  World& w = TheWorld();
  if (w.toFree.empty()) return;
  // Destroyed objects leave the lists in bulk, one pass each, instead of one search per object.
  std::erase_if(w.objects, [](Object* o) { return o->isDestroyed(); });
  std::erase_if(w.behaviours, [](Behaviour* b) { return b->isDestroyed(); });
  std::vector<Object*> batch;
  batch.swap(w.toFree);
  for (Object* o : batch) {
    // The address entries go before the delete, because dynamic_cast needs a live object to find
    // the most derived address.
    w.byAddress.erase(dynamic_cast<const void*>(o));
    w.byAddress.erase(static_cast<const void*>(o));
    delete o;
  }
}

void DestroyEverything() {
  World& w = TheWorld();
  std::vector<Object*> roots;
  for (Object* o : w.objects) {
    // Has to come before transform(), which throws on a destroyed game object.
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
  if (delaySeconds > 0.0f) {
    // The entry holds a Ref, so an object destroyed earlier by other means shows up as gone when
    // the delay ends. At time 10 a delay of 2 is due at 12.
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
  // w.running holds the components whose callbacks are on the call stack now, innermost last, as
  // kept by CallBoundary.
  for (const Component* running : w.running) {
    GameObject* rgo = running->ownerUnchecked();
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
  // A component stands for its owner. Objects that are neither leave go null and are ignored.
  if (auto* c = dynamic_cast<Component*>(o)) go = c->ownerUnchecked();
  if (!go) return;
  if (go->transform().parentUnchecked()) {
    Debug::LogWarning("DontDestroyOnLoad only works for root game objects", go->path());
    return;
  }
  std::vector<GameObject*> all;
  std::vector<Transform*> stack{&go->transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    // RootsOf filters by this index, and SearchRoots adds the persistent scene to each search, so
    // the moved objects can still be found.
    GameObjectAccess::scene(detail::OwnerObject(*t)) = detail::kPersistentScene;
    for (Transform* c : t->children()) stack.push_back(c);
  }
}

// ---- GameObject

GameObject::GameObject(std::string name) { set_name(std::move(name)); }

namespace detail {

// Adopts the object and sets its scene before the transform is attached and awoken, so callbacks
// find a complete game object. The transform is the first component in the list.
Ref<GameObject> CreateGameObject(std::string name, std::type_index transformType, ComponentFactory makeTransform) {
  GameObject* go = GameObjectAccess::New(std::move(name));
  AdoptObject(go);
  GameObjectAccess::scene(*go) = TheWorld().activeScene;
  const TypeInfo* info = Engine::CurrentOrNull() ? Engine::Current().types().Find(transformType) : nullptr;
  AttachComponent(*go, makeTransform(), info, transformType);
  AwakeAndEnable(go->transform());
  return Ref<GameObject>(go);
}

const std::vector<Transform*>& ChildTransforms(const GameObject& go) { return go.transform().children(); }
// Unchecked: the transform must already be attached to a game object.
GameObject& OwnerObject(const Transform& t) { return *t.ownerUnchecked(); }

// Returns null when the component is refused, after logging why.
Component* AddComponentOfType(GameObject& go, std::type_index type, ComponentFactory make) {
  go.ThrowIfDestroyed();
  const TypeInfo* info = Engine::CurrentOrNull() ? Engine::Current().types().Find(type) : nullptr;
  const std::string& typeName = info ? info->name : CppTypeName(type);
  // Held by unique_ptr so the refusals below delete it. It registered itself on construction, and
  // as it is not yet owned, its destructor also takes it off the object list.
  std::unique_ptr<Component> c(make());
  if (dynamic_cast<Transform*>(c.get()) && GameObjectAccess::transform(go)) {
    Debug::LogError("Can't add component '" + typeName + "' to " + go.name() + ": it already has a transform",
                    go.path());
    return nullptr;
  }
  if (info && info->disallowMultiple) {
    // The new component is not in this list yet, so it cannot clash with itself.
    for (Component* existing : go.components()) {
      const TypeInfo* et = existing->typeInfo();
      if (et && et->IsA(*info)) {
        Debug::LogError("Can't add component '" + typeName + "' to " + go.name() +
                            ": the type disallows multiple components",
                        go.path());
        return nullptr;
      }
    }
  }
  if (info) {
    // Walks the base types as well, so requirements declared on a base are met too. They are added
    // before the component itself, which lets their Awake run ahead of its own.
    for (const TypeInfo* t = info; t; t = t->base)
      for (const RequiredComponent& r : t->required)
        if (!r.present(go)) r.add(go);
  }
  // Ownership passes from the unique_ptr to the engine, which adopts the component in
  // AttachComponent.
  Component* raw = c.release();
  AttachComponent(go, raw, info, type);
  AwakeAndEnable(*raw);
  return raw;
}

}  // namespace detail

Ref<GameObject> GameObject::Create(std::string name) {
  return detail::CreateGameObject(std::move(name), typeid(Transform), &detail::MakeComponent<Transform>);
}

// Needs no null check because CreateGameObject attaches a transform. It throws after destruction,
// so code that may hold destroyed objects must test isDestroyed first.
Transform& GameObject::transform() const {
  ThrowIfDestroyed();
  return *transform_;
}

void GameObject::set_tag(std::string_view tag) {
  ThrowIfDestroyed();
  if (!detail::IsKnownTag(tag)) {
    Debug::LogError("Tag: " + std::string(tag) + " is not defined.", path());
    return;
  }
  tag_ = std::string(tag);
}

bool GameObject::CompareTag(std::string_view tag) const {
  // An undefined tag is logged, so a misspelt name shows up as an error and not just as a
  // mismatch.
  if (!detail::IsKnownTag(tag)) {
    Debug::LogError("Tag: " + std::string(tag) + " is not defined.", path());
    return false;
  }
  return tag_ == tag;
}

void GameObject::set_layer(int layer) {
  ThrowIfDestroyed();
  // A value outside the range leaves the current layer unchanged.
  if (layer < 0 || layer > 31) {
    Debug::LogError("A game object can only be in one layer. The layer needs to be in the range [0...31]", path());
    return;
  }
  layer_ = layer;
}

void GameObject::SetActive(bool value) {
  ThrowIfDestroyed();
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  // activeSelf_ must be stored first, since RefreshActivation reads it. Under an inactive parent
  // the effective state does not change, so no callbacks run.
  detail::RefreshActivation(*this);
}

int GameObject::sceneIndex() const { return scene_; }

// Reads transform_ directly because transform() throws on a destroyed object, and error messages
// still need a path then.
const GameObject* GameObject::ParentObject() const {
  Transform* p = transform_ ? transform_->parentUnchecked() : nullptr;
  return p ? p->ownerUnchecked() : nullptr;
}

std::string GameObject::path() const {
  std::string p = name();
  // Builds the path from the leaf up: "Hand", then "Arm/Hand", then "Root/Arm/Hand".
  for (const GameObject* g = ParentObject(); g; g = g->ParentObject()) p = g->name() + "/" + p;
  return p;
}

Ref<Component> GameObject::AddComponent(const TypeInfo& type) {
  ThrowIfDestroyed();
  // A type without a factory is known to the registry but cannot be instantiated.
  if (!type.factory) {
    Debug::LogError("Can't add component '" + type.name + "': the type cannot be created", path());
    return {};
  }
  Component* c = detail::AddComponentOfType(*this, type.type, type.factory);
  return c ? Ref<Component>(c) : Ref<Component>();
}

// ---- finding

namespace {

// Roots come out in creation order, so searches prefer the older of two equally named roots.
std::vector<GameObject*> RootsOf(int scene) {
  std::vector<GameObject*> out;
  for (Object* o : TheWorld().objects) {
    auto* go = dynamic_cast<GameObject*>(o);
    if (go && !go->isDestroyed() && !go->transform().parentUnchecked() && go->sceneIndex() == scene) out.push_back(go);
  }
  return out;
}

std::vector<GameObject*> SearchRoots() {
  std::vector<GameObject*> roots = RootsOf(TheWorld().activeScene);
  // Skipped when the active scene is itself the persistent one, which would list its roots twice.
  if (TheWorld().activeScene != detail::kPersistentScene)
    for (GameObject* g : RootsOf(detail::kPersistentScene)) roots.push_back(g);
  return roots;
}

// Visits parents before children and leaves out inactive branches. f returns true to stop the
// search, and that result passes straight up through the recursion.
template <class F>
bool VisitActive(GameObject& go, F& f) {
  if (!go.activeInHierarchy()) return false;
  if (f(go)) return true;
  for (Transform* c : go.transform().children())
    if (VisitActive(detail::OwnerObject(*c), f)) return true;
  return false;
}

}  // namespace

Ref<GameObject> GameObject::Find(std::string_view nameOrPath) {
  // A leading slash limits the first name to root objects. Without it, the first name may match at
  // any depth.
  const bool anchored = !nameOrPath.empty() && nameOrPath.front() == '/';
  std::string_view path = anchored ? nameOrPath.substr(1) : nameOrPath;
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) {
    Ref<GameObject> found;
    auto match = [&](GameObject& g) {
      if (g.name() != path) return false;
      found = Ref<GameObject>(&g);
      return true;
    };
    for (GameObject* root : SearchRoots()) {
      if (anchored) {
        if (root->activeInHierarchy() && match(*root)) return found;
      } else if (VisitActive(*root, match)) {
        return found;
      }
    }
    return {};
  }
  // "Arm/Hand" splits into first "Arm" and rest "Hand". The rest may contain more slashes and is
  // resolved by Transform::Find below the matched object.
  const std::string_view first = path.substr(0, slash), rest = path.substr(slash + 1);
  Ref<GameObject> found;
  auto match = [&](GameObject& g) {
    if (g.name() != first) return false;
    Ref<Transform> t = g.transform().Find(rest);
    // The walk has only established that the first object is active, so the target is checked
    // separately. A failed match lets the search go on to another object with the same first name.
    if (!t || !t->gameObject()->activeInHierarchy()) return false;
    found = t->gameObject();
    return true;
  };
  for (GameObject* root : SearchRoots()) {
    if (anchored) {
      if (root->activeInHierarchy() && match(*root)) return found;
    } else if (VisitActive(*root, match)) {
      return found;
    }
  }
  return {};
}

std::vector<Ref<GameObject>> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<Ref<GameObject>> out;
  if (!detail::IsKnownTag(tag)) {
    Debug::LogError("Tag: " + std::string(tag) + " is not defined.");
    return out;
  }
  auto collect = [&](GameObject& g) {
    if (g.tag() == tag) out.emplace_back(&g);
    // Returning false keeps the walk going, so all matches are gathered.
    return false;
  };
  for (GameObject* root : SearchRoots()) VisitActive(*root, collect);
  return out;
}

Ref<GameObject> GameObject::FindWithTag(std::string_view tag) {
  // Takes the first match in search order, at the cost of a full walk.
  auto all = FindGameObjectsWithTag(tag);
  return all.empty() ? Ref<GameObject>() : all.front();
}

// ---- Component, Behaviour

Ref<GameObject> Component::gameObject() const {
  ThrowIfDestroyed();
  return Ref<GameObject>(gameObject_);
}
Transform& Component::transform() const { return Owner().transform(); }
// For code that needs the game object itself and not a Ref. It throws once the component is
// destroyed and expects it to be attached.
GameObject& Component::Owner() const {
  ThrowIfDestroyed();
  return *gameObject_;
}
const std::string& Component::typeName() const {
  // typeid(*this) yields the runtime type, so an unregistered subclass reports its own name.
  return type_ ? type_->name : detail::CppTypeName(typeid(*this));
}

void Behaviour::set_enabled(bool value) {
  ThrowIfDestroyed();
  if (enabled_ == value) return;
  enabled_ = value;
  GameObject* go = ownerUnchecked();
  // On an inactive object just the flag is stored. RefreshActivation reads it through WantsEnabled
  // when the object becomes active.
  if (!go || !go->activeInHierarchy()) return;
  if (value) {
    detail::AwakeAndEnable(*this);
  } else {
    detail::DisableComponent(*this);
  }
}

// Returns false for a destroyed behaviour instead of throwing.
bool Behaviour::isActiveAndEnabled() const {
  GameObject* go = ownerUnchecked();
  return !isDestroyed() && enabled_ && go && go->activeInHierarchy();
}

// ---- boundaries

namespace detail {

// e is null when the thrown value did not derive from std::exception, so there is no type or text
// to report.
void LogBoundaryException(const std::exception* e, std::string_view componentType, std::string_view method,
                          std::string_view path) {
  const std::string type = e ? TypeName(typeid(*e)) : "Exception";
  const std::string what = e ? e->what() : "unknown exception";
  Debug::LogError(fmt::format("{} in {}.{} on {}: {}", type, componentType, method, path, what), path);
}

// Runs one callback so that its exception is logged and does not reach the engine loop. The
// component is read again after fn returns, so its memory must last until then, even if the
// callback destroys it.
bool CallBoundary(const Component& component, std::string_view method, void (*fn)(void*), void* data) {
  World& w = TheWorld();
  // Nested callbacks stack up here, and DestroyImmediate consults the list to avoid tearing down a
  // component that is still executing.
  w.running.push_back(&component);
  bool ok = true;
  try {
    fn(data);
  } catch (const std::exception& e) {
    ok = false;
    GameObject* go = component.ownerUnchecked();
    LogBoundaryException(&e, component.typeName(), method, go ? go->path() : component.name());
  } catch (...) {
    ok = false;
    GameObject* go = component.ownerUnchecked();
    LogBoundaryException(nullptr, component.typeName(), method, go ? go->path() : component.name());
  }
  // Reached after a normal return and after a caught exception alike, which keeps pushes and pops
  // balanced.
  w.running.pop_back();
  return ok;
}

}  // namespace detail
}  // namespace engine
