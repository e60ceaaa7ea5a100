/*
 * Moves one tween through time and decides when it starts, loops, completes and dies. Advance uses
 * up the delay and calls GotoElapsed, which starts the tween on first use, splits the position
 * into a loop and a fraction, writes through WriteAt and fires callbacks. FinishIfComplete then
 * kills or pauses a completed tween that has no parent. User callbacks may kill the tween midway,
 * so killed is tested again after they run.
 */
#include <cmath>
#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/tween/Tween.h"

namespace engine::tween::detail {

namespace {
std::uint64_t nextSerial = 1;
}

// Brings an angle into -180 to 180: 270 becomes -90 and -190 becomes 170. fmod keeps the sign of
// its input, hence a correction for each side.
float WrapAngle180(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  else if (d < -180.0f) d += 360.0f;
  return d;
}

TweenCore::TweenCore() : serial(nextSerial++) {
  autoKill = DOTween::defaultAutoKill;
}

float TweenCore::FullDuration() const {
  // Infinity keeps an endless tween with a positive duration from ever reaching its end in
  // GotoElapsed.
  if (loops < 0) return std::numeric_limits<float>::infinity();
  return duration * static_cast<float>(loops < 1 ? 1 : loops);
}

bool TweenCore::LinksAlive() const { return target.Alive() && owner.Alive() && ChildLinksAlive(); }

float TweenCore::EaseAt(float u) const {
  // A curve takes precedence over the ease type.
  if (curve) return EvaluateCurveEase(*curve, u);
  Ease e = ease == Ease::Unset ? DOTween::defaultEaseType : ease;
  return EvaluateEase(e, u, overshoot, period);
}

// With linear ease, loop 1 at u 0.25 gives 0.25 for Restart, 0.75 for Yoyo and 1.25 for
// Incremental.
float TweenCore::Progress(int loop, float u) const {
  switch (loopType) {
    case LoopType::Restart: return EaseAt(u);
    case LoopType::Yoyo: return EaseAt(loop % 2 == 1 ? 1.0f - u : u);
    case LoopType::Incremental: return static_cast<float>(loop) + EaseAt(u);
  }
  return EaseAt(u);
}

// Exceptions are logged and stop here, so a failing callback does not break the update that fired
// it.
void TweenCore::Fire(Callback& cb, const char* name) {
  if (!cb || !cb.owner.Alive()) return;
  const std::function<void()> fn = cb.fn;  // the callback may replace itself
  try {
    fn();
  } catch (const std::exception& e) {
    Debug::LogException(e, std::string("Tween.") + name);
  } catch (...) {
    Debug::LogError(std::string("Tween.") + name + ": unknown exception");
  }
}

void TweenCore::StartUp() {
  // Set before the callbacks, so one that calls Goto does not start the tween a second time.
  startedUp = true;
  Startup();
  Fire(onStart, "OnStart");
  if (!killed) Fire(onPlay, "OnPlay");
}

void TweenCore::GotoElapsed(float position, bool callbacks) {
  if (killed) return;
  if (!startedUp) {
    StartUp();
    if (killed) return;
  }
  const bool wasComplete = complete;
  const int previousLoops = completedLoops;
  const float full = FullDuration();
  if (position < 0.0f) position = 0.0f;
  if (duration <= 0.0f || position >= full) {
    const int lastLoop = loops < 0 ? 0 : (loops < 1 ? 1 : loops) - 1;
    // Loops jumped over still get their boundary step, which sequences need to finish and reset
    // their children.
    if (duration > 0.0f)
      for (int k = previousLoops; k < lastLoop; ++k) OnLoopBoundary(k);
    complete = true;
    completedLoops = lastLoop + 1;
    elapsed = duration <= 0.0f ? 0.0f : full;
    WriteAt(lastLoop, 1.0f);
  } else {
    complete = false;
    // With duration 2, 3 loops and position 5, the loop is 2 and u is 0.5. Coming from loop 0,
    // boundaries 0 and 1 run first.
    int loop = static_cast<int>(std::floor(position / duration));
    if (loops > 0 && loop >= loops) loop = loops - 1;
    for (int k = previousLoops; k < loop; ++k) OnLoopBoundary(k);
    completedLoops = loop;
    elapsed = position;
    float u = (position - static_cast<float>(loop) * duration) / duration;
    WriteAt(loop, u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u));
  }
  if (killed || !callbacks) return;
  Fire(onUpdate, "OnUpdate");
  // Fires once for each loop ended by this move, so a long step can fire it several times. A
  // backward move fires none.
  for (int k = previousLoops; k < completedLoops && !killed; ++k) Fire(onStepComplete, "OnStepComplete");
  if (complete && !wasComplete && !killed) Fire(onComplete, "OnComplete");
}

void TweenCore::Advance(float dt) {
  if (killed || paused || complete) return;
  if (!delayDone) {
    delayElapsed += dt;
    if (delayElapsed < delay) return;
    // Only the time beyond the delay counts: with delay 0.5, 0.4 already waited and a dt of 0.2,
    // the tween advances by 0.1.
    dt = delayElapsed - delay;
    delayDone = true;
  }
  GotoElapsed(elapsed + dt);
  FinishIfComplete();
}

void TweenCore::FinishIfComplete() {
  // A child is left alone because its sequence may still play it backward or again.
  if (killed || !complete || parent) return;
  if (autoKill) {
    killed = true;
    Fire(onKill, "OnKill");
  } else {
    paused = true;
  }
}

void TweenCore::KillNow(bool completeFirst) {
  if (killed) return;
  if (completeFirst) {
    if (!complete) {
      delayDone = true;
      // An endless tween's full duration is infinite and cannot be a position, so one loop's
      // duration is used.
      GotoElapsed(loops < 0 ? duration : FullDuration());
    }
    if (killed) return;
    killed = true;
    Fire(onKill, "OnKill");
    return;
  }
  killed = true;
}

void TweenCore::CompleteNow() {
  if (killed || complete) return;
  delayDone = true;
  GotoElapsed(loops < 0 ? duration : FullDuration());
  // Does not test complete, because an endless tween is not complete after the jump and still has
  // to stop here.
  if (!parent && !killed) {
    if (autoKill) {
      killed = true;
      Fire(onKill, "OnKill");
    } else {
      paused = true;
    }
  }
}

void TweenCore::RewindNow() {
  if (killed) return;
  delayDone = false;
  delayElapsed = 0.0f;
  paused = true;
  // A tween that never started has written nothing, so there is nothing to restore. startedUp
  // stays true for the others, so replaying does not run Startup or OnStart again.
  if (!startedUp) return;
  complete = false;
  completedLoops = 0;
  elapsed = 0.0f;
  ResetChildren();
  WriteStart();
}

void TweenCore::PlayNow() {
  if (killed || !paused) return;
  paused = false;
  // A tween that has not started yet gets its OnPlay from StartUp instead, which avoids firing it
  // twice.
  if (startedUp && !complete) Fire(onPlay, "OnPlay");
}

}  // namespace engine::tween::detail
