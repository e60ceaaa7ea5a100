// Lifecycle and activation: Awake, OnEnable and OnDisable as components, objects and their parents change state.
#include <vector>

#include "World.h"
#include "engine/Engine.h"
#include "engine/Invoke.h"
#include "engine/MonoBehaviour.h"
#include "engine/Transform.h"

namespace engine {

namespace detail {

// Types without an entry get 0, so negative orders run before them and positive ones after.
int ExecutionOrderOf(const std::string& typeName) {
  const World& w = TheWorld();
  auto it = w.executionOrder.find(typeName);
  return it == w.executionOrder.end() ? 0 : it->second;
}

namespace {

MonoBehaviour* AsMono(Component& c) { return dynamic_cast<MonoBehaviour*>(&c); }

bool Has(const Component& c, Message m) { return (c.messageMask() & Bit(m)) != 0; }

template <class F>
void Call(Component& c, Message m, std::string_view method, F&& f) {
  if (!Has(c, m)) return;
  if (MonoBehaviour* mb = AsMono(c)) Boundary(c, method, [&] { f(*mb); });
}

// A component that is not a Behaviour has no enabled flag and counts as enabled.
bool WantsEnabled(Component& c) {
  auto* b = dynamic_cast<Behaviour*>(&c);
  GameObject* go = c.ownerUnchecked();
  return !c.isDestroyed() && go && go->activeInHierarchy() && (!b || b->enabled());
}

bool ComputeActive(GameObject& go) {
  Transform* p = go.transform().parentUnchecked();
  const bool parentActive = p ? OwnerObject(*p).activeInHierarchy() : true;
  return go.activeSelf() && parentActive;
}

// The objects under go whose active-in-hierarchy becomes parentActive && activeSelf, in pre-order; a subtree whose
// root keeps its state is left alone. No recursion: hierarchies may be deep.
void SetChildrenActive(GameObject& go, bool parentActive, std::vector<GameObject*>& changed) {
  std::vector<std::pair<GameObject*, bool>> stack;
  const auto pushChildren = [&stack](GameObject& g, bool active) {
    const auto& kids = g.transform().children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.emplace_back(&OwnerObject(**it), active);
  };
  pushChildren(go, parentActive);
  while (!stack.empty()) {
    auto [g, active] = stack.back();
    stack.pop_back();
    // Here active is the parent's new state, so an object whose own flag is off stays inactive
    // under an activated parent, and its subtree is not entered.
    const bool target = active && g->activeSelf();
    if (GameObjectAccess::activeInHierarchy(*g) == target) continue;
    GameObjectAccess::activeInHierarchy(*g) = target;
    changed.push_back(g);
    pushChildren(*g, target);
  }
}

}  // namespace

// The flag is set before OnEnable runs, so a nested call returns at once and the message is sent
// only once. The engine's part comes first here and last in DisableComponent, so both callbacks
// run between EngineEnable and EngineDisable.
void EnableComponent(Component& c) {
  if (ComponentAccess::engineEnabled(c) || c.isDestroyed()) return;
  ComponentAccess::engineEnabled(c) = true;
  ComponentAccess::EngineEnable(c);
  Call(c, Message::OnEnable, "OnEnable", [](MonoBehaviour& m) { m.OnEnable(); });
}

void DisableComponent(Component& c) {
  if (!ComponentAccess::engineEnabled(c)) return;
  ComponentAccess::engineEnabled(c) = false;
  Call(c, Message::OnDisable, "OnDisable", [](MonoBehaviour& m) { m.OnDisable(); });
  ComponentAccess::EngineDisable(c);
}

void SendOnDestroy(Component& c) { Call(c, Message::OnDestroy, "OnDestroy", [](MonoBehaviour& m) { m.OnDestroy(); }); }

// Awake runs once per component, even for a disabled Behaviour, as the enabled flag is looked at
// only afterwards.
void AwakeAndEnable(Component& c) {
  GameObject* go = c.ownerUnchecked();
  if (c.isDestroyed() || !go || !go->activeInHierarchy()) return;
  if (!ComponentAccess::awoken(c)) {
    ComponentAccess::awoken(c) = true;
    Call(c, Message::Awake, "Awake", [](MonoBehaviour& m) { m.Awake(); });
  }
  // Asked after Awake, which may have disabled or destroyed the component or deactivated its
  // object.
  if (WantsEnabled(c)) EnableComponent(c);
}

// Coroutines are always stopped, pending invokes only on request; without an engine there is
// nothing to stop.
void StopOwnerSchedules(Component& c, bool cancelInvokes) {
  Engine* e = Engine::CurrentOrNull();
  auto* mb = dynamic_cast<MonoBehaviour*>(&c);
  if (!e || !mb) return;
  e->coroutines().StopAll(mb->ownerKey());
  if (cancelInvokes) e->invokes().Cancel(mb->ownerKey());
}

// Works in two steps: first all flags in the subtree are updated, then the messages go out, so a
// callback sees the whole hierarchy in its new state. Nothing happens if the result is unchanged,
// as when a child is switched on under an inactive parent.
void RefreshActivation(GameObject& go) {
  const bool target = ComputeActive(go);
  if (GameObjectAccess::activeInHierarchy(go) == target) return;
  std::vector<GameObject*> changed;
  GameObjectAccess::activeInHierarchy(go) = target;
  changed.push_back(&go);
  SetChildrenActive(go, target, changed);
  for (GameObject* g : changed) {
    // A copy, since callbacks may add or remove components during the loop.
    std::vector<Component*> comps = GameObjectAccess::components(*g);
    for (Component* c : comps) {
      if (c->isDestroyed()) continue;
      if (target) {
        // Tested again for each component, because an earlier callback may have switched the
        // object back.
        if (g->activeInHierarchy()) AwakeAndEnable(*c);
      } else if (!g->activeInHierarchy()) {
        DisableComponent(*c);
        // Passing false keeps pending invokes alive while the object is inactive.
        StopOwnerSchedules(*c, false);
      }
    }
  }
}

}  // namespace detail

void GameObject::SetActive(bool value) {
  ThrowIfDestroyed();
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  detail::RefreshActivation(*this);
}

void Behaviour::set_enabled(bool value) {
  ThrowIfDestroyed();
  if (enabled_ == value) return;
  enabled_ = value;
  GameObject* go = ownerUnchecked();
  // On an inactive object only the flag is stored; AwakeAndEnable reads it when the object is
  // activated.
  if (!go || !go->activeInHierarchy()) return;
  if (value) {
    // Covers a component that has not been awoken yet; one that has goes straight to enabling.
    detail::AwakeAndEnable(*this);
  } else {
    detail::DisableComponent(*this);
  }
}

bool Behaviour::isActiveAndEnabled() const {
  GameObject* go = ownerUnchecked();
  return !isDestroyed() && enabled_ && go && go->activeInHierarchy();
}

}  // namespace engine
