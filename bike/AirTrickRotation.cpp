/*
 * Adds swipe speed to a spin rate and a flip rate, steps both angles in Update while the bike is
 * airborne, then tests in LateUpdate whether a still hold should brake them with a tween. A swipe
 * on the ground is buffered, and OnTakeOff replays it through AirSwipe. OnLand judges the angles
 * that are left and clears rates, counts and locks for the next jump. BikeState brings the
 * airborne and finish flags in and takes angles, rates and trick flags out, so Start must have
 * found it before a swipe, jump or landing is handled.
 */
#include "bike/AirTrickRotation.h"

#include <cmath>

#include "bike/BikePhysics.h"
#include "bike/BikeState.h"
#include "bike/ComboScorer.h"
#include "bike/PlayerInput.h"
#include "bike/TrickIds.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/Shortcuts.h"
#include "ui/HudController.h"
#include "world/audio/BikeAudio.h"

using engine::Mathf;
using engine::Time;
using engine::Vector3;

namespace {
// One row of the swipe table: the spin and flip parts of a direction code.
struct SwipePart {
  int spinCount;
  // Zero marks a swipe without a spin part, and AirSwipe then skips the spin lock and the spin
  // rate.
  float spinSign;
  int flipCount;
  // Sign and strength in one number: a first swipe up adds 1.2 * 224 = 268.8 degrees per second, a
  // first swipe down only -0.8 * 224 = -179.2.
  float flipFactor;
  float diagonal;
};
// Indexed directly by direction code, so the row order must stay in step with the codes.
constexpr SwipePart kSwipes[9] = {
    {0, 0.0f, 0, 0.0f, 1.0f},      // none
    {0, 0.0f, 1, 1.2f, 1.0f},      // up
    {1, 1.0f, 1, 1.2f, 0.85f},     // up-right
    {1, 1.0f, 0, 0.0f, 1.0f},      // right
    {1, 1.0f, -1, -0.8f, 0.85f},   // down-right
    {0, 0.0f, -1, -0.8f, 1.0f},    // down
    {-1, -1.0f, -1, -0.8f, 0.85f}, // down-left
    {-1, -1.0f, 0, 0.0f, 1.0f},    // left
    {-1, -1.0f, 1, 1.2f, 0.85f},   // up-left
};

// Gives the direction in which a held stick pushes a rate. A code in neither group yields 0, which
// makes the caller's boost zero.
float HoldBoostSign(int code, int plus1, int plus2, int plus3, int minus1, int minus2, int minus3) {
  if (code == plus1 || code == plus2 || code == plus3) return 1.0f;
  if (code == minus1 || code == minus2 || code == minus3) return -1.0f;
  return 0.0f;
}

bool SameSign(float a, float b) { return Mathf::Sign(a) == Mathf::Sign(b); }
}  // namespace

// The tutorial may be absent and is tested before use, while the input and bike state are used
// untested. The free stop setting is read once here, so a later change has no effect on this
// component until Start runs again.
void AirTrickRotation::Start() {
  bikeState = GetComponent<BikeState>();
  comboScorer = GetComponent<ComboScorer>();
  bikeAudio = GetComponent<BikeAudio>();
  playerInput = engine::FindComponent<PlayerInput>(texts::objects::kLevelManager);
  hud = engine::FindComponent<HudController>(texts::objects::kLevelManager);
  trackedObject = engine::GameObject::Find(texts::objects::kBikeModel);
  tutorial = engine::FindComponent<TutorialController>(texts::objects::kTutorial);
  playerInput->onSwipe.AddListener(this, &AirTrickRotation::OnSwipe);
  freeSpinStop = PrefsBool::GetLocalBool(texts::devicekeys::kFreeSpinStop);
}

