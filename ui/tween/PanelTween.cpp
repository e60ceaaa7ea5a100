/*
 * Poses and animates user-interface objects: SetPose writes a position and an alpha at once, while
 * TweenPose runs the same change over time. PanelTween looks up a numbered step in its own list
 * and hands the values to one of the two for its own game object, and UITweenGroup passes one step
 * number on to a list of such tweens. SetPose, TweenPose and Kill must keep choosing the fade
 * target in the same order, or Kill would miss a running fade.
 */
#include "ui/tween/PanelTween.h"

#include "core/GameManager.h"
#include "engine/GameObject.h"
#include "engine/TMP_Text.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace uitween {

namespace {

engine::Vector2 XY(engine::Vector3 v) { return {v.x, v.y}; }

// With independent set, the tween ignores the time scale and so also runs while the game is
// paused. Without uiEase the tween library's default easing stays in force.
void Settle(engine::tween::Tween& t, float delay, bool independent, bool uiEase) {
  t.SetDelay(delay);
  if (uiEase) t.SetEase(GameManager::Instance()->UiEaseCurve);
  t.SetUpdate(independent);
}

}  // namespace

bool HasFadeTarget(const engine::GameObject& object) {
  return object.GetComponent<engine::ui::CanvasGroup>() || object.GetComponent<engine::TMP_Text>() ||
         object.GetComponent<engine::ui::Image>();
}

// Stops no tween: one still running on the same value writes over this pose at its next update, so
// Kill has to come first where that matters.
void SetPose(engine::GameObject& object, engine::Vector3 position, float alpha) {
  if (auto rect = object.GetComponent<engine::ui::RectTransform>()) rect->set_anchoredPosition(XY(position));
  if (auto group = object.GetComponent<engine::ui::CanvasGroup>()) {
    group->set_alpha(alpha);
  } else if (auto text = object.GetComponent<engine::TMP_Text>()) {
    text->set_alpha(alpha);
  } else if (auto image = object.GetComponent<engine::ui::Image>()) {
    engine::Color c = image->color();
    c.a = alpha;
    image->set_color(c);
  }
}

// Starts up to two separate tweens with the same duration and delay, so that move and fade end
// together. An object without a RectTransform only fades, and one without a fade target only
// moves.
void TweenPose(engine::GameObject& object, engine::Vector3 position, float alpha, float duration, float delay,
               bool independent, bool uiEase) {
  using namespace engine::tween;
  if (auto rect = object.GetComponent<engine::ui::RectTransform>()) {
    Tween t = DOAnchorPos(*rect, XY(position), duration, false);
    Settle(t, delay, independent, uiEase);
  }
  Tween fade;
  if (auto group = object.GetComponent<engine::ui::CanvasGroup>()) {
    fade = DOFade(*group, alpha, duration);
  } else if (auto text = object.GetComponent<engine::TMP_Text>()) {
    fade = DOFade(*text, alpha, duration);
  } else if (auto image = object.GetComponent<engine::ui::Image>()) {
    // The image keeps the red, green and blue it has now; a later colour change is overwritten.
    engine::Color c = image->color();
    c.a = alpha;
    fade = DOColor(*image, c, duration);
  }
  // The handle is still empty when no fade target was found, and then there is nothing to set up.
  if (fade) Settle(fade, delay, independent, uiEase);
}

}  // namespace uitween

void RegisterPanelTweenStep(engine::TypeRegistry& registry) {
  registry.RegisterStruct<PanelTweenStep>("PanelTweenStep")
      .Field("Label", &PanelTweenStep::Label)
      .Field("Alpha", &PanelTweenStep::Alpha)
      .Field("Position", &PanelTweenStep::Position)
      .Field("Duration", &PanelTweenStep::Duration)
      .Field("Delay", &PanelTweenStep::Delay)
      .Field("IndependentUpdate", &PanelTweenStep::IndependentUpdate);
}

void PanelTween::Reflect(engine::TypeBuilder<PanelTween>& type) {
  type.Field("ResetOnStart", &PanelTween::ResetOnStart)
      .Field("StartAlpha", &PanelTween::StartAlpha)
      .Field("StartPosition", &PanelTween::StartPosition)
      .Field("Steps", &PanelTween::Steps)
      .Method("PlayStep", &PanelTween::PlayStep)
      .Method("SetStep", &PanelTween::SetStep)
      .Method("ResetToStart", &PanelTween::ResetToStart)
      .Method("Reset", &PanelTween::Reset)
      .Method("Kill", &PanelTween::Kill)
      .Method("Deactivate", &PanelTween::Deactivate);
}

