#pragma once
// For the spine: install detail::SetAliveHook (true while the Object at that address is not destroyed;
// it receives dynamic_cast<const void*>(owner), the most-derived address) and detail::SetListenerErrorHook
// (logs at the boundary). Defaults: always alive; Debug::LogError. Instantiate keeps persistent calls:
// call RemapPersistentCalls with the old->new instance id map, which rebinds the calls that have `rebind`.
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = std::uint64_t;  // 0 is never issued

namespace detail {
using AliveFn = bool (*)(const void* object);
void SetAliveHook(AliveFn fn);  // nullptr restores the default
bool IsAlive(const void* object);

using ListenerErrorFn = void (*)(const std::exception* error, std::string_view where);  // error null: not std
void SetListenerErrorHook(ListenerErrorFn fn);  // nullptr restores the default
void ReportListenerException(const std::exception* error, std::string_view where);

ListenerId NextListenerId();

template <class C>
const void* MostDerived(const C* p) {
  if constexpr (std::is_polymorphic_v<C>) {
    return dynamic_cast<const void*>(p);
  } else {
    return p;
  }
}
}  // namespace detail

// A call bound from data. targetInstanceId is opaque to the event (the loader's target object);
// rebind, when set, makes the same call aimed at another target (used when Instantiate remaps).
template <class... Args>
struct PersistentCall {
  std::string description;            // "Type.Method", names the boundary in logs
  int targetInstanceId = 0;
  std::function<bool()> alive;        // null: always alive; false: skipped silently
  std::function<void(Args...)> call;
  std::function<PersistentCall(int newTargetInstanceId)> rebind;
};

template <class... Args>
class UnityEvent {
public:
  UnityEvent() = default;
  // Copies keep the persistent calls and drop the runtime listeners.
  UnityEvent(const UnityEvent& other) : persistent_(other.persistent_) {}
  UnityEvent& operator=(const UnityEvent& other) {
    if (this != &other) {
      persistent_ = other.persistent_;
      runtime_.reset();
    }
    return *this;
  }
  UnityEvent(UnityEvent&&) noexcept = default;
  UnityEvent& operator=(UnityEvent&&) noexcept = default;

  ListenerId AddListener(std::function<void(Args...)> fn) {
    if (!fn) return 0;
    return Append(nullptr, {}, std::move(fn));
  }

  // Skipped once owner is destroyed. A null owner is refused (returns 0).
  template <class C, class B>
    requires std::is_base_of_v<B, C>
  ListenerId AddListener(C* owner, void (B::*method)(Args...)) {
    if (owner == nullptr || method == nullptr) return 0;
    return Append(detail::MostDerived(owner), KeyOf(method),
                  [owner, method](Args... args) { (owner->*method)(std::forward<Args>(args)...); });
  }

  void RemoveListener(ListenerId id) {
    RemoveWhere([id](const Listener& l) { return l.id == id; });
  }
  template <class C, class B>
    requires std::is_base_of_v<B, C>
  void RemoveListener(C* owner, void (B::*method)(Args...)) {
    if (owner == nullptr) return;
    const void* o = detail::MostDerived(owner);
    const MethodKey key = KeyOf(method);
    RemoveWhere([o, &key](const Listener& l) { return l.owner == o && l.method == key; });
  }
  void RemoveAllListeners() {
    RemoveWhere([](const Listener&) { return true; });
  }

  // Persistent calls in data order, then runtime listeners in add order, over the lists as they were
  // when Invoke began. Each call is a boundary: an exception is reported and the next call still runs.
  // The event may be destroyed by a listener: after each call only the snapshot is touched.
  void Invoke(Args... args) {
    const std::shared_ptr<const std::vector<PersistentCall<Args...>>> calls = persistent_;
    const std::shared_ptr<const std::vector<std::shared_ptr<Listener>>> listeners = runtime_;
    if (calls) {
      for (const PersistentCall<Args...>& c : *calls) {
        if (!c.call || (c.alive && !c.alive())) continue;
        Guarded(c.call, c.description, args...);
      }
    }
    if (listeners) {
      for (const std::shared_ptr<Listener>& l : *listeners) {
        if (l->removed || (l->owner != nullptr && !detail::IsAlive(l->owner))) continue;
        Guarded(l->fn, "UnityEvent listener", args...);
      }
    }
  }

  int GetPersistentEventCount() const { return persistent_ ? static_cast<int>(persistent_->size()) : 0; }
  // Null when index is out of range.
  const PersistentCall<Args...>* GetPersistentCall(int index) const {
    if (!persistent_ || index < 0 || index >= GetPersistentEventCount()) return nullptr;
    return &(*persistent_)[static_cast<std::size_t>(index)];
  }
  int GetRuntimeListenerCount() const { return runtime_ ? static_cast<int>(runtime_->size()) : 0; }

  void AddPersistentCall(PersistentCall<Args...> call) {
    auto next = persistent_ ? std::make_shared<std::vector<PersistentCall<Args...>>>(*persistent_)
                            : std::make_shared<std::vector<PersistentCall<Args...>>>();
    next->push_back(std::move(call));
    persistent_ = std::move(next);
  }
  void ClearPersistentCalls() { persistent_.reset(); }

  // remap(old target id) -> new target id; calls whose id changes and that have rebind are rebound.
  void RemapPersistentCalls(const std::function<int(int)>& remap) {
    if (!persistent_) return;
    auto next = std::make_shared<std::vector<PersistentCall<Args...>>>(*persistent_);
    for (PersistentCall<Args...>& c : *next) {
      const int id = remap(c.targetInstanceId);
      if (id != c.targetInstanceId && c.rebind) c = c.rebind(id);
    }
    persistent_ = std::move(next);
  }

private:
  using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;
  struct Listener {
    ListenerId id = 0;
    const void* owner = nullptr;
    MethodKey method{};
    std::function<void(Args...)> fn;
    bool removed = false;
  };
  using ListenerList = std::vector<std::shared_ptr<Listener>>;

  template <class M>
  static MethodKey KeyOf(M method) {
    static_assert(sizeof(M) <= sizeof(MethodKey));
    MethodKey key{};
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
  }

  ListenerId Append(const void* owner, MethodKey method, std::function<void(Args...)> fn) {
    auto next = runtime_ ? std::make_shared<ListenerList>(*runtime_) : std::make_shared<ListenerList>();
    auto l = std::make_shared<Listener>();
    l->id = detail::NextListenerId();
    l->owner = owner;
    l->method = method;
    l->fn = std::move(fn);
    next->push_back(l);
    runtime_ = std::move(next);
    return l->id;
  }

  template <class Pred>
  void RemoveWhere(Pred pred) {
    if (!runtime_) return;
    auto next = std::make_shared<ListenerList>();
    for (const std::shared_ptr<Listener>& l : *runtime_) {
      if (pred(*l)) {
        l->removed = true;
      } else {
        next->push_back(l);
      }
    }
    if (next->size() == runtime_->size()) return;
    runtime_ = next->empty() ? nullptr : std::move(next);
  }

  static void Guarded(const std::function<void(Args...)>& fn, std::string_view where, const Args&... args) {
    try {
      fn(args...);
    } catch (const std::exception& e) {
      detail::ReportListenerException(&e, where);
    } catch (...) {
      detail::ReportListenerException(nullptr, where);
    }
  }

  std::shared_ptr<const std::vector<PersistentCall<Args...>>> persistent_;  // immutable once shared
  std::shared_ptr<const ListenerList> runtime_;                             // replaced on every change
};

}  // namespace engine