// In the air a swipe acts at once. On the ground it fills two buffers with different lifetimes,
// from which OnTakeOff picks.
void AirTrickRotation::OnSwipe(int code, float speed) {
  if (playerInput->RightStickHoldsManual()) return;
  if (bikeState->IsAirborne) {
    AirSwipe(code, speed);
    return;
  }
  recentSwipeSpeed = heldSwipeSpeed = speed;
  recentSwipeCode = heldSwipeCode = code;
  StartCoroutine("ClearInputRoutineA");
  StartCoroutine("ClearInputRoutineB");
}

// Adds one swipe to the rates. A first right swipe gives 1 * (220 + 4 * 1) = 224 degrees per
// second. A first up-right swipe counts as two, so spin gets 0.85 * 228 = 193.8 and flip 0.85 *
// 1.2 * 228 = 232.56, after which the flip part raises the spin by 5 % to about 203.5.
void AirTrickRotation::AirSwipe(int code, float speed) {
  if (code == kCodeUp || code == kCodeDown) bikeAudio->PlayFlipSound();
  if (code == kCodeRight || code == kCodeLeft) bikeAudio->PlaySpinSound();
  // Holding the left side pressed without a direction weakens the swipe to 60 %.
  const float h = playerInput->leftPressed && playerInput->leftCode == 0 ? 0.6f : 1.0f;
  if (speed < 200.0f) return;
  if (code < 1 || code > 8) return;
  const SwipePart& part = kSwipes[code];
  // The counts are signed and change before the lock tests, so a swipe rejected by a lock still
  // counts: right, right, left leaves 1.
  spinSwipes += part.spinCount;
  flipSwipes += part.flipCount;
  // Once a lock is set, only its own straight code passes. With spinLock at kCodeRight an up-right
  // swipe is dropped whole, its flip part included.
  if (part.spinSign != 0.0f && spinLock != 0 && spinLock != code) return;
  if (part.flipFactor != 0.0f && flipLock != 0 && flipLock != code) return;
  const float n = static_cast<float>(std::abs(spinSwipes) + std::abs(flipSwipes));
  const float d = part.diagonal;
  // A swipe against the current rotation adds nothing. The separate zero test lets a resting axis
  // start in either direction.
  if (part.spinSign != 0.0f && !spinStopping && (SameSign(part.spinSign, spinRate) || spinRate == 0.0f)) {
    spinRate += h * d * part.spinSign * (spinBaseRate + 4.0f * n);
    flipRate *= 1.05f;
  }
  if (part.flipFactor != 0.0f && !flipStopping && (SameSign(part.flipFactor, flipRate) || flipRate == 0.0f)) {
    flipRate += h * d * part.flipFactor * (flipBaseRate + 4.0f * n);
    spinRate *= 1.05f;
  }
  // The first accepted swipe fixes the direction, and a diagonal is stored as its straight code,
  // so up-right locks kCodeRight here and kCodeUp below.
  if (spinLock == 0) {
    if (code == kCodeDownLeft || code == kCodeLeft || code == kCodeUpLeft) spinLock = kCodeLeft;
    if (code == kCodeUpRight || code == kCodeRight || code == kCodeDownRight) spinLock = kCodeRight;
  }
  if (flipLock == 0) {
    if (code == kCodeDownRight || code == kCodeDown || code == kCodeDownLeft) flipLock = kCodeDown;
    if (code == kCodeUp || code == kCodeUpRight || code == kCodeUpLeft) flipLock = kCodeUp;
  }
}

void AirTrickRotation::Update() {
  BikeState& state = *bikeState;
  if (state.IsCrashed) return;
  if (state.IsRunning && !state.IsObstacleCrashed) {
    if (state.IsAirborne) {
      const float x = trackedObject->transform().localEulerAngles().x;
      // Takes the short way round the 0/360 seam: from 350 to 10 the raw difference is -340, which
      // becomes 20.
      float delta = std::fmod(x - trackedEulerX, 360.0f);
      if (delta > 180.0f) delta -= 360.0f;
      else if (delta < -180.0f) delta += 360.0f;
      trackedDelta = delta;
      trackedEulerX = x;
      FlipStep();
      SpinStep();
    }
    // Runs on the ground too, so after a landing BikeState receives the halved spin angle that
    // OnLand leaves behind.
    MirrorToBikeState();
  } else if (state.IsObstacleCrashed) {
    RelaxPivots();
  }
}

