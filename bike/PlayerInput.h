/*
 * Exposes the input state as public fields that other components read directly, with events for
 * the moments when something changes. Update refreshes the sampled fields while inputActive is
 * set, and the press handlers change the press flags and hold times on their own. The private
 * methods are the steps of that Update.
 */
#pragma once
#include "engine/AnimationCurve.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/UnityEvent.h"

class BikeState;
class OnOffLabel;
class TouchJoystick;
class TutorialController;

// The level's one input component: turns the two touch sticks (or the keyboard in the editor) into
// lean values, press flags, manual requests, quick presses, the trick angle and the swipe event.
class PlayerInput : public engine::MonoBehaviour {
public:
  // Stays set until ClearRestartRequest or ResetInput, but in the editor each keyboard sample
  // overwrites it.
  bool restartRequested = false;
  // Negative leans left, positive right. A long hold reaches 1.2 in size, so do not assume a range
  // of -1 to 1.
  float lean = 0.0f;
  float smoothLean = 0.0f;
  float smoothLeanVelocity = 0.0f;
  float slowLean = 0.0f;
  float slowLeanVelocity = 0.0f;
  float secondAxis = 0.0f;
  float smoothSecondAxis = 0.0f;
  float smoothSecondAxisVelocity = 0.0f;
  bool rightPressed = false;
  bool leftPressed = false;
  bool leftQuickPressFlag = false;
  // Open for 0.2 s after a press; another press in that time is a quick one.
  bool leftRepressWindow = false;
  bool rightRepressWindow = false;
  bool rightTapped = false;
  engine::Ref<TouchJoystick> leftStick;
  engine::Ref<TouchJoystick> rightStick;
  // Degrees, with -1 for no angle.
  float trickAngle = -1.0f;
  engine::AnimationCurve swipeCurve;
  // 0 is no direction; the keyboard path uses 1 for up, 3 right, 5 down and 7 left.
  int leftCode = 0;
  int rightCode = 0;
  engine::Ref<BikeState> bikeState;
  engine::Ref<OnOffLabel> quickPressLabel;
  engine::UnityEvent<> onTrickAngle;
  engine::UnityEvent<> onTrickAngleEnd;
  engine::UnityEvent<> onStickPressed;
  bool pressedEventSent = false;
  engine::UnityEvent<> onSticksReleased;
  bool releasedEventSent = true;  // nothing fires before the first press
  bool trickAngleActive = false;
  bool trickAnglesEnabled = false;
  bool tricksLocked = false;
  bool inputActive = false;
  // Seconds since the press, and 0 after a release. The starting 1 only stands until the first
  // press or release.
  float leftHoldTime = 1.0f;
  float rightHoldTime = 1.0f;
  engine::UnityEvent<int, float> onSwipe;
  engine::UnityEvent<> onLeftQuickPress;
  engine::UnityEvent<> onRightQuickPress;
  bool rightCentred = true;
  bool leftCentred = true;
  bool leftReleasedInAir = false;
  bool rightReleasedInAir = false;
  bool frameDividerA = false;
  bool frameDividerB = false;
  engine::Ref<TutorialController> tutorial;
  bool holdingStill = false;
  bool holdingStillLong = false;
  bool manualRequested = false;
  bool noseManualRequested = false;
  float holdTimeDifference = 0.0f;
  bool canManual = false;
  bool canNoseManual = false;
  bool allUnlocked = false;

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnLeftStickPress(bool pressed);
  void OnRightStickPress(bool pressed);
  void OnSwipe(int code, float speed);
  void RequestRestart();
  void ClearRestartRequest();
  void ClearStickDirections();
  void ToggleQuickPressFlag();
  void ClearQuickPressFlag();
  void CancelLeftQuickPress();
  void BeginInputDelay();
  // Virtual, so a call through PlayerInput reaches a derived class's reset.
  virtual void ResetInput();
  void ReleaseSticks();
  void HideLeftStick();
  void HideRightStick();
  void ShowLeftStick();
  void ShowRightStick();
  bool LeftStickHoldsManual() const;
  bool RightStickHoldsManual() const;
  float SwipeCurveValue() const;
  static bool SameSign(float a, float b);
  void LoadAbilities();

  engine::Coroutine HoldTimerRoutineA();
  engine::Coroutine HoldTimerRoutineB();
  engine::Coroutine DelayRoutineA();
  engine::Coroutine DelayRoutineB();
  engine::Coroutine DelayRoutineC();

  static void Reflect(engine::TypeBuilder<PlayerInput>& type);

private:
  void TouchPath();
  void KeyboardPath();
  void Smooth();
  void PressEdges();
  void TrickAngleFromStick();
  void TrickAngleFromKeys();
  void ManualRequestsFromSticks();
  void ManualRequestsFromKeys();
  bool KeyAngleFrame();
};
