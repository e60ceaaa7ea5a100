/*
 * Measures how long a button is held and reports when the time is reached. The pointer handlers
 * only set IsPressed; HoldGauge::Update turns it into held time, and IsFull then stops the
 * counting until ResetGauge. GaugeResetTrigger drives a gauge from another touch area, and
 * BehaviourToggle switches an event system on or off.
 */
#include "ui/tutorial/HoldGauges.h"

#include "engine/Time.h"
#include "engine/ui/Graphic.h"

void HoldGauge::Update() {
  if (IsFull) return;
  // The full test reads the previous frames' time, so the gauge fills the frame after it is reached.
  if (HeldTime < RequiredTime && !IsPressed) {
    // With a RequiredTime of 1.0, a release at 0.98 empties the gauge, while one at 1.01 still
    // completes it, because the full branch does not look at IsPressed.
    HeldTime = 0.0f;
  } else if (HeldTime >= RequiredTime) {
    IsFull = true;
    Fill->set_fillAmount(1.0f);
    OnFull.Invoke();
    Fill->set_enabled(false);
    DoneIndicator->set_enabled(true);
    StartCoroutine("HideRoutine");
  } else {
    HeldTime += engine::Time::deltaTime();
  }
  Fill->set_fillAmount(HeldTime / RequiredTime);
}

// Waits in real time, so the indicator goes away even if an OnFull listener sets the time scale to
// zero.
engine::Coroutine HoldGauge::HideRoutine() {
  co_yield engine::WaitForSecondsRealtime{0.5f};
  DoneIndicator->set_enabled(false);
}

// Restarts as already pressed, because GaugeResetTrigger calls it from a touch that is down. The
// gauge then fills until something clears IsPressed.
void HoldGauge::ResetGauge() {
  IsFull = false;
  IsPressed = true;
  DoneIndicator->set_enabled(false);
  HeldTime = 0.0f;
  Fill->set_enabled(true);
  StopCoroutine("HideRoutine");
}

void HoldGauge::OnPointerDown(engine::ui::PointerEventData&) { IsPressed = true; }
void HoldGauge::OnPointerUp(engine::ui::PointerEventData&) { IsPressed = false; }
void HoldGauge::Release() { IsPressed = false; }

// A pause counts as a release, so a hold does not carry on by itself when the application comes
// back.
void HoldGauge::OnApplicationPause(bool paused) {
  if (paused) IsPressed = false;
}

void HoldGauge::Reflect(engine::TypeBuilder<HoldGauge>& type) {
  type.Field("RequiredTime", &HoldGauge::RequiredTime)
      .Field("Fill", &HoldGauge::Fill)
      .Field("HeldTime", &HoldGauge::HeldTime)
      .Field("IsFull", &HoldGauge::IsFull)
      .Field("IsPressed", &HoldGauge::IsPressed)
      .Field("DoneIndicator", &HoldGauge::DoneIndicator)
      .Field("OnFull", &HoldGauge::OnFull)
      .Method("Release", &HoldGauge::Release)
      .Method("ResetGauge", &HoldGauge::ResetGauge)
      .CoroutineMethod("HideRoutine", &HoldGauge::HideRoutine);
}

void GaugeResetTrigger::OnPointerDown(engine::ui::PointerEventData&) { Gauge->ResetGauge(); }
void GaugeResetTrigger::OnPointerUp(engine::ui::PointerEventData&) { Gauge->IsPressed = false; }

void GaugeResetTrigger::Reflect(engine::TypeBuilder<GaugeResetTrigger>& type) {
  type.Field("Gauge", &GaugeResetTrigger::Gauge);
}

void BehaviourToggle::Start() { Target = GetComponent<engine::ui::EventSystem>(); }

void BehaviourToggle::SetDisabled(bool disabled) {
  if (Target) Target->set_enabled(!disabled);
}

void BehaviourToggle::Reflect(engine::TypeBuilder<BehaviourToggle>& type) {
  type.Method("SetDisabled", &BehaviourToggle::SetDisabled);
}