// Runs after Update, so the stop tests see the angles of the current frame.
void AirTrickRotation::LateUpdate() { CheckStops(); }

void AirTrickRotation::CheckStops() {
  if (!bikeState->IsAirborne) return;
  FlipStopCheck();
  SpinStopCheck();
}

void AirTrickRotation::MirrorToBikeState() {
  BikeState& state = *bikeState;
  state.FlipAngle = flipAngle;
  state.SpinRate = spinRate;
  state.FlipRate = flipRate;
  // The old value must be saved before the next line overwrites it.
  state.PreviousSpinAngle = state.SpinAngle;
  state.SpinAngle = spinAngle;
}

// Turns both pivots 10 % of the remaining way to zero on each call. The step is per frame and does
// not scale with frame time.
void AirTrickRotation::RelaxPivots() {
  for (engine::Transform* pivot : {spinPivot.get(), flipPivot.get()}) {
    if (!pivot) continue;
    const Vector3 e = pivot->localEulerAngles();
    pivot->set_localEulerAngles(
        Vector3(Mathf::LerpAngle(e.x, 0.0f, 0.1f), Mathf::LerpAngle(e.y, 0.0f, 0.1f), Mathf::LerpAngle(e.z, 0.0f, 0.1f)));
  }
}

// Steps the flip by one frame: removes the tracked pitch change, applies the hold boost, raises
// the trick flag and turns the pivot.
void AirTrickRotation::FlipStep() {
  BikeState& state = *bikeState;
  const PlayerInput& input = *playerInput;
  const float dt = Time::deltaTime();
  if (state.IsFlipping) {
    // Takes the tracked object's own pitch change out of the angle, but only once the flip is
    // flagged.
    flipAngle -= trackedDelta;
    CountFlipTurns();
  }
  flipRate = Mathf::Clamp(flipRate, -600.0f, 600.0f);
  if (Mathf::Abs(flipRate) > 100.0f) {
    // The boost grows with the square of the hold time and is full after a third of a second. At
    // 1/6 s k is 0.5, so a quarter of 350 degrees per second squared applies. It only strengthens
    // a rotation above 100 that already goes the held way.
    const float k = Mathf::Clamp01(input.rightHoldTime * 3.0f);
    const float sign = HoldBoostSign(input.rightCode, kCodeUp, kCodeUpLeft, kCodeUpRight, kCodeDown, kCodeDownLeft,
                                     kCodeDownRight);
    const float b = k * k * dt * 350.0f * sign;
    if (b != 0.0f && SameSign(b, flipRate)) flipRate += b;
  }
  // The wrapped angle matters after a stop: at 345 degrees it is -15, so a flip being braked near
  // a whole turn is not flagged anew.
  if (Mathf::Abs(Wrap180(flipAngle)) > 20.0f && !state.IsFlipping) {
    state.IsFlipping = true;
    comboScorer->SetFlipHold();
  }
  flipAngle += flipRate * dt;
  flipPivot->set_localEulerAngles(Vector3(flipAngle, 0.0f, 0.0f));
}

