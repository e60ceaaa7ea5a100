/*
 * Delivers method calls by name to components, and starts the coroutines and timed calls a
 * MonoBehaviour asks for. A name is looked up through the component's TypeInfo, the method is
 * called, and a coroutine it hands back is started under that component's owner key. The stop and
 * cancel calls use the same key to find the work again. Timed calls resolve their method when
 * scheduled, then wait in the engine's invoke list as closures.
 */
#include <optional>

#include "World.h"
#include "engine/Engine.h"
#include "engine/Invoke.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace engine {

namespace {

const MethodInfo* MethodOf(const Component& c, std::string_view name) {
  const TypeInfo* t = c.typeInfo();
  return t ? t->FindMethod(name) : nullptr;
}

// Calls `name` on every registered receiver of go; returns how many received it.
int SendTo(GameObject& go, std::string_view name, const Variant& arg) {
  int receivers = 0;
  // Iterates over a copy, because a receiver may add or remove components on this object while the
  // loop runs.
  std::vector<Component*> comps = go.components();
  for (Component* c : comps) {
    // FinishDestroy sets the marked flag too, so this also skips components that an earlier
    // receiver destroyed.
    if (c->isMarkedForDestroy()) continue;
    const MethodInfo* m = MethodOf(*c, name);
    if (!m) continue;
    // Counted before the call, so a receiver counts however its call ends.
    ++receivers;
    std::optional<Coroutine> routine;
    detail::Boundary(*c, name, [&] { m->call(*c, arg, Variant{}, routine); });
    if (routine) {
      // A coroutine needs a MonoBehaviour's owner key, so one returned by another kind of
      // component is dropped unstarted.
      if (auto* mb = dynamic_cast<MonoBehaviour*>(c))
        Engine::Current().coroutines().Start(std::move(*routine), mb->ownerKey(), name);
    }
  }
  return receivers;
}

void NoReceiver(const GameObject& go, std::string_view name, SendMessageOptions options) {
  if (options == SendMessageOptions::RequireReceiver)
    Debug::LogError(fmt::format("SendMessage {} has no receiver!", name), go.path());
}

int Broadcast(GameObject& go, std::string_view name, const Variant& arg) {
  // An inactive object ends the walk for its whole branch, since nothing below it can be active
  // either.
  if (!go.activeInHierarchy()) return 0;
  int n = SendTo(go, name, arg);
  // Copied because a receiver may reparent or destroy children during the walk.
  std::vector<Transform*> children = go.transform().children();
  for (Transform* c : children)
    if (!c->isDestroyed()) n += Broadcast(detail::OwnerObject(*c), name, arg);
  return n;
}

}  // namespace

void GameObject::SendMessage(std::string_view method, const Variant& arg, SendMessageOptions options) {
  ThrowIfDestroyed();
  // An inactive target returns before receivers are counted, so even RequireReceiver logs nothing
  // here.
  if (!activeInHierarchy()) return;
  if (SendTo(*this, method, arg) == 0) NoReceiver(*this, method, options);
}

void GameObject::SendMessageUpwards(std::string_view method, const Variant& arg, SendMessageOptions options) {
  ThrowIfDestroyed();
  if (!activeInHierarchy()) return;
  int n = 0;
  // The parent is read after this object's receivers have run, so a receiver that reparents it
  // changes the rest of the route.
  for (GameObject* g = this; g; g = const_cast<GameObject*>(g->ParentObject()))
    if (!g->isDestroyed()) n += SendTo(*g, method, arg);
  if (n == 0) NoReceiver(*this, method, options);
}

void GameObject::BroadcastMessage(std::string_view method, const Variant& arg, SendMessageOptions options) {
  ThrowIfDestroyed();
  if (!activeInHierarchy()) return;
  if (Broadcast(*this, method, arg) == 0) NoReceiver(*this, method, options);
}

// ---- coroutines and invokes

CoroutineHandle MonoBehaviour::StartCoroutine(Coroutine routine) {
  // gameObject() throws on a destroyed component, so no separate ThrowIfDestroyed is needed.
  GameObject& go = *gameObject();
  if (!go.activeInHierarchy()) {
    Debug::LogError(fmt::format("Coroutine couldn't be started because the game object '{}' is inactive!", go.name()),
                    go.path());
    return {};
  }
  return Engine::Current().coroutines().Start(std::move(routine), ownerKey());
}

