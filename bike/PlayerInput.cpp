/*
 * Samples the two sticks, or the keyboard in the editor, and turns them into fields and events for
 * other components. Each active Update runs one sampling path, then smooths the lean values, then
 * sends the press and release events, so the smoothing works on this frame's input. Press flags
 * and hold times come in separately through OnLeftStickPress and OnRightStickPress, which start
 * and stop the hold timer coroutines. ResetInput switches sampling off and stops the coroutines,
 * so BeginInputDelay has to come after it to switch sampling on again.
 */
#include "bike/PlayerInput.h"

#include "bike/BikeState.h"
#include "bike/TouchJoystick.h"
#include "core/GameTexts.h"
#include "core/MathUtils.h"
#include "core/PrefsBool.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "ui/HudController.h"
#include "ui/tutorial/TutorialController.h"
#include "ui/hud/HudWidgets.h"

using engine::Input;
using engine::KeyCode;
using engine::Mathf;
using engine::Time;

namespace {
// Grows from 1.0 to 1.2 with the hold: 0.8 s gives 1 + 0.1 = 1.1, and from 1.6 s on the clamp
// keeps it at 1.2.
float HoldLean(float holdTime) { return 1.0f + Mathf::Clamp(holdTime * 0.125f, 0.0f, 0.2f); }
}  // namespace

void PlayerInput::Start() {
  leftStick = engine::FindComponent<TouchJoystick>(texts::objects::kStickLeft);
  rightStick = engine::FindComponent<TouchJoystick>(texts::objects::kStickRight);
  bikeState = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
  tutorial = engine::FindComponent<TutorialController>(texts::objects::kTutorial);
  LoadAbilities();
}

void PlayerInput::LoadAbilities() {
  // Read first, since both ability flags below are OR-ed with it.
  allUnlocked = PrefsBool::GetBoolOrDefault(texts::cloudkeys::kUnlockAll, false);
  canManual = PrefsBool::GetBool(texts::cloudkeys::kManualAbility) || allUnlocked;
  canNoseManual = PrefsBool::GetBool(texts::cloudkeys::kNoseManualAbility) || allUnlocked;
}

void PlayerInput::Update() {
  // While this is false the fields keep their last values, and neither onStickPressed nor
  // onSticksReleased goes out.
  if (!inputActive) return;
  if (engine::Application::isEditor()) {
    KeyboardPath();
  } else {
    TouchPath();
  }
  Smooth();
  PressEdges();
}

void PlayerInput::TouchPath() {
  const BikeState& state = *bikeState;
  TouchJoystick& left = *leftStick;
  TouchJoystick& right = *rightStick;

  leftCode = left.directionCode;
  rightCode = right.directionCode;
  TrickAngleFromStick();
  ManualRequestsFromSticks();
  holdTimeDifference = Mathf::Abs(leftHoldTime - rightHoldTime);
  rightCentred = right.isCentred;
  leftCentred = left.isCentred;

  // Each flag turns true once its stick is up while airborne and stays true until the stick is
  // pressed on the ground; a new press in the air does not clear it. TrickAngleFromStick depends
  // on the left one.
  if (left.isPressed && !state.IsAirborne) leftReleasedInAir = false;
  if (!left.isPressed && state.IsAirborne) leftReleasedInAir = true;
  if (right.isPressed && !state.IsAirborne) rightReleasedInAir = false;
  if (!right.isPressed && state.IsAirborne) rightReleasedInAir = true;

  // IsManualHeld swaps the meaning of the sticks. In a manual both must be down and their axes are
  // added, so 0.7 + 0.6 is clamped to 1, and a single stick gives 0. Outside a manual a single
  // stick leans to its side and two give 0.
  if (left.isPressed && right.isPressed) {
    lean = state.IsManualHeld ? Mathf::Clamp(left.axisX + right.axisX, -1.0f, 1.0f) : 0.0f;
  } else if (left.isPressed) {
    lean = state.IsManualHeld ? 0.0f : -HoldLean(leftHoldTime);
  } else if (right.isPressed) {
    lean = state.IsManualHeld ? 0.0f : HoldLean(rightHoldTime);
  } else {
    lean = 0.0f;
  }
  secondAxis = right.axisY;
  // Comes after the stick cases so that an obstacle crash overrides them.
  if (state.IsObstacleCrashed) {
    lean = 0.0f;
    secondAxis = 0.0f;
  }

  holdingStill = (right.isPressed && rightCode == 0) || (left.isPressed && leftCode == 0);
  // The stick must also have been down for more than 0.07 s, so a brief touch without direction
  // does not count.
  holdingStillLong = (right.isPressed && rightCode == 0 && rightHoldTime > 0.07f) ||
                     (left.isPressed && leftCode == 0 && leftHoldTime > 0.07f);
}