// Works like FlipStep with a higher rate limit, but without correcting for the tracked pitch.
void AirTrickRotation::SpinStep() {
  BikeState& state = *bikeState;
  const PlayerInput& input = *playerInput;
  const float dt = Time::deltaTime();
  spinRate = Mathf::Clamp(spinRate, -700.0f, 700.0f);
  if (Mathf::Abs(spinRate) > 100.0f) {
    const float k = Mathf::Clamp01(input.rightHoldTime * 3.0f);
    const float sign = HoldBoostSign(input.rightCode, kCodeRight, kCodeUpRight, kCodeDownRight, kCodeLeft,
                                     kCodeUpLeft, kCodeDownLeft);
    const float b = k * k * dt * 350.0f * sign;
    if (b != 0.0f && SameSign(b, spinRate)) spinRate += b;
  }
  if (Mathf::Abs(Wrap180(spinAngle)) > 20.0f && !state.IsSpinning) {
    state.IsSpinning = true;
    comboScorer->SetSpinHold();
  }
  spinAngle += spinRate * dt;
  spinTotal += spinRate * dt;
  spinPivot->set_localEulerAngles(Vector3(0.0f, spinAngle, 0.0f));
}

// Counts a turn, in degrees, when the pivot's up axis tips past 130 degrees from world up. The
// angle rises through 130 once per full flip, so two forward flips give 720. The previous angle
// keeps the frames spent beyond 130 from counting again.
void AirTrickRotation::CountFlipTurns() {
  const float a = Vector3::Angle(Vector3::up(), flipPivot->up());
  if (a > 130.0f && previousUpAngle < 130.0f) {
    if (flipRate > 0.0f) flipTurns += 360.0f;
    else if (flipRate < 0.0f) flipTurns -= 360.0f;
  }
  previousUpAngle = a;
}

// Brakes a flip during a still hold in the last 20 degrees before a whole turn. The remainder
// keeps the sign of the angle: 345 and 705 qualify, while 370 leaves 10 and must turn on past 700.
void AirTrickRotation::FlipStopCheck() {
  if (flipStopping) return;
  if (!(flipAngle > 90.0f || flipAngle < -90.0f)) return;
  if (!playerInput->holdingStillLong) return;
  const float r = std::fmod(flipAngle, 360.0f);
  if (!(r < -340.0f || r > 340.0f)) return;
  flipStopping = true;
  // The faster the flip, the shorter the brake: at 360 degrees per second it lasts 180 / 360 * 0.3
  // = 0.15 s.
  flipStopTween_ = engine::tween::DOTween::To<float>(
      engine::Ref<engine::Object>(this), [this] { return get_FlipRate(); }, [this](float v) { set_FlipRate(v); }, 0.0f,
      (180.0f / Mathf::Abs(flipRate)) * 0.3f);
  flipStopTween_.OnComplete(this, &AirTrickRotation::OnFlipStopped);
  bikeState->IsFlipping = false;
  comboScorer->ClearFlipHold();
  if (tutorial) tutorial->OnAirTrickTip();
}

void AirTrickRotation::SpinStopCheck() {
  if (spinStopping) return;
  if (!(spinAngle > 90.0f || spinAngle < -90.0f)) return;
  if (!playerInput->holdingStillLong) return;
  // During the first level's lesson the spin keeps turning until the repeated trick tip has been
  // shown.
  if (tutorial && tutorial->IsFirstLevel && tutorial->LessonActive && !tutorial->TrickTipAgainShown) return;
  const float r = std::fmod(spinAngle, 360.0f);
  // With freeSpinStop the spin may stop at any angle beyond the 90 degrees tested above.
  if (!(r < -340.0f || r > 340.0f || freeSpinStop)) return;
  // A zero rate has nothing to brake and would divide by zero in the duration below.
  if (spinRate == 0.0f) return;
  spinStopping = true;
  spinStopTween_ = engine::tween::DOTween::To<float>(
      engine::Ref<engine::Object>(this), [this] { return get_SpinRate(); }, [this](float v) { set_SpinRate(v); }, 0.0f,
      (180.0f / Mathf::Abs(spinRate)) * (freeSpinStop ? 0.7f : 0.4f));
  spinStopTween_.OnComplete(this, &AirTrickRotation::OnSpinStopped);
  bikeState->IsSpinning = false;
  comboScorer->ClearSpinHold();
  if (tutorial) tutorial->OnAirTrickTip();
}

