/*
 * Runs C++ coroutines as cooperative tasks. Start runs a routine up to its first wait; Park files
 * that wait in the frame, fixed or end-of-frame list, or as a waiter on another task. The Resume
 * calls pass over the lists and Step the tasks that are due, and Finish releases whoever waits for
 * the ended task. Each entry carries the task's token from when it was made, so entries left over
 * from an earlier wait are ignored.
 */
#include "engine/Coroutine.h"

#include <algorithm>
#include <new>
#include <set>
#include <stdexcept>
#include <utility>

#include "engine/Log.h"

namespace engine {

namespace detail {

namespace {

// Blocks up to kLargest bytes in classes of kGrain; a freed block holds the link to the next free one.
constexpr std::size_t kGrain = 64, kLargest = 4096;
struct FreeBlock {
  FreeBlock* next;
};
// Indexed by SizeClass. Each thread has its own lists, so no lock is needed; a block joins the
// list of the thread that frees it.
thread_local FreeBlock* tFree[kLargest / kGrain + 1] = {};

// Rounds up: 1 and 64 bytes give class 1, 65 gives 2, 4096 gives 64.
std::size_t SizeClass(std::size_t size) { return (size + kGrain - 1) / kGrain; }

// Method names of coroutines started by name, each kept once: a task refers to its name.
const std::string& InternName(std::string_view name) {
  static const std::string kNone;
  if (name.empty()) return kNone;
  // Set elements do not move, so the pointers that tasks keep stay valid as names are added.
  static std::set<std::string, std::less<>> names;
  auto it = names.find(name);
  if (it == names.end()) it = names.emplace(name).first;
  return *it;
}

}  // namespace

void* AllocateCoroutineBlock(std::size_t size) {
  if (size > kLargest) return ::operator new(size);
  const std::size_t c = SizeClass(size);
  if (FreeBlock* b = tFree[c]) {
    tFree[c] = b->next;
    return b;
  }
  // Allocates the full class size so that any request of the class can reuse the block: 70 bytes
  // is class 2 and takes 128.
  return ::operator new(c * kGrain);
}

// The size must be the one passed at allocation, since it decides between the pool and operator
// delete and picks the list.
void FreeCoroutineBlock(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size > kLargest) {
    ::operator delete(block);
    return;
  }
  const std::size_t c = SizeClass(size);
  tFree[c] = new (block) FreeBlock{tFree[c]};
}

// Has no state, so any instance may free what another allocated. With allocate_shared, a task and
// its reference counts share one pooled block.
template <class T>
struct BlockAllocator {
  using value_type = T;
  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateCoroutineBlock(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { FreeCoroutineBlock(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const BlockAllocator<U>&) const noexcept { return true; }
};

// One started routine and its place in the scheduler. tasks_ holds it until Finish; wait entries
// and waiter lists may keep the object longer, but with finished set.
struct CoroutineTask {
  const CoroutineScheduler* scheduler = nullptr;
  Coroutine::Handle frame;
  OwnerKey owner;
  const std::string* name = nullptr;  // interned; empty for a Coroutine object
  bool executing = false;
  bool finished = false;
  std::uint64_t token = 0;  // bumped at each resumption: older wait entries become stale
  // Weak because the child already holds its parent strongly in waiters; a strong link back would
  // form a cycle.
  std::weak_ptr<CoroutineTask> child;
  using Waiter = std::pair<std::shared_ptr<CoroutineTask>, std::uint64_t>;
  std::vector<Waiter, BlockAllocator<Waiter>> waiters;

  ~CoroutineTask() {
    // Destroying a coroutine frame that is not suspended is undefined behaviour, hence the check.
    if (frame && !executing) frame.destroy();
  }
};

}  // namespace detail

namespace {

constexpr double kTolerance = 1e-6;

void DefaultError(const std::exception& e, OwnerKey, const std::string& name) {
  Debug::LogException(e, name.empty() ? std::string("coroutine") : "coroutine " + name);
}

}  // namespace

bool CoroutineHandle::running() const {
  const auto task = task_.lock();
  return task && !task->finished;
}

// Hooks left empty get defaults, so the rest of the scheduler calls them without testing.
CoroutineScheduler::CoroutineScheduler(Hooks hooks) : hooks_(std::move(hooks)) {
  if (!hooks_.scaledTime) hooks_.scaledTime = [] { return 0.0; };
  if (!hooks_.realTime) hooks_.realTime = [] { return 0.0; };
  if (!hooks_.frame) hooks_.frame = [] { return std::int64_t{0}; };
  if (!hooks_.onError) hooks_.onError = DefaultError;
  if (!hooks_.canRun) hooks_.canRun = [](OwnerKey) { return true; };
  // Room for a level's coroutines from the start, so that the first jump of a run does not grow them.
  constexpr std::size_t kRoom = 64;
  tasks_.reserve(kRoom);
  stopScratch_.reserve(kRoom);
  frameWaits_.reserve(kRoom);
  fixedWaits_.reserve(kRoom);
  endOfFrameWaits_.reserve(kRoom);
}

CoroutineScheduler::~CoroutineScheduler() { Clear(); }

void CoroutineScheduler::Clear() {
  std::vector<TaskPtr> all = std::move(tasks_);
  tasks_.clear();
  // All tasks are marked finished before any frame is destroyed, because destroying a frame runs
  // the destructors of its locals, and those may call back into the scheduler. A frame that is
  // executing is left for Step to destroy.
  for (const TaskPtr& t : all) {
    t->finished = true;
    t->waiters.clear();
  }
  frameWaits_.clear();
  fixedWaits_.clear();
  endOfFrameWaits_.clear();
  for (const TaskPtr& t : all) {
    if (t->frame && !t->executing) std::exchange(t->frame, nullptr).destroy();
  }
}

// The first segment runs before this returns, so the handle may already be finished.
CoroutineHandle CoroutineScheduler::Start(Coroutine routine, OwnerKey owner, std::string_view name) {
  Coroutine::Handle frame = routine.Release();
  if (!frame) return {};
  TaskPtr task = Launch(frame, owner, name);
  Step(task);
  return CoroutineHandle(task);
}

CoroutineScheduler::TaskPtr CoroutineScheduler::Launch(Coroutine::Handle routine, OwnerKey owner,
                                                       std::string_view name) {
  auto task = std::allocate_shared<detail::CoroutineTask>(detail::BlockAllocator<detail::CoroutineTask>());
  task->scheduler = this;
  task->frame = routine;
  task->owner = owner;
  task->name = &detail::InternName(name);
  tasks_.push_back(task);
  return task;
}

// Runs segments until the task ends or Park registers a wait. When Park finds nothing to wait for,
// the next segment follows at once in the same frame.
void CoroutineScheduler::Step(const TaskPtr& taskRef) {
  const TaskPtr task = taskRef;  // the caller's pointer may live in a vector that a segment changes
  for (;;) {
    // A child started inside Park can stop this task and so destroy its frame, so this is checked
    // before resuming.
    if (task->finished) {
      Finish(task, false);
      return;
    }
    // While this is set, Finish and Clear leave the frame alone. A routine that stops itself
    // therefore returns normally, and the promise can still be read below.
    task->executing = true;
    task->frame.resume();
    task->executing = false;
    if (std::exception_ptr error = std::exchange(task->frame.promise().error, nullptr)) {
      Report(task, error);
      // A failed routine still releases its waiters, as one that ended normally does.
      Finish(task, true);
      return;
    }
    if (task->finished || task->frame.done()) {
      Finish(task, true);
      return;
    }
    if (Park(task)) return;
  }
}

// Returns true when a wait was registered, false when the task should go on at once.
bool CoroutineScheduler::Park(const TaskPtr& task) {
  auto pending = std::exchange(task->frame.promise().pending, std::monostate{});
  WaitEntry entry;
  entry.token = task->token;
  entry.frame = hooks_.frame();
  std::vector<WaitEntry>* list = &frameWaits_;

  if (auto* s = std::get_if<WaitForSeconds>(&pending)) {
    entry.kind = Kind::Seconds;
    entry.due = hooks_.scaledTime() + static_cast<double>(s->seconds);
    // Zero, negative and NaN durations become a plain wait for a later frame. Otherwise 0.5
    // seconds begun at time 2.0 is due at 2.5.
    if (!(s->seconds > 0.0f)) entry.kind = Kind::Null;
  } else if (auto* r = std::get_if<WaitForSecondsRealtime>(&pending)) {
    entry.kind = Kind::Realtime;
    entry.due = hooks_.realTime() + static_cast<double>(r->seconds);
    if (!(r->seconds > 0.0f)) entry.kind = Kind::Null;
  } else if (std::holds_alternative<WaitForFixedUpdate>(pending)) {
    entry.kind = Kind::Fixed;
    list = &fixedWaits_;
  } else if (std::holds_alternative<WaitForEndOfFrame>(pending)) {
    entry.kind = Kind::EndOfFrame;
    list = &endOfFrameWaits_;
  } else if (auto* u = std::get_if<WaitUntil>(&pending)) {
    entry.kind = Kind::Until;
    entry.predicate = std::move(u->predicate);
  } else if (auto* w = std::get_if<WaitWhile>(&pending)) {
    entry.kind = Kind::While;
    entry.predicate = std::move(w->predicate);
  } else if (auto* h = std::get_if<CoroutineHandle>(&pending)) {
    const TaskPtr target = h->task_.lock();
    // A finished target has nothing left to wait for, and a task waiting for itself would never
    // resume.
    if (!target || target->finished || target->scheduler != this || target == task) return false;
    target->waiters.emplace_back(task, task->token);
    return true;
  } else if (auto* c = std::get_if<Coroutine::Handle>(&pending)) {
    if (!*c) return false;
    // The child takes over the owner, so StopAll finds both. It has no name, so StopByName reaches
    // it only through its parent.
    const TaskPtr child = Launch(*c, task->owner, {});
    task->child = child;
    Step(child);
    // A child that ended in its first segment costs the parent no frame. The child may also have
    // stopped the parent, which Step then notices.
    if (task->finished || child->finished) return false;
    // Added only after the child's first Step, so the child cannot resume the parent while the
    // parent is still in Park.
    child->waiters.emplace_back(task, task->token);
    return true;
  } else {
    entry.kind = Kind::Null;
  }
  entry.task = task;
  list->push_back(std::move(entry));
  return true;
}

// May run twice for one task: a routine that stops itself is marked and unlisted during its
// segment, and the second call from Step destroys the frame.
void CoroutineScheduler::Finish(const TaskPtr& task, bool releaseWaitersNow) {
  if (!task->finished) {
    task->finished = true;
    RemoveFromTasks(task.get());
  }
  if (!task->executing && task->frame) std::exchange(task->frame, nullptr).destroy();

  auto waiters = std::move(task->waiters);
  task->waiters.clear();
  for (auto& [waiter, token] : waiters) {
    if (waiter->finished || waiter->token != token) continue;
    // A task that ended by itself resumes its waiters immediately. If it was stopped, or the
    // waiter's owner cannot run, the waiter goes to the frame list and is resumed by a later pass.
    if (releaseWaitersNow && hooks_.canRun(waiter->owner)) {
      ++waiter->token;
      Step(waiter);
    } else {
      WaitEntry entry;
      entry.task = waiter;
      entry.token = token;
      entry.kind = Kind::Released;
      frameWaits_.push_back(std::move(entry));
    }
  }
}

// Stops a chain from the top: if A awaits B and B awaits C, stopping A ends all three. The parent
// goes first, so the child's Finish finds it finished and does not queue it.
void CoroutineScheduler::StopTask(const TaskPtr& task) {
  if (task->finished) return;
  const TaskPtr child = task->child.lock();
  Finish(task, false);
  if (child) StopTask(child);
}

void CoroutineScheduler::Stop(const CoroutineHandle& handle) {
  const TaskPtr task = handle.task_.lock();
  if (task && task->scheduler == this) StopTask(task);
}

void CoroutineScheduler::StopByName(OwnerKey owner, std::string_view name) {
  // Matches are collected first because StopTask erases from tasks_. The scratch vector is moved
  // out, so a nested stop works on its own, and is put back to keep its capacity.
  std::vector<TaskPtr> matched = std::move(stopScratch_);
  for (const TaskPtr& t : tasks_) {
    // Unnamed tasks are skipped, so an empty name stops nothing.
    if (t->owner == owner && !t->name->empty() && *t->name == name) matched.push_back(t);
  }
  for (const TaskPtr& t : matched) StopTask(t);
  matched.clear();
  stopScratch_ = std::move(matched);
}

void CoroutineScheduler::StopAll(OwnerKey owner) {
  std::vector<TaskPtr> matched = std::move(stopScratch_);
  for (const TaskPtr& t : tasks_) {
    if (t->owner == owner) matched.push_back(t);
  }
  for (const TaskPtr& t : matched) StopTask(t);
  matched.clear();
  stopScratch_ = std::move(matched);
}

void CoroutineScheduler::RemoveFromTasks(const detail::CoroutineTask* task) {
  const auto it = std::find_if(tasks_.begin(), tasks_.end(), [task](const TaskPtr& t) { return t.get() == task; });
  if (it != tasks_.end()) tasks_.erase(it);
}

void CoroutineScheduler::Report(const TaskPtr& task, std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    hooks_.onError(e, task->owner, *task->name);
  } catch (...) {
    // The hook takes a std::exception, so anything else thrown is wrapped.
    hooks_.onError(std::runtime_error("unknown exception"), task->owner, *task->name);
  }
}

bool CoroutineScheduler::Valid(const WaitEntry& e) const {
  return e.task && !e.task->finished && e.task->token == e.token;
}

// Comparing frames keeps a wait from ending in the frame that registered it. The tolerance absorbs
// rounding in summed time: a wait due at 0.5 ends at 0.4999995. Fixed and end-of-frame waits
// ignore the clock, as their passes supply zeros.
bool CoroutineScheduler::Due(const WaitEntry& e, std::int64_t frame, double time, double realtime) const {
  switch (e.kind) {
    case Kind::Null:
    case Kind::Until:
    case Kind::While:
      return frame > e.frame;
    case Kind::Seconds:
      return frame > e.frame && time >= e.due - kTolerance;
    case Kind::Realtime:
      return frame > e.frame && realtime >= e.due - kTolerance;
    case Kind::Released:
    case Kind::Fixed:
    case Kind::EndOfFrame:
      return true;
  }
  return false;
}

void CoroutineScheduler::Pass(std::vector<WaitEntry>& list, std::int64_t frame, double time, double realtime) {
  // One flag covers all three lists, so a pass started from inside another does nothing.
  if (inPass_) return;
  inPass_ = true;
  const std::size_t n = list.size();  // waits registered during this pass belong to a later one
  for (std::size_t i = 0; i < n && i < list.size(); ++i) {  // Clear() may empty it mid-pass
    if (!Valid(list[i])) {
      list[i].task.reset();
      continue;
    }
    // The entry is kept, so a wait whose owner cannot run now is tried again in the next pass.
    if (!hooks_.canRun(list[i].task->owner) || !Due(list[i], frame, time, realtime)) continue;
    const Kind kind = list[i].kind;
    if (kind == Kind::Until || kind == Kind::While) {
      // Moved out: the predicate may start coroutines, which grows the list under it.
      std::function<bool()> predicate = std::move(list[i].predicate);
      const TaskPtr task = list[i].task;
      bool ready = true;
      try {
        // Until is ready when the predicate gives true, While when it gives false. A missing
        // predicate is ready at once.
        if (predicate) ready = (kind == Kind::Until) == predicate();
      } catch (...) {
        Report(task, std::current_exception());
        list[i].task.reset();
        StopTask(task);
        continue;
      }
      if (!ready) {
        list[i].predicate = std::move(predicate);
        continue;
      }
    }
    // Moved out because Step may grow the list and relocate its entries. The emptied entry is no
    // longer valid, so Compact drops it.
    TaskPtr task = std::move(list[i].task);
    ++task->token;
    Step(task);
  }
  Compact(list);
  inPass_ = false;
}

void CoroutineScheduler::Compact(std::vector<WaitEntry>& list) {
  std::erase_if(list, [this](const WaitEntry& e) { return !Valid(e); });
}

void CoroutineScheduler::ResumeFrame(std::int64_t frame, double time, double realtime) {
  Pass(frameWaits_, frame, time, realtime);
}

void CoroutineScheduler::ResumeFixed() { Pass(fixedWaits_, 0, 0.0, 0.0); }

void CoroutineScheduler::ResumeEndOfFrame() { Pass(endOfFrameWaits_, 0, 0.0, 0.0); }

bool CoroutineScheduler::IsRunning(OwnerKey owner) const {
  return std::any_of(tasks_.begin(), tasks_.end(), [owner](const TaskPtr& t) { return t->owner == owner; });
}

int CoroutineScheduler::RunningCount() const { return static_cast<int>(tasks_.size()); }

}  // namespace engine