void PanelTween::Start() {
  if (!ResetOnStart) return;
  // The flag is used up by the reset and reads false from here on.
  ResetOnStart = false;
  ResetToStart();
}

// Step numbers past the end are ignored without a word; callers never pass negative ones.
const PanelTweenStep* PanelTween::StepAt(int step) const {
  // With three steps, 0 to 2 give a step, while -1 and 3 give null, which the callers take as
  // nothing to do. The pointer leads into Steps, so it must not be kept across a change of that
  // list.
  if (step < 0 || static_cast<std::size_t>(step) >= Steps.size()) return nullptr;
  return &Steps[static_cast<std::size_t>(step)];
}

void PanelTween::PlayStep(int step) {
  const PanelTweenStep* s = StepAt(step);
  if (!s) return;
  uitween::TweenPose(*gameObject(), s->Position, s->Alpha, s->Duration, s->Delay, s->IndependentUpdate, true);
}

// Takes pose and duration from the step, but the caller's delay and time mode replace the step's
// own Delay and IndependentUpdate.
void PanelTween::PlayStepWith(int step, bool independentUpdate, float delay) {
  const PanelTweenStep* s = StepAt(step);
  if (!s) return;
  uitween::TweenPose(*gameObject(), s->Position, s->Alpha, s->Duration, delay, independentUpdate, true);
}

void PanelTween::SetStep(int step) {
  const PanelTweenStep* s = StepAt(step);
  if (!s) return;
  uitween::SetPose(*gameObject(), s->Position, s->Alpha);
}

void PanelTween::ResetToStart() { uitween::SetPose(*gameObject(), StartPosition, StartAlpha); }

void PanelTween::Reset() { ResetToStart(); }

void PanelTween::PlayToStart(bool independentUpdate, float duration, float delay) {
  uitween::TweenPose(*gameObject(), StartPosition, StartAlpha, duration, delay, independentUpdate, true);
}

// Passing false stops the tweens where they are; true would make them jump to their end values
// first.
void PanelTween::Kill() {
  engine::GameObject& go = *gameObject();
  if (auto rect = go.GetComponent<engine::ui::RectTransform>()) engine::tween::DOKill(*rect, false);
  if (auto group = go.GetComponent<engine::ui::CanvasGroup>()) {
    engine::tween::DOKill(*group, false);
  } else if (auto text = go.GetComponent<engine::TMP_Text>()) {
    engine::tween::DOKill(*text, false);
  } else if (auto image = go.GetComponent<engine::ui::Image>()) {
    engine::tween::DOKill(*image, false);
  }
}

void PanelTween::Deactivate() { gameObject()->SetActive(false); }

// DeactivateRoutine is started and stopped by its name, so the string registered here must stay
// equal to the one in PlayStepThenDeactivate.
void UITweenGroup::Reflect(engine::TypeBuilder<UITweenGroup>& type) {
  type.Field("Tweens", &UITweenGroup::Tweens)
      .Method("PlayStep", &UITweenGroup::PlayStep)
      .Method("KillAll", &UITweenGroup::KillAll)
      .Method("PlayStepThenDeactivate", &UITweenGroup::PlayStepThenDeactivate)
      .CoroutineMethod("DeactivateRoutine", &UITweenGroup::DeactivateRoutine);
}

// The same number can mean a different pose for each tween, and a tween with a shorter step list
// just stays as it is.
void UITweenGroup::PlayStep(int step) {
  for (const auto& t : Tweens) t->PlayStep(step);
}

void UITweenGroup::KillAll() {
  for (const auto& t : Tweens) t->Kill();
}

void UITweenGroup::PlayStepThenDeactivate(int step, float delay) {
  StopCoroutine("DeactivateRoutine");
  PlayStep(step);
  if (gameObject()->activeSelf()) StartCoroutine("DeactivateRoutine", delay);
}

engine::Coroutine UITweenGroup::DeactivateRoutine(float delay) {
  // Waits in real time, so the object is switched off even while the time scale is zero.
  co_yield engine::WaitForSecondsRealtime{delay};
  gameObject()->SetActive(false);
}
