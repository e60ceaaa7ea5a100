// Game objects: creation, tag, layer, hierarchy path, and finding by name, path or tag.
#include <algorithm>

#include "World.h"
#include "engine/Engine.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"
#include "engine/detail/SceneBuild.h"

namespace engine {

GameObject::GameObject(std::string name) { set_name(std::move(name)); }

namespace detail {

// The order matters: the scene is set and the transform attached before AwakeAndEnable, so an
// Awake run here already finds a complete object. Without a current engine the type lookup is
// skipped and the transform is attached with null type info.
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
GameObject& OwnerObject(const Transform& t) { return *t.ownerUnchecked(); }

}  // namespace detail

Ref<GameObject> GameObject::Create(std::string name) {
  return detail::CreateGameObject(std::move(name), typeid(Transform), &detail::MakeComponent<Transform>);
}

Transform& GameObject::transform() const {
  ThrowIfDestroyed();
  return *transform_;
}

// An unknown tag is logged and the old tag stays in place.
void GameObject::set_tag(std::string_view tag) {
  ThrowIfDestroyed();
  if (!detail::IsKnownTag(tag)) {
    Debug::LogError("Tag: " + std::string(tag) + " is not defined.", path());
    return;
  }
  tag_ = std::string(tag);
}

// Comparing with an unknown tag is logged as an error too, not just answered with false, so a
// misspelt tag shows up.
bool GameObject::CompareTag(std::string_view tag) const {
  if (!detail::IsKnownTag(tag)) {
    Debug::LogError("Tag: " + std::string(tag) + " is not defined.", path());
    return false;
  }
  return tag_ == tag;
}

// Valid layers are 0 to 31; for -1 or 32 the error is logged and the layer is left as it was.
void GameObject::set_layer(int layer) {
  ThrowIfDestroyed();
  if (layer < 0 || layer > 31) {
    Debug::LogError("A game object can only be in one layer. The layer needs to be in the range [0...31]", path());
    return;
  }
  layer_ = layer;
}

int GameObject::sceneIndex() const { return scene_; }

// Reads transform_ directly instead of through transform(), which checks for destruction, and
// allows for a null one. This lets path() serve in error messages even when the object has no
// transform.
const GameObject* GameObject::ParentObject() const {
  Transform* p = transform_ ? transform_->parentUnchecked() : nullptr;
  return p ? p->ownerUnchecked() : nullptr;
}

std::string GameObject::path() const {
  std::string p;
  WritePath(p);
  return p;
}

void GameObject::WritePath(std::string& out) const {
  // Sized first and filled leaf to root, so that a deep object's path costs its length, not its square.
  std::size_t length = 0;
  for (const GameObject* g = this; g; g = g->ParentObject()) length += g->name().size() + 1;
  // The sum counts one separator per object, one more than the path needs. It is at least 1, since
  // this object is always counted, so the subtraction can't wrap.
  out.resize(length - 1);
  std::size_t end = out.size();
  // For "Bc" under "A" the sum is 3 + 2 = 5 and the size 4: "Bc" goes to positions 2 and 3, the
  // slash to 1 and "A" to 0. At the root end reaches 0, so no slash is put in front.
  for (const GameObject* g = this; g; g = g->ParentObject()) {
    const std::string& n = g->name();
    end -= n.size();
    std::copy(n.begin(), n.end(), out.begin() + static_cast<std::ptrdiff_t>(end));
    if (end > 0) out[--end] = '/';
  }
}

namespace {

std::vector<GameObject*> RootsOf(int scene) {
  std::vector<GameObject*> out;
  for (GameObject* go : detail::AllObjectsOfType<GameObject>()) {
    // isDestroyed() has to come first, because transform() starts with ThrowIfDestroyed().
    if (!go->isDestroyed() && !go->transform().parentUnchecked() && go->sceneIndex() == scene) out.push_back(go);
  }
  return out;
}

// Roots of the active scene come before those of the persistent one, so a search prefers a match
// in the active scene. The test keeps the roots from being listed twice when the persistent scene
// is itself the active one.
std::vector<GameObject*> SearchRoots() {
  std::vector<GameObject*> roots = RootsOf(TheWorld().activeScene);
  if (TheWorld().activeScene != detail::kPersistentScene)
    for (GameObject* g : RootsOf(detail::kPersistentScene)) roots.push_back(g);
  return roots;
}

// Pre-order over the active part of a hierarchy until f returns true; no recursion, as hierarchies may be deep.
template <class F>
bool VisitActive(GameObject& go, F& f) {
  std::vector<GameObject*> stack{&go};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    // Dropping an inactive object here also drops everything below it, as its children are never
    // pushed.
    if (!g->activeInHierarchy()) continue;
    if (f(*g)) return true;
    const auto& kids = g->transform().children();
    // Pushed last to first, so that the first child is popped next: for children a and b, b is
    // pushed, then a, and a with its subtree is visited before b.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&detail::OwnerObject(**it));
  }
  return false;
}

}  // namespace

namespace {
// The first object the match accepts: an anchored search looks at the active roots only, the other
// walks every active object from each root.
template <class Match>
bool FindFromRoots(bool anchored, Match&& match) {
  for (GameObject* root : SearchRoots()) {
    if (anchored ? root->activeInHierarchy() && match(*root) : VisitActive(*root, match)) return true;
  }
  return false;
}
}  // namespace

// A leading slash limits the first name to root objects; without it the first name may match at
// any depth. "/A/B" needs a root A, while "A/B" also accepts an A below another object. Inactive
// objects are not found.
Ref<GameObject> GameObject::Find(std::string_view nameOrPath) {
  const bool anchored = !nameOrPath.empty() && nameOrPath.front() == '/';
  std::string_view path = anchored ? nameOrPath.substr(1) : nameOrPath;
  const auto slash = path.find('/');
  Ref<GameObject> found;
  if (slash == std::string_view::npos) {
    FindFromRoots(anchored, [&](GameObject& g) {
      if (g.name() != path) return false;
      found = Ref<GameObject>(&g);
      return true;
    });
    return found;
  }
  const std::string_view first = path.substr(0, slash), rest = path.substr(slash + 1);
  FindFromRoots(anchored, [&](GameObject& g) {
    if (g.name() != first) return false;
    Ref<Transform> t = g.transform().Find(rest);
    // Returning false lets the search go on, so a second object with the same first name still
    // gets its chance when the rest of the path is absent or inactive under this one.
    if (!t || !t->gameObject()->activeInHierarchy()) return false;
    found = t->gameObject();
    return true;
  });
  return found;
}

std::vector<Ref<GameObject>> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<Ref<GameObject>> out;
  if (!detail::IsKnownTag(tag)) {
    Debug::LogError("Tag: " + std::string(tag) + " is not defined.");
    return out;
  }
  auto collect = [&](GameObject& g) {
    if (g.tag() == tag) out.emplace_back(&g);
    // Never true, so VisitActive walks the whole active hierarchy instead of stopping at the first
    // hit.
    return false;
  };
  for (GameObject* root : SearchRoots()) VisitActive(*root, collect);
  return out;
}

// Gathers all matches and takes the first, so it follows the search order of
// FindGameObjectsWithTag and costs a full walk. An unknown tag is logged there and gives an empty
// ref here.
Ref<GameObject> GameObject::FindWithTag(std::string_view tag) {
  auto all = FindGameObjectsWithTag(tag);
  return all.empty() ? Ref<GameObject>() : all.front();
}

}  // namespace engine