void PlayerInput::KeyboardPath() {
  const BikeState& state = *bikeState;
  // Sampling every fourth frame lets two keys pressed a frame or two apart often be read as one
  // diagonal.
  if (KeyAngleFrame()) TrickAngleFromKeys();
  ManualRequestsFromKeys();
  restartRequested = Input::GetButton(texts::buttons::kRestart);
  holdingStill = Input::GetKey(KeyCode::Space);
  holdingStillLong = holdingStill;
  holdTimeDifference = Mathf::Abs(leftHoldTime - rightHoldTime);

  const bool rightKey = Input::GetKey(KeyCode::RightArrow);
  const bool leftKey = Input::GetKey(KeyCode::LeftArrow);
  const bool space = Input::GetKey(KeyCode::Space);
  // Comparing with rightPressed sends one call per change, so a held key starts its hold timer
  // once. Space acts as a right stick held without direction.
  if ((rightKey || space) && !rightPressed) {
    OnRightStickPress(true);
  } else if (!rightKey && rightPressed && !space) {
    OnRightStickPress(false);
  }
  if (leftKey && !leftPressed) {
    OnLeftStickPress(true);
  } else if (!leftKey && leftPressed) {
    OnLeftStickPress(false);
  }

  // With both arrows down the leans subtract: right held for 1.6 s and left just pressed gives 1.2
  // - 1.0 = 0.2.
  lean = 0.0f;
  if (rightKey) lean += HoldLean(rightHoldTime);
  if (leftKey) lean -= HoldLean(leftHoldTime);
  if (state.IsObstacleCrashed) {
    lean = 0.0f;
    secondAxis = 0.0f;
  }
  if (state.IsAirborne) OnLeftStickPress(false);

  // These go straight to the event, past the tricksLocked and tutorial checks in OnSwipe.
  if (Input::GetKeyDown(KeyCode::LeftArrow)) {
    onSwipe.Invoke(7, 1000.0f);
  } else if (Input::GetKeyDown(KeyCode::RightArrow)) {
    onSwipe.Invoke(3, 1000.0f);
  } else if (Input::GetKeyDown(KeyCode::UpArrow)) {
    onSwipe.Invoke(1, 1000.0f);
  } else if (Input::GetKeyDown(KeyCode::DownArrow)) {
    onSwipe.Invoke(5, 1000.0f);
  }

  // The arrows feed rightCode alone. When several are held, left wins over right, then up, then
  // down.
  if (leftKey) {
    rightCode = 7;
  } else if (rightKey) {
    rightCode = 3;
  } else if (Input::GetKey(KeyCode::UpArrow)) {
    rightCode = 1;
  } else if (Input::GetKey(KeyCode::DownArrow)) {
    rightCode = 5;
  } else {
    rightCode = 0;
  }
}

// From false/false the flags go through A, B, both and none, and only that last state passes, on
// the fourth call.
bool PlayerInput::KeyAngleFrame() {
  // Two flags count frames modulo four.
  frameDividerA = !frameDividerA;
  if (!frameDividerA) frameDividerB = !frameDividerB;
  return !frameDividerA && !frameDividerB;
}

void PlayerInput::Smooth() {
  // The velocity fields carry the damping state from frame to frame, so each must stay paired with
  // its own value. The times set the pace: smoothLean reacts fastest, slowLean slowest.
  smoothLean = MathUtils::SmoothDamp(smoothLean, lean, smoothLeanVelocity, 0.099f);
  slowLean = MathUtils::SmoothDamp(slowLean, lean, slowLeanVelocity, 0.6f);
  smoothSecondAxis = MathUtils::SmoothDamp(smoothSecondAxis, secondAxis, smoothSecondAxisVelocity, 0.3f);
}

// Treats the two sticks as one: left down, right down, left up sends a single onStickPressed, and
// onSticksReleased follows only when right is up as well. The two flags are swapped with each
// event, which keeps it from repeating.
void PlayerInput::PressEdges() {
  if ((leftPressed || rightPressed) && !pressedEventSent) {
    onStickPressed.Invoke();
    pressedEventSent = true;
    releasedEventSent = false;
  }
  if (!leftPressed && !rightPressed && !releasedEventSent) {
    onSticksReleased.Invoke();
    pressedEventSent = false;
    releasedEventSent = true;
  }
}

