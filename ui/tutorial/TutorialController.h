/*
 * Holds the state and entry points of the tutorial lesson, which are driven from outside: trigger
 * zones, the hold gauge and input report events, and scene buttons move the tips forward. In the
 * hold lesson control arrives through OnFail, passes to TutorialHoldGauge while the player
 * presses, and comes back through OnHoldGaugeFull. The controller and the gauge share the
 * PlayerInput type and the engine's global time scale, so a change to pausing or slow motion on
 * one side has to be checked against the other.
 */
#pragma once
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
namespace vcam {
class CinemachineVirtualCameraBase;
}
}  // namespace engine
// Forward declarations are enough while these types are held through Ref or passed by reference; a
// source that calls into one must include its header.
class BikeState;
class ChallengeManager;
class ComboScorer;
class DelayedInteractable;
class HudController;
class PlayerInput;
class TrickAnimator;
class UITweenGroup;

// The scripted lesson of the two tutorial levels: tip panels brought in and out, the sticks hidden and
// shown, input blocked, two tip cameras, slow motion and freeze, and the game state 9 while a tip holds
// the run. Buttons and trigger zones of the scene lead through it; the input and the air-trick rotation
// report the player's first steering and swipes.
class TutorialController : public engine::MonoBehaviour {
public:
  // Small but not zero: used as a time scale, one real second advances game time by 0.001 seconds,
  // while a scale of 0 would not advance it at all.
  static constexpr float kSlowMotion = 0.001f;
  static constexpr int kTipState = 9;
  static constexpr int kRidingState = 2;
  static constexpr int kTipCameraUp = 100;

  // Two independent flags, both false by default, so the type permits neither or both to be set.
  bool IsFirstLevel = false;
  bool IsSecondLevel = false;
  engine::Ref<engine::Behaviour> HudPartA;
  engine::Ref<engine::Behaviour> HudPartB;
  engine::Ref<HudController> Hud;
  engine::Ref<PlayerInput> Input;
  engine::Ref<BikeState> Bike;
  engine::Ref<UITweenGroup> OpeningTips;
  engine::Ref<UITweenGroup> OpeningPageTwo;
  engine::Ref<UITweenGroup> OpeningPageThree;
  engine::Ref<UITweenGroup> SteerTips;
  engine::Ref<UITweenGroup> StickTips;
  engine::Ref<UITweenGroup> TrickTips;
  engine::Ref<UITweenGroup> TrickSummaryTips;
  engine::Ref<UITweenGroup> HoldTips;
  engine::Ref<UITweenGroup> StartTips;
  int OpeningTapCount = 0;
  engine::Ref<engine::vcam::CinemachineVirtualCameraBase> TipCameraA;
  engine::Ref<engine::vcam::CinemachineVirtualCameraBase> TipCameraB;
  engine::Ref<ChallengeManager> Challenges;
  bool SteerTipShown = false;
  bool TrickTipShown = false;
  bool TrickTipAgainShown = false;
  bool AirTrickTipShowing = false;
  engine::Ref<ComboScorer> Combo;
  engine::Ref<TrickAnimator> TrickAnim;
  engine::Ref<engine::GameObject> GuideObject;
  engine::Ref<DelayedInteractable> SteerTipButton;
  engine::Ref<DelayedInteractable> StickTipButton;
  engine::Ref<DelayedInteractable> AirTrickTipButton;
  engine::Ref<DelayedInteractable> TrickSummaryButton;
  engine::Ref<DelayedInteractable> TrickSummaryPageTwoButton;
  engine::Ref<DelayedInteractable> HoldTipButton;
  engine::Ref<engine::Behaviour> OpeningButtonBlocker;
  bool LessonActive = false;
  bool StartTipDismissed = false;
  bool FrozenByPause = false;
  engine::Ref<engine::AudioSource> Audio;
  engine::Ref<engine::AudioClip> TipSound;
  engine::Ref<engine::AudioClip> NextSound;
  engine::Ref<engine::AudioClip> ContinueSound;

  void Awake() override;
  void Start() override;
  void Update() override;
  // The hold gauge handles the same event and sets the time scale to 0 unless it is full, so don't
  // rely on which of the two components runs first.
  void OnApplicationPause(bool paused) override;

  // Reported by other components.
  void OnSteerInput();
  void OnTrickInput();
  void OnTrickInputAgain();
  void OnAirTrickTip();
  // Called once by the gauge, one frame after its time is reached. The gauge does not restore
  // normal speed: the time scale is still 0.2 if the press continues, or 0 if it was lifted in
  // between.
  void OnHoldGaugeFull();
  // TutorialFinishTrigger marks itself as fired only after this returns.
  void OnFinish();
  // Reached from the zone that opens the hold lesson, so a call here does not mean a lost run.
  void OnFail();
  void DismissStartTip();
  void DismissStartTipOnPause();
  void DismissStartTipFromButton();
  void HideStartMarker();
  void ShowSecondLevelStartTip();

  // Wired to the scene's buttons and events.
  void ShowOpeningTip();
  void ShowOpeningPageTwo();
  void CountOpeningTap();
  void ShowOpeningPageThree();
  void EnableOpeningButton();
  void Continue();
  void SkipOpening();
  void SkipTutorial();
  void ShowStickTip();
  void ShowTrickTip();
  void CheckAirTrickTip();
  void ShowTrickSummary();
  void ShowTrickSummaryPageTwo();
  void ResumeAfterTrickTips();
  void ShowHoldTipButton();
  void ResumeAfterHoldTip();
  void RestartFirstLevel();
  void RestartSecondLevel();
  void HideAllTips();

  bool IsBikeRotating() const;
  void PlayTipSound();
  void PlayNextSound();
  void PlayContinueSound();

  engine::Coroutine WaitRoutine();
  engine::Coroutine EnableInputRoutine();
  engine::Coroutine TimedTipRoutine();

  static void Reflect(engine::TypeBuilder<TutorialController>& type);

private:
  // Takes a plain reference, so the caller must dereference a Ref that is set; the two helpers
  // below accept the Ref itself.
  static void Show(UITweenGroup& group);
  static bool IsShowing(const engine::Ref<UITweenGroup>& group);
  static void SetButton(const engine::Ref<DelayedInteractable>& button, bool interactable, float delay);
  void SlideHudButtonsIn();
  void SetGameState(int state);
  void Play(const engine::Ref<engine::AudioClip>& clip);
};