CoroutineHandle MonoBehaviour::StartCoroutine(std::string_view methodName, const Variant& arg, const Variant& arg2) {
  GameObject& go = *gameObject();
  if (!go.activeInHierarchy()) {
    Debug::LogError(fmt::format("Coroutine '{}' couldn't be started because the game object '{}' is inactive!",
                                methodName, go.name()),
                    go.path());
    return {};
  }
  const MethodInfo* m = MethodOf(*this, methodName);
  if (!m || !m->coroutine) {
    Debug::LogError(fmt::format("Coroutine '{}' couldn't be started: {} has no coroutine method of that name",
                                methodName, typeName()),
                    go.path());
    return {};
  }
  std::optional<Coroutine> routine;
  if (!m->call(*this, arg, arg2, routine) || !routine) return {};
  // The name goes along so that StopCoroutine(methodName) can find this routine through
  // StopByName.
  return Engine::Current().coroutines().Start(std::move(*routine), ownerKey(), methodName);
}

void MonoBehaviour::StopCoroutine(std::string_view methodName) {
  ThrowIfDestroyed();
  Engine::Current().coroutines().StopByName(ownerKey(), methodName);
}
void MonoBehaviour::StopCoroutine(const CoroutineHandle& handle) {
  ThrowIfDestroyed();
  Engine::Current().coroutines().Stop(handle);
}
void MonoBehaviour::StopAllCoroutines() {
  ThrowIfDestroyed();
  Engine::Current().coroutines().StopAll(ownerKey());
}

namespace {
// Builds the closure that runs when a timed call falls due. It holds a Ref, not a raw pointer, so
// a component destroyed in the meantime reads as null and the call is skipped. The MethodInfo is
// held by plain pointer and must outlive the scheduled entry.
std::function<void()> InvokeCall(MonoBehaviour& self, const MethodInfo& m) {
  Ref<MonoBehaviour> target(&self);
  const MethodInfo* method = &m;
  return [target, method] {
    MonoBehaviour* t = target.get();
    if (!t) return;
    std::optional<Coroutine> routine;
    method->call(*t, Variant{}, Variant{}, routine);
    if (routine) Engine::Current().coroutines().Start(std::move(*routine), t->ownerKey(), method->name);
  };
}

const MethodInfo* InvokeMethod(MonoBehaviour& self, std::string_view name) {
  const MethodInfo* m = MethodOf(self, name);
  // A timed call carries no argument, so a method that takes parameters is rejected when it is
  // scheduled.
  if (!m || m->parameterCount != 0) {
    Debug::LogError(fmt::format("Trying to Invoke method: {}.{} couldn't be called.", self.typeName(), name),
                    self.ownerUnchecked() ? self.ownerUnchecked()->path() : std::string());
    return nullptr;
  }
  return m;
}
}  // namespace

void MonoBehaviour::Invoke(std::string_view methodName, float time) {
  ThrowIfDestroyed();
  const MethodInfo* m = InvokeMethod(*this, methodName);
  if (!m) return;
  // Stores an absolute due time: at time 10.0 a delay of 2.5 gives 12.5. The sum is made in double
  // to keep precision as the clock grows.
  Engine::Current().invokes().Add(ownerKey(), std::string(methodName), InvokeCall(*this, *m),
                                  Time::timeAsDouble() + static_cast<double>(time));
}

void MonoBehaviour::InvokeRepeating(std::string_view methodName, float time, float repeatRate) {
  ThrowIfDestroyed();
  const MethodInfo* m = InvokeMethod(*this, methodName);
  if (!m) return;
  // AddRepeating reports a refused rate by returning false, and nothing is logged on success.
  if (!Engine::Current().invokes().AddRepeating(ownerKey(), std::string(methodName), InvokeCall(*this, *m),
                                                Time::timeAsDouble() + static_cast<double>(time),
                                                static_cast<double>(repeatRate)))
    Debug::LogError(fmt::format("InvokeRepeating of {}: the repeat rate must be above 0, not {}", methodName, repeatRate),
                    ownerUnchecked() ? ownerUnchecked()->path() : std::string());
}

// Cancelling and querying go by owner key, so they concern this component's entries and leave
// those of its siblings alone.
void MonoBehaviour::CancelInvoke() { Engine::Current().invokes().Cancel(ownerKey()); }
void MonoBehaviour::CancelInvoke(std::string_view methodName) { Engine::Current().invokes().Cancel(ownerKey(), methodName); }
bool MonoBehaviour::IsInvoking() const { return Engine::Current().invokes().IsInvoking(ownerKey()); }
bool MonoBehaviour::IsInvoking(std::string_view methodName) const {
  return Engine::Current().invokes().IsInvoking(ownerKey(), methodName);
}

}  // namespace engine