void PlayerInput::TrickAngleFromStick() {
  // A blocked angle ends silently: the active flag drops without onTrickAngleEnd, and trickAngle
  // keeps its last value.
  if ((bikeState->ManualReleased && !leftReleasedInAir) || !trickAnglesEnabled || tricksLocked) {
    trickAngleActive = false;
    return;
  }
  // The stick gives -1 for no angle. The first real angle is latched and does not follow the
  // stick; it takes a -1 to end it before another can start.
  const float a = leftStick->angle;
  if (a == -1.0f && trickAngleActive) {
    trickAngle = -1.0f;
    onTrickAngleEnd.Invoke();
    trickAngleActive = false;
  }
  if (a != -1.0f && !trickAngleActive) {
    trickAngle = a;
    onTrickAngle.Invoke();
    trickAngleActive = true;
    if (tutorial) tutorial->OnSteerInput();
  }
}

void PlayerInput::TrickAngleFromKeys() {
  if (!trickAnglesEnabled) {
    trickAngleActive = false;
    return;
  }
  const bool a = Input::GetKey(KeyCode::A);
  const bool w = Input::GetKey(KeyCode::W);
  const bool s = Input::GetKey(KeyCode::S);
  const bool d = Input::GetKey(KeyCode::D);
  // Degrees run from D at 0 through S at 90 and A at 180 to W at 270, with pairs halfway between.
  // Pairs are tested first, or A with W would be read as W alone.
  float angle = -1.0f;
  if (a && w) {
    angle = 225.0f;
  } else if (a && s) {
    angle = 135.0f;
  } else if (w && d) {
    angle = 315.0f;
  } else if (s && d) {
    angle = 45.0f;
  } else if (d) {
    angle = 0.0f;
  } else if (w) {
    angle = 270.0f;
  } else if (a) {
    angle = 180.0f;
  } else if (s) {
    angle = 90.0f;
  }
  // Here trickAngle follows the keys while active: going from W to W and D changes 270 to 315
  // without a second onTrickAngle.
  if (angle != -1.0f) {
    trickAngle = angle;
    if (!trickAngleActive) {
      onTrickAngle.Invoke();
      trickAngleActive = true;
    }
  } else {
    trickAngle = -1.0f;
    if (trickAngleActive) {
      onTrickAngleEnd.Invoke();
      trickAngleActive = false;
    }
  }
}

// A request latches when both sticks show code 5, or code 1 for the nose manual, and lasts until
// either stick is let go. Drifting off the direction does not end it.
void PlayerInput::ManualRequestsFromSticks() {
  if (canManual) {
    if (leftCode == 5 && rightCode == 5 && !manualRequested) {
      manualRequested = true;
    } else if ((!leftPressed || !rightPressed) && manualRequested) {
      manualRequested = false;
    }
  }
  if (canNoseManual) {
    if (leftCode == 1 && rightCode == 1 && !noseManualRequested) {
      noseManualRequested = true;
    } else if ((!leftPressed || !rightPressed) && noseManualRequested) {
      noseManualRequested = false;
    }
  }
}

void PlayerInput::ManualRequestsFromKeys() {
  if (canManual) manualRequested = Input::GetKey(KeyCode::C);
  if (canNoseManual) noseManualRequested = Input::GetKey(KeyCode::V);
}

// A press is quick within 0.2 s of the press that opened the window, or while TimeSinceManualB is
// below 0.3. With no recent manual and presses at 0, 0.15 and 0.3 s, the second is quick and
// closes the window, and the third opens a new one.
void PlayerInput::OnRightStickPress(bool pressed) {
  if (pressed) {
    StartCoroutine("HoldTimerRoutineB");
    rightPressed = true;
    rightTapped = false;
    if (rightRepressWindow || bikeState->TimeSinceManualB < 0.3f) {
      onRightQuickPress.Invoke();
      rightRepressWindow = false;
      // If left running, the first press's wait could close a window opened by a later press too
      // early.
      StopCoroutine("DelayRoutineB");
    } else {
      StartCoroutine("DelayRoutineB");
    }
  } else {
    rightTapped = rightStick->wasTapped;
    rightPressed = false;
    StopCoroutine("HoldTimerRoutineB");
    rightHoldTime = 0.0f;
  }
}

