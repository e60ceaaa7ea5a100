/*
 * Runs a timeline of child tweens and callbacks. Add and AddCallback place items by start time and
 * are refused once the sequence has started; from then on WriteAt turns loop progress into a
 * timeline time, and MoveTo brings the children to their local times and fires the callbacks it
 * crosses. previousTime_ gives MoveTo its direction and the span crossed, and ResetChildren puts
 * it back before time 0 when a new loop begins.
 */
#include "SequenceCore.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine::tween::detail {

// Handles can keep a child alive after its sequence, so the raw parent pointer is cleared. The
// child is also killed, so it does not go on running alone.
SequenceCore::~SequenceCore() {
  for (Item& item : items) {
    if (!item.tween) continue;
    item.tween->parent = nullptr;
    item.tween->killed = true;
  }
}

bool SequenceCore::HasTarget(const Object& o) const {
  if (target.Is(o)) return true;
  for (const Item& item : items)
    if (item.tween && item.tween->HasTarget(o)) return true;
  return false;
}

bool SequenceCore::ChildLinksAlive() const {
  for (const Item& item : items)
    if (item.tween && !item.tween->killed && !item.tween->LinksAlive()) return false;
  return true;
}

// Among equal starts, the new item goes last, or first when atFrontOfTies is set. With starts 0,
// 1, 1 and a new start of 1, it lands at index 3 or at index 1.
void SequenceCore::Insert(Item item, bool atFrontOfTies) {
  auto pos = atFrontOfTies
                 ? std::lower_bound(items.begin(), items.end(), item.start,
                                    [](const Item& a, float s) { return a.start < s; })
                 : std::upper_bound(items.begin(), items.end(), item.start,
                                    [](float s, const Item& a) { return s < a.start; });
  items.insert(pos, std::move(item));
}

// A refused child leaves the sequence unchanged. The null test must stay ahead of the tests that
// read the child. Appending a 3 second child to a 2 second sequence gives start 2, end 5 and a new
// duration of 5.
bool SequenceCore::Add(float start, std::shared_ptr<TweenCore> child, const char* operation) {
  const char* problem = nullptr;
  if (startedUp || killed) problem = "the sequence has already started or ended";
  else if (!child) problem = "the tween is empty";
  else if (child.get() == this) problem = "a sequence cannot contain itself";
  else if (child->killed) problem = "the tween has been killed";
  else if (child->parent) problem = "the tween already belongs to a sequence";
  else if (child->startedUp) problem = "the tween has already started";
  else if (child->delay > 0.0f) problem = "the tween has a delay (its place in a sequence would be ambiguous)";
  else if (child->loops < 0) problem = "the tween loops endlessly";
  if (problem) {
    Debug::LogError(std::string("Sequence.") + operation + ": refused, " + problem);
    return false;
  }
  child->parent = this;
  const bool prepend = std::string_view(operation) == "Prepend";
  // Existing items make room before the child goes in at 0. Prepending 2 seconds to a 3 second
  // sequence moves the items by 2 and makes the duration 5, which the max below keeps.
  if (prepend) ShiftAll(child->FullDuration());
  const float end = start + child->FullDuration();
  Insert(Item{start, std::move(child), {}}, prepend);
  lastStart = start;
  duration = std::max(duration, end);
  return true;
}

// lastStart is left alone, so a later Join still lines up with the last tween added, not with the
// callback.
void SequenceCore::AddCallback(float start, Callback cb) {
  if (startedUp || killed) {
    Debug::LogError("Sequence callback refused: the sequence has already started or ended");
    return;
  }
  Insert(Item{start, nullptr, std::move(cb)}, false);
  duration = std::max(duration, start);
}

void SequenceCore::ShiftAll(float by) {
  for (Item& item : items) item.start += by;
  duration += by;
}

void SequenceCore::MoveTo(float time) {
  const bool forward = time >= previousTime_;
  const float before = previousTime_;
  previousTime_ = time;
  const std::size_t n = items.size();
  // Backward moves visit the items in reverse, so when two children drive the same property the
  // earlier one writes last. A callback can kill the sequence, hence the killed test on each pass.
  for (std::size_t i = 0; i < n && !killed; ++i) {
    Item& item = items[forward ? i : n - 1 - i];
    if (!item.tween) {
      // The bound just left is excluded and the one reached is included, so two moves in the same
      // direction do not fire a callback twice. Going 1 to 2 fires a callback at 2, and going on
      // from 2 to 3 does not.
      const bool passed = forward ? (before < item.start && item.start <= time)
                                  : (time <= item.start && item.start < before);
      if (passed) Fire(item.callback, "SequenceCallback");
      continue;
    }
    TweenCore& child = *item.tween;
    if (child.killed) continue;
    const float local = time - item.start;
    if (local < 0.0f) {
      // A child that never started has written nothing, so it is left alone.
      if (child.startedUp && (child.elapsed != 0.0f || child.complete)) child.GotoElapsed(0.0f);
      continue;
    }
    const float clamped = std::min(local, child.FullDuration());
    // The write is skipped when the child already stands at this time. The last test catches a
    // zero-length child after a reset: its elapsed is already 0, yet it still has to complete.
    if (!child.startedUp || child.elapsed != clamped || (!child.complete && local >= child.FullDuration()))
      child.GotoElapsed(clamped);
  }
}

void SequenceCore::WriteAt(int loop, float u) {
  // Odd yoyo loops mirror u before easing. With linear ease and a duration of 4, loop 1 at u 0.25
  // gives time 3. Incremental plays forward just as Restart does.
  const bool backward = loopType == LoopType::Yoyo && loop % 2 == 1;
  MoveTo(EaseAt(backward ? 1.0f - u : u) * duration);
}

// The ended loop is first played to its end, so children and callbacks near the end are not
// skipped by a large time step. A yoyo loop goes back from there, so its children keep their
// state.
void SequenceCore::OnLoopBoundary(int endedLoop) {
  WriteAt(endedLoop, 1.0f);
  if (loopType != LoopType::Yoyo) ResetChildren();
}

void SequenceCore::ResetChildren() {
  // Reverse order lets the earliest child restore a shared property last. RewindNow also pauses
  // the child, which does not stop MoveTo, because GotoElapsed ignores paused.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->tween || it->tween->killed || !it->tween->startedUp) continue;
    it->tween->RewindNow();
  }
  previousTime_ = -1.0f;
}

}  // namespace engine::tween::detail
