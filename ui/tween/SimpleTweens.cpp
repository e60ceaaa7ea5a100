/*
 * Runs the small UI animations of menus, panels and the splash scene as DOTween-style tweens on
 * rects, texts, images, materials and canvas groups. Calls start their tweens and return; what
 * must happen at the end, such as switching an object off or enabling input, hangs on a completion
 * callback or a delayed call. Where a late callback could undo a newer call, the component kills
 * the old tween first, by a kept handle or by target. Some components work through others:
 * FadePanel drives three UISlideIn objects, and SceneTweenPanel passes step numbers to a
 * PanelTween.
 */
#include "ui/tween/SimpleTweens.h"

#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/SceneManager.h"
#include "engine/TMP_Text.h"
#include "engine/Transform.h"
#include "engine/tween/MediaShortcuts.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/MotionWidgets.h"
#include "ui/tween/PanelTween.h"

using namespace engine::tween;

namespace {

const engine::AnimationCurve& UiEase() { return GameManager::Instance()->UiEaseCurve; }

engine::ui::RectTransform& OwnRect(const engine::Component& c) {
  return *c.GetComponent<engine::ui::RectTransform>();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void SceneTweenPanel::Reflect(engine::TypeBuilder<SceneTweenPanel>& type) {
  // Start names the coroutine by this string, so the two must change together.
  type.CoroutineMethod("DestroyRoutine", &SceneTweenPanel::DestroyRoutine)
      .Method("PlayFirst", &SceneTweenPanel::PlayFirst)
      .Method("PlaySecond", &SceneTweenPanel::PlaySecond)
      .Method("PlayFirstUnscaled", &SceneTweenPanel::PlayFirstUnscaled)
      .Method("PlaySecondUnscaled", &SceneTweenPanel::PlaySecondUnscaled);
}

// Outside the main menu the panel plays step 0 and stays. In the main menu it plays step 0, or
// goes to step 1 and plays step 2 when ReturnToLevelMenu is set, and the object is destroyed a
// second later. Needs a PanelTween on the same object, which the Play methods below treat as
// optional.
void SceneTweenPanel::Start() {
  auto panel = GetComponent<PanelTween>();
  if (engine::SceneManager::GetActiveScene().name() != texts::scenes::kMainMenu) {
    panel->PlayStep(0);
    return;
  }
  if (!GameManager::Instance()->ReturnToLevelMenu) {
    panel->PlayStep(0);
  } else {
    panel->SetStep(1);
    panel->PlayStep(2);
  }
  StartCoroutine("DestroyRoutine");
}

engine::Coroutine SceneTweenPanel::DestroyRoutine() {
  // Gives the step begun in Start one second to play; a longer one would be cut off.
  co_yield engine::WaitForSeconds{1.0f};
  Destroy(engine::Ref<engine::Object>(gameObject()));
}

void SceneTweenPanel::PlayFirst() {
  if (auto panel = GetComponent<PanelTween>()) panel->PlayStep(0);
}

void SceneTweenPanel::PlaySecond() {
  if (auto panel = GetComponent<PanelTween>()) panel->PlayStep(1);
}

void SceneTweenPanel::PlayFirstUnscaled() {
  if (auto panel = GetComponent<PanelTween>()) panel->PlayStepWith(0, true, 0.0f);
}

void SceneTweenPanel::PlaySecondUnscaled() {
  if (auto panel = GetComponent<PanelTween>()) panel->PlayStepWith(1, true, 0.0f);
}

// ---------------------------------------------------------------------------------------------

void UISlideIn::Reflect(engine::TypeBuilder<UISlideIn>& type) {
  type.Field("Shown", &UISlideIn::Shown)
      .Field("StartPosition", &UISlideIn::StartPosition)
      .Field("EndPosition", &UISlideIn::EndPosition)
      .Field("Duration", &UISlideIn::Duration)
      .Field("Delay", &UISlideIn::Delay)
      .Field("Ease", &UISlideIn::Ease)
      .Field("IndependentUpdate", &UISlideIn::IndependentUpdate)
      .Field("PlayOnStart", &UISlideIn::PlayOnStart)
      .Method("SlideIn", &UISlideIn::SlideIn)
      .Method("SlideInAfter", &UISlideIn::SlideInAfter)
      .Method("SlideOut", &UISlideIn::SlideOut)
      .Method("SlideOutNow", &UISlideIn::SlideOutNow)
      .Method("SetStart", &UISlideIn::SetStart)
      .Method("SetEnd", &UISlideIn::SetEnd);
}

void UISlideIn::Start() {
  if (!PlayOnStart) return;
  // Also clears Shown, so SlideIn passes its guard even if the flag was set beforehand.
  SetStart();
  SlideIn();
}

void UISlideIn::Slide(engine::Vector2 to, float delay) {
  DOAnchorPos(OwnRect(*this), to, Duration).SetUpdate(IndependentUpdate).SetEase(Ease).SetDelay(delay);
}

void UISlideIn::SlideIn() { SlideInAfter(Delay); }

// Shown changes when the slide is ordered, not when it lands, so a second call during the delay or
// the slide does nothing. SlideOut follows the same rule on the way back.
void UISlideIn::SlideInAfter(float delay) {
  if (Shown) return;
  Slide(EndPosition, delay);
  Shown = true;
}

void UISlideIn::SlideOut() {
  if (!Shown) return;
  Slide(StartPosition, Delay);
  Shown = false;
}

// Skips Delay but still animates: with Duration 0.2 and Delay 0.3 the rect arrives after 0.2 s,
// against 0.5 s for SlideOut.
void UISlideIn::SlideOutNow() {
  if (!Shown) return;
  Slide(StartPosition, 0.0f);
  Shown = false;
}

void UISlideIn::SetStart() {
  Shown = false;
  OwnRect(*this).set_anchoredPosition(StartPosition);
}

void UISlideIn::SetEnd() {
  Shown = true;
  OwnRect(*this).set_anchoredPosition(EndPosition);
}

// ---------------------------------------------------------------------------------------------

void BlinkingText::Reflect(engine::TypeBuilder<BlinkingText>& type) {
  type.Field("LowAlpha", &BlinkingText::LowAlpha)
      .Field("HighAlpha", &BlinkingText::HighAlpha)
      .Field("FadeDuration", &BlinkingText::FadeDuration)
      .Method("FadeUp", &BlinkingText::FadeUp)
      .Method("FadeDown", &BlinkingText::FadeDown)
      .Method("MarkShown", &BlinkingText::MarkShown)
      .Method("MarkHidden", &BlinkingText::MarkHidden);
}

void BlinkingText::Start() {
  Text = GetComponent<engine::TMP_Text>();
  // A nearly transparent label counts as hidden: alpha 0.05 gives false, 0.1 gives true.
  IsShown = Text->alpha() >= 0.1f;
}

// One half of the blink; its end starts the other half, so one tween at a time drives the label.
void BlinkingText::BlinkTowards(float alpha) {
  // The callbacks outlive this call, so they hold their own references instead of the bare this
  // pointer.
  engine::Ref<engine::TMP_Text> text = Text;
  engine::Ref<BlinkingText> self(this);
  const bool up = alpha == HighAlpha;
  // Each half replaces the handle, so cycle_ refers to the half now running and one Kill stops the
  // whole blink.
  cycle_ = DOTween::To<float>([text] { return text->alpha(); }, [text](float a) { text->set_alpha(a); }, alpha,
                              FadeDuration)
               .SetTarget(*text)
               .OnComplete([self, up] {
                 if (!self) return;
                 // The downward half leaves the flag alone, so a blinking label counts as shown
                 // even at LowAlpha.
                 if (up) self->MarkShown();
                 self->BlinkTowards(up ? self->LowAlpha : self->HighAlpha);
               });
}

void BlinkingText::FadeUp() {
  if (cycle_.IsActive()) return;
  // A fade-down left running would pull alpha against the blink and mark the label hidden at its
  // end.
  down_.Kill();
  BlinkTowards(HighAlpha);
}

void BlinkingText::FadeDown() {
  // The blink must be killed, since the end of its current half would start another. The new fade
  // begins at the present alpha: a label caught at 0.6 goes from there to LowAlpha, and IsShown
  // turns false only on arrival.
  cycle_.Kill();
  down_.Kill();
  engine::Ref<engine::TMP_Text> text = Text;
  down_ = DOTween::To<float>([text] { return text->alpha(); }, [text](float a) { text->set_alpha(a); }, LowAlpha,
                             FadeDuration)
              .SetTarget(*text)
              .OnComplete(this, &BlinkingText::MarkHidden);
}

void BlinkingText::MarkShown() { IsShown = true; }

void BlinkingText::MarkHidden() { IsShown = false; }

// ---------------------------------------------------------------------------------------------

void IntroTweens::Reflect(engine::TypeBuilder<IntroTweens>& type) {
  type.Field("Popper1", &IntroTweens::Popper1)
      .Field("Popper2", &IntroTweens::Popper2)
      .Field("Spinner1", &IntroTweens::Spinner1)
      .Field("Spinner2", &IntroTweens::Spinner2)
      .Field("Spinner3", &IntroTweens::Spinner3)
      .Field("Image1", &IntroTweens::Image1)
      .Field("Image2", &IntroTweens::Image2)
      .Field("Backdrop", &IntroTweens::Backdrop)
      .Method("TweenIn", &IntroTweens::TweenIn)
      .Method("TweenOut", &IntroTweens::TweenOut)
      .Method("ShowBackdrop", &IntroTweens::ShowBackdrop)
      .Method("LoadMenu", &IntroTweens::LoadMenu)
      .Field("TweenInOnStart", &IntroTweens::TweenInOnStart);
}

void IntroTweens::Start() {
  if (TweenInOnStart) TweenIn();
}

namespace {

constexpr float kIntroDuration = 0.4f;

// LocalAxisAdd turns relative to the current rotation, so 720 makes two full turns and ends at the
// orientation it began with. As an absolute target, 720 would equal 0.
void Spin(engine::Transform& t, float degrees, float delay, Ease ease) {
  DOLocalRotate(t, {0.0f, 0.0f, degrees}, kIntroDuration, RotateMode::LocalAxisAdd).SetEase(ease).SetDelay(delay);
}

void ScaleTo(engine::Transform& t, float scale, float delay, Ease ease) {
  DOScale(t, scale, kIntroDuration).SetEase(ease).SetDelay(delay);
}

void FadeTo(engine::ui::Image& image, float alpha, float delay, Ease ease) {
  DOFade(image, alpha, kIntroDuration).SetEase(ease).SetDelay(delay);
}

}  // namespace

// Images start at alpha 0 and transforms at scale 0, then grow in with staggered delays. Popper2
// ends last, at 0.50 + 0.40 = 0.90 s, which leaves about 1.1 s of rest before TweenOut. OutBack
// overshoots a little before it settles.
void IntroTweens::TweenIn() {
  DOFade(*Image1, 0.0f, 0.0f);
  DOFade(*Image2, 0.0f, 0.0f);
  for (const engine::Ref<engine::Transform>& t : {Popper1, Popper2, Spinner1, Spinner2, Spinner3}) DOScale(*t, 0.0f, 0.0f);
  const Ease e = Ease::OutBack;
  Spin(*Spinner1, 720.0f, 0.10f, e);
  Spin(*Spinner2, -720.0f, 0.13f, e);
  Spin(*Spinner3, 720.0f, 0.16f, e);
  ScaleTo(*Spinner1, 1.0f, 0.10f, e);
  ScaleTo(*Spinner2, 1.0f, 0.15f, e);
  ScaleTo(*Spinner3, 1.0f, 0.12f, e);
  ScaleTo(*Popper1, 1.0f, 0.40f, e);
  ScaleTo(*Popper2, 1.0f, 0.50f, e);
  FadeTo(*Image1, 1.0f, 0.43f, e);
  FadeTo(*Image2, 1.0f, 0.42f, e);
  // Starts the chain to the menu: TweenOut after 2.0 s and LoadMenu 2.0 s after that, so about 4 s
  // in all.
  DOVirtual::DelayedCall(2.0f, this, &IntroTweens::TweenOut, true);
}

// Reverses the turns of TweenIn and continues from the present values, so it expects that
// animation to have finished.
void IntroTweens::TweenOut() {
  const Ease e = Ease::InBack;
  Spin(*Spinner1, -720.0f, 0.10f, e);
  Spin(*Spinner2, 720.0f, 0.13f, e);
  Spin(*Spinner3, -720.0f, 0.16f, e);
  ScaleTo(*Spinner1, 0.0f, 0.20f, e);
  ScaleTo(*Spinner2, 0.0f, 0.25f, e);
  ScaleTo(*Spinner3, 0.0f, 0.22f, e);
  ScaleTo(*Popper1, 0.0f, 0.40f, e);
  ScaleTo(*Popper2, 0.0f, 0.50f, e);
  FadeTo(*Image1, 0.0f, 0.43f, e);
  FadeTo(*Image2, 0.0f, 0.42f, e);
  // The last tween ends at 0.90 s; the backdrop starts 0.35 s later and has 0.75 s before the menu
  // load.
  DOVirtual::DelayedCall(1.25f, this, &IntroTweens::ShowBackdrop, true);
  DOVirtual::DelayedCall(2.0f, this, &IntroTweens::LoadMenu, true);
}

void IntroTweens::ShowBackdrop() { Backdrop->SlideIn(); }

void IntroTweens::LoadMenu() { engine::SceneManager::LoadScene(texts::scenes::kMainMenu); }

// ---------------------------------------------------------------------------------------------

void UIMaterialFade::Reflect(engine::TypeBuilder<UIMaterialFade>& type) {
  type.Method("FadeIn", &UIMaterialFade::FadeIn)
      .Method("FadeInOver", &UIMaterialFade::FadeInOver)
      .Method("FadeOut", &UIMaterialFade::FadeOut)
      .Method("FadeOutDelayed", &UIMaterialFade::FadeOutDelayed)
      .Method("FadeOutOver", &UIMaterialFade::FadeOutOver)
      .Method("HideGraphic", &UIMaterialFade::HideGraphic);
}

void UIMaterialFade::Start() {
  Graphic = GetComponent<engine::ui::Image>();
  Material = Graphic->material();
}

void UIMaterialFade::FadeIn() { FadeInOver(0.2f); }

void UIMaterialFade::FadeInOver(float duration) {
  // A fade-out still running would switch the image off when it ends.
  fadeOut_.Kill();
  Graphic->set_enabled(true);
  // SetUpdate(true) lets the fade run while the time scale is 0.
  DOFloat(*Material, 1.0f, texts::shaderprops::kUiFade, duration).SetUpdate(true);
}

void UIMaterialFade::FadeOut() { FadeOutOver(0.2f); }

// The image goes off 0.4 + 0.2 = 0.6 s after the call. The handle covers the wait too, so a
// FadeInOver during the delay cancels it. Unlike FadeOutOver, this one does not ask for unscaled
// time.
void UIMaterialFade::FadeOutDelayed() {
  fadeOut_ = DOFloat(*Material, 0.0f, texts::shaderprops::kUiFade, 0.2f)
                 .SetDelay(0.4f)
                 .OnComplete(this, &UIMaterialFade::HideGraphic);
}

void UIMaterialFade::FadeOutOver(float duration) {
  fadeOut_ = DOFloat(*Material, 0.0f, texts::shaderprops::kUiFade, duration)
                 .SetUpdate(true)
                 .OnComplete(this, &UIMaterialFade::HideGraphic);
}

void UIMaterialFade::HideGraphic() { Graphic->set_enabled(false); }

// ---------------------------------------------------------------------------------------------

void UISlideTween::Reflect(engine::TypeBuilder<UISlideTween>& type) {
  type.Field("PanelA", &UISlideTween::PanelA)
      .Field("PanelB", &UISlideTween::PanelB)
      .Field("PanelC", &UISlideTween::PanelC)
      .Field("FadeImage", &UISlideTween::FadeImage)
      .Method("SetHidden", &UISlideTween::SetHidden)
      .Method("SlideIn", &UISlideTween::SlideIn)
      .Method("SlideOut", &UISlideTween::SlideOut);
}

void UISlideTween::Start() { SetHidden(); }

void UISlideTween::SetHidden() {
  DOAnchorPosX(*PanelA, -1300.0f, 0.0f);
  DOAnchorPosX(*PanelB, 1300.0f, 0.0f);
  DOAnchorPosX(*PanelC, 1300.0f, 0.0f);
  DOFade(*FadeImage, 0.0f, 0.0f);
}

void UISlideTween::SlideIn() {
  // Starts from the hidden layout each time, so a repeated call plays the full entrance again.
  SetHidden();
  OwnRect(*this).set_anchoredPosition({0.0f, 0.0f});
  // Equal durations make the parts arrive together over different distances: PanelA covers 1342
  // units, PanelB 1300 and PanelC 1173.
  DOAnchorPosX(*PanelA, 42.0f, 0.3f).SetEase(UiEase());
  DOAnchorPosX(*PanelB, 0.0f, 0.3f).SetEase(UiEase());
  DOFade(*FadeImage, 1.0f, 0.3f).SetEase(UiEase());
  DOAnchorPosX(*PanelC, 127.0f, 0.3f).SetEase(UiEase());
}

void UISlideTween::SlideOut() {
  DOAnchorPosX(*PanelA, -1300.0f, 0.3f).SetEase(UiEase());
  DOAnchorPosX(*PanelB, 1300.0f, 0.3f).SetEase(UiEase());
  DOFade(*FadeImage, 0.0f, 0.3f).SetEase(UiEase());
  DOAnchorPosX(*PanelC, 1300.0f, 0.3f).SetEase(UiEase());
}

// ---------------------------------------------------------------------------------------------

void FadeScalePanel::Reflect(engine::TypeBuilder<FadeScalePanel>& type) {
  type.Field("Group", &FadeScalePanel::Group)
      .Method("SetAlpha", &FadeScalePanel::SetAlpha)
      .Method("Show", &FadeScalePanel::Show)
      .Method("Hide", &FadeScalePanel::Hide)
      .Method("HideNow", &FadeScalePanel::HideNow)
      .Method("EnableInput", &FadeScalePanel::EnableInput)
      .Method("DisableInput", &FadeScalePanel::DisableInput);
}

// Show, Hide and HideNow use Rect, so this must run before them.
void FadeScalePanel::Start() { Rect = GetComponent<engine::ui::RectTransform>(); }

void FadeScalePanel::SetAlpha(float alpha) { Group->set_alpha(alpha); }

// The input switch rides on the fade's end: a fade of an earlier call must not undo a later one.
void FadeScalePanel::KillRunning() {
  // Passing false stops the tweens without completing them, so values stay where they are and no
  // input callback fires.
  DOKill(*Group, false);
  DOKill(*Rect, false);
}

// The panel lands at 0.3 s, but input is enabled only when the fade ends at 0.5 s. The fade
// continues from the present alpha, while the position jumps to 150 so that the drop has the same
// length each time.
void FadeScalePanel::Show() {
  KillRunning();
  DOFade(*Group, 1.0f, 0.5f).OnComplete(this, &FadeScalePanel::EnableInput);
  Rect->set_anchoredPosition({0.0f, 150.0f});
  DOAnchorPosY(*Rect, 0.0f, 0.3f);
}

// Input goes off with the end of the fade at 0.25 s; the move runs on unseen until 0.5 s.
void FadeScalePanel::Hide() {
  KillRunning();
  DOFade(*Group, 0.0f, 0.25f).OnComplete(this, &FadeScalePanel::DisableInput);
  DOAnchorPosY(*Rect, 150.0f, 0.5f);
}

void FadeScalePanel::HideNow() {
  KillRunning();
  Group->set_alpha(0.0f);
  // Called directly because there is no fade here whose end could do it.
  DisableInput();
  DOAnchorPosY(*Rect, 150.0f, 0.5f);
}

// interactable lets the controls respond, and blocksRaycasts makes the group catch pointer hits.
// With the second off, clicks reach what lies behind an invisible panel.
void FadeScalePanel::EnableInput() {
  Group->set_interactable(true);
  Group->set_blocksRaycasts(true);
}

void FadeScalePanel::DisableInput() {
  Group->set_interactable(false);
  Group->set_blocksRaycasts(false);
}

// ---------------------------------------------------------------------------------------------

void FadePanel::Reflect(engine::TypeBuilder<FadePanel>& type) {
  type.Field("SlideA", &FadePanel::SlideA)
      .Field("SlideB", &FadePanel::SlideB)
      .Field("SlideC", &FadePanel::SlideC)
      .Field("Group", &FadePanel::Group)
      .Field("Label", &FadePanel::Label)
      .Field("Target", &FadePanel::Target)
      .Method("Show", &FadePanel::Show)
      .Method("Hide", &FadePanel::Hide)
      .Method("ShowTarget", &FadePanel::ShowTarget)
      .Method("HideTarget", &FadePanel::HideTarget)
      .Method("LoadScene", &FadePanel::LoadScene);
}

void FadePanel::Show() {
  // A hide still fading would switch the target off after this show.
  hideFade_.Kill();
  // Besides moving the slide, this clears Shown; SlideIn would otherwise return at once for a
  // slide still marked shown.
  SlideA->SetStart();
  SlideA->SlideIn();
  Group->set_alpha(0.0f);
  DOFade(*Group, 1.0f, 0.5f).SetDelay(0.15f);
  SlideB->SetStart();
  SlideB->SlideIn();
  SlideC->SetStart();
  SlideC->SlideIn();
  Label->set_alpha(0.0f);
  DOFade(*Label, 1.0f, 0.5f).SetDelay(0.15f);
}

void FadePanel::Hide() {
  SlideA->SlideOutNow();
  SlideB->SlideOutNow();
  SlideC->SlideOutNow();
  // Target goes off only after the 0.5 s fade, which gives the label time to fade as well. The
  // handle lets Show cancel both the fade and the switch-off.
  hideFade_ = DOFade(*Group, 0.0f, 0.5f).OnComplete(this, &FadePanel::HideTarget);
  DOFade(*Label, 0.0f, 0.5f);
}

void FadePanel::ShowTarget() { Target->SetActive(true); }

void FadePanel::HideTarget() { Target->SetActive(false); }

void FadePanel::LoadScene() { engine::SceneManager::LoadScene(texts::scenes::kHub); }
