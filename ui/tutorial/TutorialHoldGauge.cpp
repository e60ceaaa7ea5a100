/*
 * Runs the press-and-hold step of the tutorial and the two zones that report the player's bike to
 * it. Pointer events only change the pressed state; Update turns that state into held time, slow
 * motion and the fill, and finally notifies the controller. Each press rewrites the global time
 * scale, which a release sets to 0 until the gauge is full.
 */
#include "ui/tutorial/TutorialHoldGauge.h"

#include "bike/PlayerInput.h"
#include "core/GameTexts.h"
#include "engine/Collider.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "ui/HudController.h"

void TutorialHoldGauge::Update() {
  if (IsFull) return;
  // The full test comes before the increment: the gauge completes the frame after the time is reached.
  if (HeldTime >= RequiredTime) {
    IsFull = true;
    Fill->set_fillAmount(1.0f);
    // IsFull is already set, so a Lift during or after this call cannot freeze the game again.
    Tutorial->OnHoldGaugeFull();
    Fill->set_enabled(false);
    if (auto group = GetComponent<engine::ui::CanvasGroup>()) {
      group->set_interactable(false);
      group->set_blocksRaycasts(false);
    }
  } else if (IsPressed) {
    // Real time keeps the hold at its stated length; with scaled time at 0.2, one second would
    // take five. Presses of 0.4 and 0.6 seconds together fill a RequiredTime of 1.
    HeldTime += engine::Time::unscaledDeltaTime();
    engine::Time::set_timeScale(0.2f);
    Input->holdingStill = true;
  }
  // RequiredTime must be above zero, as it is the divisor.
  Fill->set_fillAmount(HeldTime / RequiredTime);
}

void TutorialHoldGauge::OnPointerDown(engine::ui::PointerEventData&) { IsPressed = true; }
void TutorialHoldGauge::OnPointerUp(engine::ui::PointerEventData&) { Lift(); }

// An app pause counts as a release, so the hold does not carry on without a new press.
void TutorialHoldGauge::OnApplicationPause(bool paused) {
  if (paused) Lift();
}

void TutorialHoldGauge::Lift() {
  Input->holdingStill = false;
  // The input flag is cleared even when full, but the time scale is then left to the tutorial.
  if (IsFull) return;
  IsPressed = false;
  engine::Time::set_timeScale(0.0f);
}

engine::Ref<engine::Transform> TutorialHoldGauge::FindDeepChild(const engine::Ref<engine::Transform>& parent,
                                                               std::string_view name) {
  // An empty parent gives an empty result, as does a name found nowhere below it.
  if (!parent) return {};
  if (auto found = parent->Find(name)) return found;
  for (int i = 0; i < parent->childCount(); ++i) {
    if (auto found = FindDeepChild(parent->GetChild(i), name)) return found;
  }
  return {};
}

void TutorialHoldGauge::Reflect(engine::TypeBuilder<TutorialHoldGauge>& type) {
  type.Field("RequiredTime", &TutorialHoldGauge::RequiredTime)
      .Field("Fill", &TutorialHoldGauge::Fill)
      .Field("HeldTime", &TutorialHoldGauge::HeldTime)
      .Field("IsFull", &TutorialHoldGauge::IsFull)
      .Field("IsPressed", &TutorialHoldGauge::IsPressed)
      .Field("Input", &TutorialHoldGauge::Input)
      .Field("Tutorial", &TutorialHoldGauge::Tutorial);
}

void TutorialFinishTrigger::OnTriggerEnter(engine::Collider& other) {
  // Other colliders are ignored without using up the single shot.
  if (Fired || !other.CompareTag(texts::tags::kPlayer)) return;
  Tutorial->OnFinish();
  Fired = true;
}

void TutorialFinishTrigger::Reflect(engine::TypeBuilder<TutorialFinishTrigger>& type) {
  type.Field("Tutorial", &TutorialFinishTrigger::Tutorial);
}

void TutorialFailTrigger::OnTriggerEnter(engine::Collider& other) {
  if (Fired || !other.CompareTag(texts::tags::kPlayer)) return;
  Tutorial->OnFail();
  Fired = true;
}

void TutorialFailTrigger::Reflect(engine::TypeBuilder<TutorialFailTrigger>& type) {
  type.Field("Tutorial", &TutorialFailTrigger::Tutorial);
}
