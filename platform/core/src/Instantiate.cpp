/*
 * Copies object hierarchies, keeps the scene records and builds objects whose Awake is held back.
 * A copy is made in phases: CopyObjects creates the objects and components and notes which
 * original became which copy, CopyFields then fills in the fields, and AwakeNewObjects finally
 * sets the activation flags and wakes the components. Both copying and scene building rest on
 * CreateObjectUnawakened, which leaves an object inactive in the hierarchy so that nothing wakes
 * early. Scenes are addressed by their index in the shared World, and a destroyed scene keeps its
 * slot but is marked as not existing.
 */
#include <algorithm>
#include <unordered_map>

#include "World.h"
#include "engine/Engine.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"
#include "engine/detail/SceneBuild.h"

namespace engine {

namespace {

using CopyMap = std::unordered_map<const Object*, Object*>;

// Falls back to the dynamic type of c for a component attached without type info, for instance
// before an engine existed. The result is null when there is no engine to ask.
const TypeInfo* TypeOf(const Component& c) {
  if (c.typeInfo()) return c.typeInfo();
  Engine* e = Engine::CurrentOrNull();
  return e ? e->types().Find(std::type_index(typeid(c))) : nullptr;
}

// Copies src and its children depth first, parent before child, because a child's copy needs its
// parent's copy to attach to. Reflected fields are left for CopyFields; here only the built-in
// state is carried over, and map and pairs are filled for that later step.
GameObject* CopyObjects(GameObject& src, GameObject* parent, int scene, CopyMap& map,
                        std::vector<std::pair<Component*, Component*>>& pairs) {
  const Transform& st = src.transform();
  const TypeInfo* transformType = TypeOf(st);
  Ref<GameObject> dstRef = detail::CreateObjectUnawakened(
      src.name(), parent, scene, transformType && transformType->type != typeid(Transform) ? transformType : nullptr);
  GameObject& dst = *dstRef.get();
  // These flags are written directly, not through the public setters, so no activation change is
  // triggered while the copy is half built.
  GameObjectAccess::tag(dst) = src.tag();
  GameObjectAccess::layer(dst) = src.layer();
  GameObjectAccess::activeSelf(dst) = src.activeSelf();
  dst.set_isStatic(src.isStatic());
  Transform& dt = dst.transform();
  dt.set_localPosition(st.localPosition());
  dt.set_localRotation(st.localRotation());
  dt.set_localScale(st.localScale());
  // Both the object and its transform are entered, since a field may refer to either.
  map[&src] = &dst;
  map[&st] = &dt;
  pairs.emplace_back(const_cast<Transform*>(&st), &dt);
  for (Component* c : src.components()) {
    if (c == &st || c->isDestroyed()) continue;
    const TypeInfo* type = TypeOf(*c);
    // Without a factory no new instance can be made, so the component is left out and the rest of
    // the object is still copied. It gets no map entry, so references to it in the copied fields
    // keep pointing at the original.
    if (!type || !type->factory) {
      Debug::LogError("Instantiate: the component " + c->typeName() + " is not registered and is not copied",
                      src.path());
      continue;
    }
    Component* copy = type->factory();
    detail::AttachComponent(dst, copy, type, type->type);
    if (auto* sb = dynamic_cast<Behaviour*>(c)) ComponentAccess::enabled(static_cast<Behaviour&>(*copy)) = sb->enabled();
    map[c] = copy;
    pairs.emplace_back(c, copy);
  }
  std::vector<Transform*> children = st.children();
  for (Transform* child : children) CopyObjects(detail::OwnerObject(*child), &dst, scene, map, pairs);
  return &dst;
}

// Must run after the whole hierarchy has been created: a field in the root may refer to a
// component of the last child, which is in the map only then.
void CopyFields(const std::vector<std::pair<Component*, Component*>>& pairs, const CopyMap& map) {
  const RemapFn remap = [&map](const Ref<Object>& r) -> Ref<Object> {
    Object* o = r.get();
    if (!o) return r;
    auto it = map.find(o);
    // A reference into the copied hierarchy is turned to the matching copy; one to an object
    // outside it stays shared with the original.
    return it == map.end() ? r : Ref<Object>(it->second);
  };
  for (const auto& [src, dst] : pairs) {
    const TypeInfo* type = TypeOf(*src);
    if (!type) continue;
    for (const FieldInfo* f : type->AllFields()) f->copy(FieldInstance(*src), FieldInstance(*dst), remap);
  }
}

// Works from the top down, as each child reads the value just stored in its parent. With an active
// root, a child whose activeSelf is false and a grandchild whose activeSelf is true, both child
// and grandchild end up inactive. Only flags change; no messages are sent.
void FixActivation(GameObject& go) {
  Transform* p = go.transform().parentUnchecked();
  const bool parentActive = p ? detail::OwnerObject(*p).activeInHierarchy() : true;
  GameObjectAccess::activeInHierarchy(go) = parentActive && go.activeSelf();
  for (Transform* c : go.transform().children()) FixActivation(detail::OwnerObject(*c));
}

}  // namespace

namespace detail {

// Stops before activation: the copy keeps its original name and stays inactive in the hierarchy
// until it is passed to AwakeNewObjects.
Ref<GameObject> CloneUnawakened(GameObject& original, GameObject* parent, int sceneIndex) {
  original.ThrowIfDestroyed();
  CopyMap map;
  std::vector<std::pair<Component*, Component*>> pairs;
  GameObject* root = CopyObjects(original, parent, sceneIndex, map, pairs);
  CopyFields(pairs, map);
  return Ref<GameObject>(root);
}

// Given a component, copies its whole game object and returns the matching component of the copy.
// Objects that neither are nor belong to a game object go through ObjectAccess::Clone, and null is
// returned if that yields nothing.
Object* InstantiateObject(Object& original) {
  original.ThrowIfDestroyed();
  GameObject* go = dynamic_cast<GameObject*>(&original);
  auto* comp = dynamic_cast<Component*>(&original);
  if (comp) go = comp->ownerUnchecked();
  if (!go) {
    Object* copy = ObjectAccess::Clone(original);
    if (!copy) {
      Debug::LogError("Instantiate: objects of type " + TypeName(typeid(original)) + " cannot be copied");
      return nullptr;
    }
    AdoptObject(copy);
    copy->set_name(original.name() + "(Clone)");
    return copy;
  }
  CopyMap map;
  std::vector<std::pair<Component*, Component*>> pairs;
  GameObject* root = CopyObjects(*go, nullptr, TheWorld().activeScene, map, pairs);
  CopyFields(pairs, map);
  root->set_name(go->name() + "(Clone)");
  Transform& rt = root->transform();
  // The copy has no parent, so its local pose is its world pose and takes the original's world
  // values. An original at local (1,0,0) under an unrotated, unscaled parent at (5,0,0) gives a
  // copy at (6,0,0). This comes before waking, so that Awake sees the final pose.
  rt.set_localPosition(go->transform().position());
  rt.set_localRotation(go->transform().rotation());
  FixActivation(*root);
  const Ref<GameObject> roots[] = {Ref<GameObject>(root)};
  AwakeNewObjects(roots);
  // Null if the component was not copied for want of a registered type.
  if (comp) return map[comp];
  return root;
}

}  // namespace detail

namespace {
// With a parent the copy joins the parent's scene, otherwise the active one. Null pos or rot
// leaves the copied local value, which then counts relative to the new parent; a given one is set
// in world space after attaching.
Ref<GameObject> InstantiateUnder(Ref<GameObject> original, Transform* parent, const Vector3* pos, const Quaternion* rot) {
  GameObject& src = *original.get_checked();
  CopyMap map;
  std::vector<std::pair<Component*, Component*>> pairs;
  GameObject* parentGo = parent ? parent->ownerUnchecked() : nullptr;
  GameObject* root = CopyObjects(src, parentGo, parentGo ? parentGo->sceneIndex() : TheWorld().activeScene, map, pairs);
  CopyFields(pairs, map);
  root->set_name(src.name() + "(Clone)");
  if (pos) root->transform().set_position(*pos);
  if (rot) root->transform().set_rotation(*rot);
  FixActivation(*root);
  const Ref<GameObject> roots[] = {Ref<GameObject>(root)};
  detail::AwakeNewObjects(roots);
  return Ref<GameObject>(root);
}
}  // namespace

Ref<GameObject> Object::Instantiate(Ref<GameObject> original, Vector3 position, Quaternion rotation,
                                    Ref<Transform> parent) {
  Transform* p = parent.get();
  return InstantiateUnder(original, p, &position, &rotation);
}

Ref<GameObject> Object::Instantiate(Ref<GameObject> original, Ref<Transform> parent) {
  return InstantiateUnder(original, parent.get(), nullptr, nullptr);
}

// ---- scene building

namespace detail {

// The returned index is the record's place in the list. Records are marked as gone instead of
// being erased here, so older indices keep their meaning.
int CreateScene(std::string name, int buildIndex) {
  World& w = TheWorld();
  w.scenes.push_back(SceneRecord{std::move(name), buildIndex, false, true});
  return static_cast<int>(w.scenes.size()) - 1;
}

void SetActiveScene(int sceneIndex) {
  if (SceneExists(sceneIndex)) TheWorld().activeScene = sceneIndex;
}
int ActiveSceneIndex() { return TheWorld().activeScene; }
bool SceneExists(int sceneIndex) {
  const World& w = TheWorld();
  return sceneIndex >= 0 && sceneIndex < static_cast<int>(w.scenes.size()) && w.scenes[sceneIndex].exists;
}
void SetSceneLoaded(int sceneIndex, bool loaded) {
  if (SceneExists(sceneIndex)) TheWorld().scenes[sceneIndex].loaded = loaded;
}
const std::string& SceneName(int sceneIndex) {
  // A static, because the function returns a reference and needs something that outlives the call
  // for an unknown scene.
  static const std::string none;
  return SceneExists(sceneIndex) ? TheWorld().scenes[sceneIndex].name : none;
}
int SceneBuildIndex(int sceneIndex) { return SceneExists(sceneIndex) ? TheWorld().scenes[sceneIndex].buildIndex : -1; }
bool SceneIsLoaded(int sceneIndex) { return SceneExists(sceneIndex) && TheWorld().scenes[sceneIndex].loaded; }

std::vector<Ref<GameObject>> SceneRoots(int sceneIndex) {
  std::vector<Ref<GameObject>> out;
  for (Object* o : TheWorld().objects) {
    auto* go = dynamic_cast<GameObject*>(o);
    if (go && !go->isDestroyed() && !go->transform().parentUnchecked() && go->sceneIndex() == sceneIndex)
      out.emplace_back(go);
  }
  return out;
}

// The roots are gathered before the first is destroyed, and each ref is tested again when its turn
// comes. The persistent scene loses its objects but its record is left untouched.
void DestroySceneObjects(int sceneIndex) {
  for (const Ref<GameObject>& r : SceneRoots(sceneIndex))
    if (GameObject* g = r.get()) DestroyNow(*g);
  if (sceneIndex != kPersistentScene && SceneExists(sceneIndex)) {
    TheWorld().scenes[sceneIndex].exists = false;
    TheWorld().scenes[sceneIndex].loaded = false;
  }
}

Ref<GameObject> CreateObjectUnawakened(std::string name, GameObject* parent, int sceneIndex,
                                       const TypeInfo* transformType) {
  GameObject* go = GameObjectAccess::New(std::move(name));
  AdoptObject(go);
  // A parent decides the scene; sceneIndex counts only for a root.
  GameObjectAccess::scene(*go) = parent ? parent->sceneIndex() : sceneIndex;
  // This holds the object back: AwakeAndEnable returns early for an object that is inactive in the
  // hierarchy.
  GameObjectAccess::activeInHierarchy(*go) = false;
  if (transformType && transformType->factory) {
    AttachComponent(*go, transformType->factory(), transformType, transformType->type);
  } else {
    const TypeInfo* info = Engine::CurrentOrNull() ? Engine::Current().types().Find(typeid(Transform)) : nullptr;
    AttachComponent(*go, new Transform(), info, typeid(Transform));
  }
  if (parent) {
    Transform& t = go->transform();
    TransformAccess::Attach(t, parent->transform());
  }
  return Ref<GameObject>(go);
}

// Sets only the object's own flag; the hierarchy flags follow in AwakeNewObjects.
void SetActiveUnawakened(GameObject& go, bool active) { GameObjectAccess::activeSelf(go) = active; }

Ref<Component> AddComponentUnawakened(GameObject& go, const TypeInfo& type) {
  if (!type.factory) {
    Debug::LogError("Can't add component '" + type.name + "': the type cannot be created", go.path());
    return {};
  }
  if (type.isTransform) {
    Debug::LogError("Can't add component '" + type.name + "' to " + go.name() + ": it already has a transform",
                    go.path());
    return {};
  }
  if (type.disallowMultiple)
    for (Component* existing : go.components())
      if (existing->typeInfo() && existing->typeInfo()->IsA(type)) {
        Debug::LogError("Can't add component '" + type.name + "' to " + go.name() +
                            ": the type disallows multiple components",
                        go.path());
        return {};
      }
  // Requirements of base types count too. Missing ones are added first and recursively, so they
  // are attached before the component that needs them.
  for (const TypeInfo* t = &type; t; t = t->base)
    for (const RequiredComponent& r : t->required)
      if (!r.present(go)) {
        const TypeInfo* req = Engine::Current().types().Find(r.type);
        if (req) AddComponentUnawakened(go, *req);
      }
  Component* c = type.factory();
  AttachComponent(go, c, &type, type.type);
  return Ref<Component>(c);
}

// Has no effect on a component that is not a Behaviour, as it has no enabled flag.
void SetEnabledUnawakened(Component& component, bool enabled) {
  if (auto* b = dynamic_cast<Behaviour*>(&component)) ComponentAccess::enabled(*b) = enabled;
}

// Collects the components of all active objects under all the roots before waking any, so that the
// order holds across roots. Objects inactive now are skipped and get their Awake when they are
// activated later.
void AwakeNewObjects(std::span<const Ref<GameObject>> roots) {
  std::vector<Component*> all;
  std::vector<GameObject*> stack;
  for (const Ref<GameObject>& r : roots) {
    GameObject* g = r.get();
    if (!g) continue;
    FixActivation(*g);
    std::vector<GameObject*> order;
    stack.assign(1, g);
    while (!stack.empty()) {
      GameObject* cur = stack.back();
      stack.pop_back();
      if (!cur->activeInHierarchy()) continue;
      for (Component* c : cur->components()) all.push_back(c);
      const auto& kids = cur->transform().children();
      for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&OwnerObject(**it));
    }
  }
  // Lower execution order first, then older first: orders 0, -10, 0 with creation sequences 1, 2,
  // 3 run as 2, 1, 3.
  std::stable_sort(all.begin(), all.end(), [](const Component* a, const Component* b) {
    if (a->executionOrder() != b->executionOrder()) return a->executionOrder() < b->executionOrder();
    return a->creationSequence() < b->creationSequence();
  });
  // Held as refs, because an Awake or OnEnable may destroy a component still waiting; its ref is
  // tested again at its turn.
  std::vector<Ref<Component>> refs(all.begin(), all.end());
  for (const Ref<Component>& r : refs)
    if (Component* c = r.get()) AwakeAndEnable(*c);
}

}  // namespace detail
}  // namespace engine
