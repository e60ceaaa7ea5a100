#pragma once
// For the spine: construct CoroutineScheduler from a CoroutineScheduler::Hooks (clocks, frame number,
// onError, canRun); ResumeFrame takes the frame number. OwnerKey lives here; Invoke.h includes this.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

// Identifies the component that owns a coroutine or an invoke; the schedulers know nothing else of it.
struct OwnerKey {
  int instanceId = 0;
  friend bool operator==(OwnerKey, OwnerKey) = default;
};

struct WaitForSeconds {
  float seconds = 0.0f;
};
struct WaitForSecondsRealtime {
  float seconds = 0.0f;
};
struct WaitForFixedUpdate {};
struct WaitForEndOfFrame {};
// A null predicate counts as satisfied.
struct WaitUntil {
  std::function<bool()> predicate;
};
struct WaitWhile {
  std::function<bool()> predicate;
};

class CoroutineScheduler;
namespace detail {
struct CoroutineTask;
// Coroutine frames and tasks come from per-size free lists, so a steady game starts coroutines without
// touching the heap once each size has been seen.
void* AllocateCoroutineBlock(std::size_t size);
void FreeCoroutineBlock(void* block, std::size_t size) noexcept;
}

// Weak handle to a started coroutine. Empty when nothing was started; never keeps the coroutine alive.
class CoroutineHandle {
public:
  CoroutineHandle() = default;
  bool running() const;  // false when empty, ended, stopped or the scheduler is gone
  bool empty() const { return !wasSet_; }  // nothing was started
  friend bool operator==(const CoroutineHandle& a, const CoroutineHandle& b) {
    return !a.task_.owner_before(b.task_) && !b.task_.owner_before(a.task_);
  }

private:
  friend class CoroutineScheduler;
  explicit CoroutineHandle(std::weak_ptr<detail::CoroutineTask> task) : task_(std::move(task)), wasSet_(true) {}
  std::weak_ptr<detail::CoroutineTask> task_;
  bool wasSet_ = false;
};

// Return type of a coroutine body. Created suspended; only CoroutineScheduler::Start runs it.
// Inside the body: co_yield nullptr | WaitForSeconds | WaitForSecondsRealtime | WaitForFixedUpdate |
// WaitForEndOfFrame | WaitUntil | WaitWhile | CoroutineHandle (until it ended) | Coroutine (started
// as a child of this one and waited for; stopping this one stops the child).
class Coroutine {
public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    using Wait = std::variant<std::monostate, std::nullptr_t, WaitForSeconds, WaitForSecondsRealtime,
                              WaitForFixedUpdate, WaitForEndOfFrame, WaitUntil, WaitWhile, CoroutineHandle,
                              Handle>;
    Wait pending;
    std::exception_ptr error;
    static void* operator new(std::size_t size) { return detail::AllocateCoroutineBlock(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeCoroutineBlock(frame, size); }

    Coroutine get_return_object() { return Coroutine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    template <class W>
    std::suspend_always yield_value(W wait) {
      static_assert(std::is_constructible_v<Wait, W>, "co_yield of a type that is not a coroutine wait");
      pending = std::move(wait);
      return {};
    }
    std::suspend_always yield_value(Coroutine&& child) {
      pending = child.Release();
      return {};
    }
  };

  Coroutine() = default;
  Coroutine(Coroutine&& other) noexcept : handle_(other.Release()) {}
  Coroutine& operator=(Coroutine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = other.Release();
    }
    return *this;
  }
  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;
  ~Coroutine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  Handle Release() noexcept { return std::exchange(handle_, nullptr); }

private:
  explicit Coroutine(Handle h) : handle_(h) {}
  void Reset() noexcept {
    if (handle_) handle_.destroy();
    handle_ = nullptr;
  }
  Handle handle_;
};

// Runs coroutines for one engine. Phase passes resume only waits registered before the pass began,
// in registration order; a resumed coroutine runs on to its next co_yield inside the pass.
class CoroutineScheduler {
public:
  struct Hooks {
    std::function<double()> scaledTime;      // Time::time() in the caller's context (fixedTime in P3)
    std::function<double()> realTime;        // realtimeSinceStartup
    std::function<std::int64_t()> frame;     // Time::frameCount(); waits record it when yielded
    std::function<void(const std::exception&, OwnerKey, const std::string& name)> onError;  // default: log
    std::function<bool(OwnerKey)> canRun;    // false: skipped by passes (marked for destruction); default true
  };

  explicit CoroutineScheduler(Hooks hooks);
  ~CoroutineScheduler();  // destroys every coroutine frame; handles then report not running
  CoroutineScheduler(const CoroutineScheduler&) = delete;
  CoroutineScheduler& operator=(const CoroutineScheduler&) = delete;

  // Runs the first segment at once. name: the method name when started by name (StopByName finds it),
  // empty for a Coroutine object. An invalid routine starts nothing (empty handle). A first segment that
  // throws is reported and the returned handle is not running.
  CoroutineHandle Start(Coroutine routine, OwnerKey owner, std::string_view name = {});

  // None of these run game code: a coroutine waiting on a stopped one resumes in the next ResumeFrame.
  // Stopping a coroutine that is executing lets its segment run on to its next co_yield, then ends it.
  void StopByName(OwnerKey owner, std::string_view name);  // every running instance started by that name
  void Stop(const CoroutineHandle& handle);                 // handles of another scheduler are ignored
  void StopAll(OwnerKey owner);
  void Clear();                                             // stops everything (engine reset)

  // P6: null, WaitForSeconds (against time), WaitForSecondsRealtime (against realtime), WaitUntil and
  // WaitWhile, each only when yielded in an earlier frame than `frame`; released waiters of stopped ones.
  void ResumeFrame(std::int64_t frame, double time, double realtime);
  void ResumeFixed();       // P3e, once per fixed step
  void ResumeEndOfFrame();  // P15

  bool IsRunning(OwnerKey owner) const;  // any running coroutine of that owner
  int RunningCount() const;

private:
  using TaskPtr = std::shared_ptr<detail::CoroutineTask>;
  enum class Kind : std::uint8_t { Null, Seconds, Realtime, Until, While, Released, Fixed, EndOfFrame };
  struct WaitEntry {
    TaskPtr task;
    std::uint64_t token = 0;
    Kind kind = Kind::Null;
    std::int64_t frame = 0;
    double due = 0.0;
    std::function<bool()> predicate;
  };

  TaskPtr Launch(Coroutine::Handle routine, OwnerKey owner, std::string_view name);
  void Step(const TaskPtr& task);
  bool Park(const TaskPtr& task);  // true when it waits; false when it may continue at once
  void Finish(const TaskPtr& task, bool releaseWaitersNow);
  void StopTask(const TaskPtr& task);
  void Report(const TaskPtr& task, std::exception_ptr error);
  bool Due(const WaitEntry& e, std::int64_t frame, double time, double realtime) const;
  bool Valid(const WaitEntry& e) const;
  void Pass(std::vector<WaitEntry>& list, std::int64_t frame, double time, double realtime);
  void Compact(std::vector<WaitEntry>& list);
  void RemoveFromTasks(const detail::CoroutineTask* task);

  Hooks hooks_;
  std::vector<TaskPtr> tasks_;  // running coroutines in start order
  std::vector<TaskPtr> stopScratch_;  // reused by the stops by owner and name
  std::vector<WaitEntry> frameWaits_, fixedWaits_, endOfFrameWaits_;
  bool inPass_ = false;  // a nested Resume* call is ignored
};

}  // namespace engine