void PlayerInput::OnLeftStickPress(bool pressed) {
  if (pressed) {
    StartCoroutine("HoldTimerRoutineA");
    leftPressed = true;
    if (leftRepressWindow || bikeState->TimeSinceManualA < 0.3f) {
      // Outlasts the press; releasing the stick does not clear it.
      leftQuickPressFlag = true;
      onLeftQuickPress.Invoke();
      leftRepressWindow = false;
      StopCoroutine("DelayRoutineA");
    } else {
      StartCoroutine("DelayRoutineA");
    }
  } else {
    leftPressed = false;
    StopCoroutine("HoldTimerRoutineA");
    leftHoldTime = 0.0f;
  }
}

// Codes 1 and 5 count as flips, 3 and 7 as spins. Any other code still reaches onSwipe, but the
// tutorial is not told.
void PlayerInput::OnSwipe(int code, float speed) {
  if (tricksLocked) return;
  const bool flip = code == 1 || code == 5;
  const bool spin = code == 3 || code == 7;
  // No flips before the tutorial has shown its spin tip.
  if (tutorial && tutorial->LessonActive && tutorial->IsFirstLevel && !tutorial->TrickTipShown && flip) return;
  if (tutorial && spin) tutorial->OnTrickInput();
  if (tutorial && flip) tutorial->OnTrickInputAgain();
  onSwipe.Invoke(code, speed);
}

void PlayerInput::OnApplicationPause(bool paused) {
  if (paused) ReleaseSticks();
}

void PlayerInput::RequestRestart() { restartRequested = true; }

void PlayerInput::ClearRestartRequest() { restartRequested = false; }

void PlayerInput::ClearStickDirections() {
  leftStick->ClearDirection();
  rightStick->ClearDirection();
}

// Keeps the label in step with the flag. OnLeftStickPress, CancelLeftQuickPress and ResetInput
// change the flag alone.
void PlayerInput::ToggleQuickPressFlag() {
  leftQuickPressFlag = !leftQuickPressFlag;
  if (leftQuickPressFlag) {
    quickPressLabel->ShowOn();
  } else {
    quickPressLabel->ShowOff();
  }
}

void PlayerInput::ClearQuickPressFlag() {
  leftQuickPressFlag = false;
  quickPressLabel->ShowOff();
}

// The window is closed by hand because a stopped DelayRoutineA never reaches its last line, and
// the next press would then count as quick.
void PlayerInput::CancelLeftQuickPress() {
  StopCoroutine("DelayRoutineA");
  leftQuickPressFlag = false;
  leftRepressWindow = false;
}

void PlayerInput::BeginInputDelay() { StartCoroutine("DelayRoutineC"); }

void PlayerInput::ResetInput() {
  // Comes first so that no timer or delay can write into the state cleared below.
  StopAllCoroutines();
  LoadAbilities();
  inputActive = false;
  restartRequested = false;
  rightPressed = false;
  trickAnglesEnabled = false;
  leftQuickPressFlag = false;
  leftRepressWindow = false;
  rightRepressWindow = false;
  rightTapped = false;
  trickAngleActive = false;
  // Back to the starting pair, so an idle start of the next run sends no release event.
  pressedEventSent = false;
  releasedEventSent = true;
  lean = 0.0f;
  smoothLean = 0.0f;
  slowLean = 0.0f;
  smoothLeanVelocity = 0.0f;
  slowLeanVelocity = 0.0f;
  trickAngle = -1.0f;
}

void PlayerInput::ReleaseSticks() {
  leftStick->Release();
  rightStick->Release();
}

void PlayerInput::HideLeftStick() { leftStick->gameObject()->SetActive(false); }

void PlayerInput::HideRightStick() { rightStick->gameObject()->SetActive(false); }

void PlayerInput::ShowLeftStick() { leftStick->gameObject()->SetActive(true); }

void PlayerInput::ShowRightStick() { rightStick->gameObject()->SetActive(true); }

// True in a held manual, or when both sticks went down less than 0.1 s apart, the bike is falling
// and this stick shows the code of an unlocked ability. Hold times of 0.30 and 0.25 s differ by
// 0.05 and pass.
bool PlayerInput::LeftStickHoldsManual() const {
  const bool falling = bikeState->Velocity.y < 0.0f;
  const bool together = rightPressed && holdTimeDifference < 0.1f && falling;
  const int code = leftStick->directionCode;
  return (together && code == 5 && (canManual || allUnlocked)) || bikeState->IsManualHeld ||
         (together && code == 1 && (canNoseManual || allUnlocked));
}