// The lock survives unless the run is finished, so until landing a stopped spin can only restart
// in its old direction.
void AirTrickRotation::OnSpinStopped() {
  spinStopping = false;
  spinSwipes = 0;
  spinAngle = Wrap180(spinAngle);
  if (bikeState->IsFinished) {
    spinRate = 0.0f;
    bikeState->IsSpinning = false;
    spinLock = 0;
  }
}

void AirTrickRotation::OnFlipStopped() {
  flipStopping = false;
  flipRate = 0.0f;
  flipAngle = Wrap180(flipAngle);
  if (bikeState->IsFinished) {
    bikeState->IsFlipping = false;
    flipLock = 0;
    flipSwipes = 0;
    flipPivot->set_localEulerAngles(Vector3(flipAngle, 0.0f, 0.0f));
  }
}

// The completion handlers do not run for a killed tween, so OnLand and ResetRotation clear both
// stopping flags themselves.
void AirTrickRotation::KillStopTweens() {
  spinStopTween_.Kill(false);
  flipStopTween_.Kill(false);
  spinStopTween_ = {};
  flipStopTween_ = {};
}

// The rates are zeroed before the buffered swipe is replayed, because AirSwipe adds to them. The
// recent swipe is replayed in any case, the longer-lived held one only while the right side is
// still pressed.
void AirTrickRotation::OnTakeOff() {
  KillStopTweens();
  spinStopping = false;
  spinAngle = 0.0f;
  spinRate = 0.0f;
  flipRate = 0.0f;
  if (recentSwipeSpeed != 0.0f) {
    AirSwipe(recentSwipeCode, recentSwipeSpeed);
    recentSwipeSpeed = heldSwipeSpeed = 0.0f;
    recentSwipeCode = heldSwipeCode = 0;
  } else if (heldSwipeSpeed != 0.0f && playerInput->rightPressed) {
    AirSwipe(heldSwipeCode, heldSwipeSpeed);
    recentSwipeSpeed = heldSwipeSpeed = 0.0f;
    recentSwipeCode = heldSwipeCode = 0;
  }
  StopCoroutine("ClearInputRoutineA");
  StopCoroutine("ClearInputRoutineB");
}

// Ends the jump. The order matters: the variant and the stored SpinAngle need the full wrapped
// angles, before the spin is halved and the flip zeroed.
void AirTrickRotation::OnLand() {
  KillStopTweens();
  BikeState& state = *bikeState;
  spinSwipes = flipSwipes = 0;
  spinRate = flipRate = 0.0f;
  spinStopping = flipStopping = false;
  recentSwipeSpeed = heldSwipeSpeed = 0.0f;
  recentSwipeCode = heldSwipeCode = 0;
  spinAngle = Wrap180(spinAngle);
  flipAngle = Wrap180(flipAngle);
  // Either axis more than 10 degrees off selects variant 4. A spin of 365 wraps to 5 and passes as
  // 2, one of 340 wraps to -20 and gives 4.
  state.LandingVariant = Mathf::Abs(spinAngle) > 10.0f || Mathf::Abs(flipAngle) > 10.0f ? 4 : 2;
  state.SpinAngle = spinAngle;
  spinAngle = std::fmod(spinAngle, 360.0f) * 0.5f;
  spinLock = flipLock = 0;
  if (state.IsFlipping) comboScorer->ClearFlipHold();
  state.IsFlipping = false;
  flipAngle = 0.0f;
  if (state.IsSpinning) comboScorer->ClearSpinHold();
  state.IsSpinning = false;
  spinTotal = 0.0f;
  flipTurns = 0.0f;
  engine::tween::DOLocalRotate(*spinPivot, Vector3::zero(), 0.2f);
  engine::tween::DOLocalRotate(*flipPivot, Vector3::zero(), 0.06f);
  BikePhysics& physics = *bikePhysics;
  const float x = spinPivot->InverseTransformDirection(physics.velocity).x;
  // The sideways velocity is signed: with a fixed step of 0.02 s, x = 2 lowers the speed by 0.02
  // and x = -2 raises it by as much.
  physics.speed += x * Time::fixedDeltaTime() * -0.5f;
  StartCoroutine("NextFrameRoutine");
}

