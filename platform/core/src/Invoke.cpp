/*
 * Keeps a list of named calls, each with an owner and a due time, and runs those that are due when
 * RunDue is given the current time. Cancelling only flags an entry; flagged ones are removed at
 * the end of RunDue, or by Clear when no run is in progress. The hooks decide whether an owner may
 * run and receive the exceptions.
 */
#include "engine/Invoke.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "engine/Log.h"

namespace engine {

namespace {

// A call may run up to this much early, to absorb rounding in summed times: due 1.0 runs at
// 0.9999995 but not at 0.9999.
constexpr double kTolerance = 1e-6;

void DefaultError(const std::exception& e, OwnerKey, const std::string& name) {
  Debug::LogException(e, "invoke " + name);
}

}  // namespace

InvokeScheduler::InvokeScheduler(Hooks hooks) : hooks_(std::move(hooks)) {
  if (!hooks_.onError) hooks_.onError = DefaultError;
  if (!hooks_.canRun) hooks_.canRun = [](OwnerKey) { return true; };
}

void InvokeScheduler::Add(OwnerKey owner, std::string name, std::function<void()> fn, double due) {
  Push(owner, std::move(name), std::move(fn), due, 0.0);
}

bool InvokeScheduler::AddRepeating(OwnerKey owner, std::string name, std::function<void()> fn, double due,
                                   double rate) {
  // Rate 0 marks a one-time entry, so it can't be accepted here. Written as a negation, the test
  // also turns away NaN.
  if (!(rate > 0.0)) return false;
  Push(owner, std::move(name), std::move(fn), due, rate);
  return true;
}

void InvokeScheduler::Push(OwnerKey owner, std::string name, std::function<void()> fn, double due, double rate) {
  auto e = std::make_unique<Entry>();
  e->owner = owner;
  e->name = std::move(name);
  e->fn = std::move(fn);
  e->due = due;
  e->rate = rate;
  entries_.push_back(std::move(e));
}

void InvokeScheduler::Cancel(OwnerKey owner) {
  for (auto& e : entries_) {
    if (e->owner == owner) e->cancelled = true;
  }
}

void InvokeScheduler::Cancel(OwnerKey owner, std::string_view name) {
  for (auto& e : entries_) {
    if (e->owner == owner && e->name == name) e->cancelled = true;
  }
}

void InvokeScheduler::Clear() {
  for (auto& e : entries_) e->cancelled = true;
  // During a run RunDue still holds a reference into the list, so the entries are only flagged and
  // it removes them itself.
  if (!running_) entries_.clear();
}

bool InvokeScheduler::IsInvoking(OwnerKey owner) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [owner](const auto& e) { return !e->cancelled && e->owner == owner; });
}

bool InvokeScheduler::IsInvoking(OwnerKey owner, std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(), [owner, name](const auto& e) {
    return !e->cancelled && e->owner == owner && e->name == name;
  });
}

void InvokeScheduler::RunDue(double time) {
  // A call that itself invokes RunDue must not start a second pass over the same list.
  if (running_) return;
  running_ = true;
  const std::size_t n = entries_.size();  // invokes added by a call wait for the next frame
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];  // stable: entries are only removed below, after every call
    // An entry whose owner can't run now is not dropped; it stays and is tried again in the next
    // pass.
    if (e.cancelled || !hooks_.canRun(e.owner) || time < e.due - kTolerance) continue;
    if (e.rate > 0.0) {
      // Counted from the due time, not from the current time, so delays don't add up. With due
      // 1.0, rate 0.5 and time 2.2 it runs once and is next due at 1.5, so it catches up one call
      // per pass.
      e.due += e.rate;
    } else {
      // Flagged before the call, so that inside its own function IsInvoking no longer counts this
      // entry.
      e.cancelled = true;
    }
    Call(e);
  }
  std::erase_if(entries_, [](const auto& e) { return e->cancelled; });
  running_ = false;
}

// Exceptions from fn end here, so one failing call neither stops the remaining ones nor cancels a
// repeating entry.
void InvokeScheduler::Call(Entry& e) {
  try {
    if (e.fn) e.fn();
  } catch (const std::exception& ex) {
    hooks_.onError(ex, e.owner, e.name);
  } catch (...) {
    hooks_.onError(std::runtime_error("unknown exception"), e.owner, e.name);
  }
}

}  // namespace engine