bool PlayerInput::RightStickHoldsManual() const {
  const bool falling = bikeState->Velocity.y < 0.0f;
  const bool together = leftPressed && holdTimeDifference < 0.1f && falling;
  const int code = rightStick->directionCode;
  return (together && code == 5) || bikeState->IsManualHeld || (together && code == 1);
}

// A swipe speed of 1000 reads the curve at 1.0.
float PlayerInput::SwipeCurveValue() const { return swipeCurve.Evaluate(leftStick->swipeSpeed / 1000.0f); }

// Zero counts as positive, so 0 and 3 match but 0 and -3 do not.
bool PlayerInput::SameSign(float a, float b) { return (a >= 0.0f && b >= 0.0f) || (a < 0.0f && b < 0.0f); }

// Has no end of its own: the stick release or ResetInput stops it. The time stays 0 until the
// first resume, as the yield comes before the add.
engine::Coroutine PlayerInput::HoldTimerRoutineA() {
  leftHoldTime = 0.0f;
  for (;;) {
    co_yield nullptr;
    leftHoldTime += Time::deltaTime();
  }
}

engine::Coroutine PlayerInput::HoldTimerRoutineB() {
  rightHoldTime = 0.0f;
  for (;;) {
    co_yield nullptr;
    rightHoldTime += Time::deltaTime();
  }
}

engine::Coroutine PlayerInput::DelayRoutineA() {
  leftRepressWindow = true;
  co_yield engine::WaitForSeconds{0.2f};
  leftRepressWindow = false;
}

engine::Coroutine PlayerInput::DelayRoutineB() {
  rightRepressWindow = true;
  co_yield engine::WaitForSeconds{0.2f};
  rightRepressWindow = false;
}

// A ResetInput during the wait cancels it, and input then stays off until BeginInputDelay is
// called again.
engine::Coroutine PlayerInput::DelayRoutineC() {
  co_yield engine::WaitForSeconds{0.7f};
  inputActive = true;
}

// StartCoroutine and StopCoroutine use these coroutine names as strings, so a rename has to change
// both places.
void PlayerInput::Reflect(engine::TypeBuilder<PlayerInput>& type) {
  type.Field("swipeCurve", &PlayerInput::swipeCurve)
      .Field("quickPressLabel", &PlayerInput::quickPressLabel)
      .Field("onTrickAngle", &PlayerInput::onTrickAngle)
      .Field("onTrickAngleEnd", &PlayerInput::onTrickAngleEnd)
      .Field("onStickPressed", &PlayerInput::onStickPressed)
      .Field("onSticksReleased", &PlayerInput::onSticksReleased)
      .Field("onSwipe", &PlayerInput::onSwipe)
      .Field("onLeftQuickPress", &PlayerInput::onLeftQuickPress)
      .Field("onRightQuickPress", &PlayerInput::onRightQuickPress)
      .Method("OnLeftStickPress", &PlayerInput::OnLeftStickPress)
      .Method("OnRightStickPress", &PlayerInput::OnRightStickPress)
      .Method("OnSwipe", &PlayerInput::OnSwipe)
      .Method("RequestRestart", &PlayerInput::RequestRestart)
      .Method("ClearRestartRequest", &PlayerInput::ClearRestartRequest)
      .Method("ClearStickDirections", &PlayerInput::ClearStickDirections)
      .Method("ToggleQuickPressFlag", &PlayerInput::ToggleQuickPressFlag)
      .Method("ClearQuickPressFlag", &PlayerInput::ClearQuickPressFlag)
      .Method("CancelLeftQuickPress", &PlayerInput::CancelLeftQuickPress)
      .Method("BeginInputDelay", &PlayerInput::BeginInputDelay)
      .Method("ResetInput", &PlayerInput::ResetInput)
      .Method("ReleaseSticks", &PlayerInput::ReleaseSticks)
      .Method("HideLeftStick", &PlayerInput::HideLeftStick)
      .Method("HideRightStick", &PlayerInput::HideRightStick)
      .Method("ShowLeftStick", &PlayerInput::ShowLeftStick)
      .Method("ShowRightStick", &PlayerInput::ShowRightStick)
      .CoroutineMethod("HoldTimerRoutineA", &PlayerInput::HoldTimerRoutineA)
      .CoroutineMethod("HoldTimerRoutineB", &PlayerInput::HoldTimerRoutineB)
      .CoroutineMethod("DelayRoutineA", &PlayerInput::DelayRoutineA)
      .CoroutineMethod("DelayRoutineB", &PlayerInput::DelayRoutineB)
      .CoroutineMethod("DelayRoutineC", &PlayerInput::DelayRoutineC);
}