// Snaps the pivots to zero where OnLand eases them. BikeState and the buffered swipes are left as
// they are.
void AirTrickRotation::ResetRotation() {
  KillStopTweens();
  spinLock = flipLock = 0;
  spinAngle = 0.0f;
  spinPivot->set_localEulerAngles(Vector3::zero());
  flipPivot->set_localEulerAngles(Vector3::zero());
  flipTurns = 0.0f;
  spinRate = flipRate = 0.0f;
  spinStopping = flipStopping = false;
  spinSwipes = flipSwipes = 0;
  flipAngle = 0.0f;
  spinTotal = 0.0f;
}

void AirTrickRotation::ShowTrickText() { hud->ShowTrickText(); }

// Diagonal codes and 0 are ignored, so this can set or change a lock but not release it.
void AirTrickRotation::SetSpinLock(int code) {
  if (code == kCodeRight || code == kCodeLeft) spinLock = code;
}

void AirTrickRotation::SetFlipLock(int code) {
  if (code == kCodeUp || code == kCodeDown) flipLock = code;
}

// Brings an angle into -180 to 180, both ends included: 725 gives 5, 350 gives -10 and -200 gives
// 160.
float AirTrickRotation::Wrap180(float angle) {
  float a = std::fmod(angle, 360.0f);
  if (a > 180.0f) a -= 360.0f;
  else if (a < -180.0f) a += 360.0f;
  return a;
}

engine::Coroutine AirTrickRotation::ClearInputRoutineA() {
  co_yield engine::WaitForSeconds{0.2f};
  recentSwipeSpeed = 0.0f;
  recentSwipeCode = 0;
}

engine::Coroutine AirTrickRotation::ClearInputRoutineB() {
  co_yield engine::WaitForSeconds{0.4f};
  heldSwipeSpeed = 0.0f;
  heldSwipeCode = 0;
}

engine::Coroutine AirTrickRotation::NextFrameRoutine() { co_yield nullptr; }

// The coroutine names are the strings passed to StartCoroutine and StopCoroutine, so both must be
// renamed together.
void AirTrickRotation::Reflect(engine::TypeBuilder<AirTrickRotation>& type) {
  type.Field("spinBaseRate", &AirTrickRotation::spinBaseRate)
      .Field("flipBaseRate", &AirTrickRotation::flipBaseRate)
      .Field("spinPivot", &AirTrickRotation::spinPivot)
      .Field("flipPivot", &AirTrickRotation::flipPivot)
      .Field("bikePhysics", &AirTrickRotation::bikePhysics)
      .Method("OnSwipe", &AirTrickRotation::OnSwipe)
      .Method("OnTakeOff", &AirTrickRotation::OnTakeOff)
      .Method("OnLand", &AirTrickRotation::OnLand)
      .Method("ResetRotation", &AirTrickRotation::ResetRotation)
      .Method("ShowTrickText", &AirTrickRotation::ShowTrickText)
      .Method("SetSpinLock", &AirTrickRotation::SetSpinLock)
      .Method("SetFlipLock", &AirTrickRotation::SetFlipLock)
      .CoroutineMethod("ClearInputRoutineA", &AirTrickRotation::ClearInputRoutineA)
      .CoroutineMethod("ClearInputRoutineB", &AirTrickRotation::ClearInputRoutineB)
      .CoroutineMethod("NextFrameRoutine", &AirTrickRotation::NextFrameRoutine);
}
