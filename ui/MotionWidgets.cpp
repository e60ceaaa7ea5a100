/*
 * Small, separate UI components that slide, fade, pulse, tint or align elements. Some play tweens
 * when called or when a pointer event arrives; others watch a value in Update and touch their
 * target only when it has changed. Tweens with SetUpdate(true) run on unscaled time and so also
 * play while the time scale is 0, while those without it follow game time. References to a
 * component's own object are fetched in Awake or Start, so methods that use them must not be
 * called earlier. The two sliding panels share the tab positions and protect a new entry from the
 * switch-off of an earlier slide out.
 */
#include "ui/MotionWidgets.h"

#include <cmath>

#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Mathf.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/TMP_Text.h"
#include "engine/tween/MediaShortcuts.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "ui/tween/ScrollSnap.h"

using namespace engine::tween;

namespace {

// Used for both MenuSlidePanel's tab and BlurSlidePanel's panel. The two positions share the same
// y, so tweens on x alone, over 548 units, lead exactly from one to the other.
const engine::Vector2 kTabShown{-88.0f, 14.0f};
const engine::Vector2 kTabHidden{460.0f, 14.0f};
constexpr float kBlurOn = 6.0f;
// Colour of a lit mark in UIBlinkSequence, about 41, 37, 36 in 8-bit values; unlit marks are
// white.
const engine::Color kDarkMark{0.1607843f, 0.145098f, 0.1411765f, 1.0f};

}  // namespace

// ---------------------------------------------------------------------------------------------

void MenuBackground::Reflect(engine::TypeBuilder<MenuBackground>& type) {
  type.Field("activeImage", &MenuBackground::activeImage)
      .Field("shownPicture", &MenuBackground::shownPicture)
      .Field("image1", &MenuBackground::image1)
      .Field("image2", &MenuBackground::image2)
      .Field("selectionSource", &MenuBackground::selectionSource);
}

// Pictures count from 1 and the source's index from 0, so index 2 asks for picture 3. Comparing
// with shownPicture keeps the cross-fade from starting again on each frame.
void MenuBackground::Update() {
  const int picture = selectionSource->CurrentIndex + 1;
  if (picture == shownPicture) return;
  CrossFadeTo(picture);
  shownPicture = picture;
}

// The two images take turns. With activeImage 1, image1 fades out while image2 gets the new sprite
// and fades in, and activeImage becomes 2, so the next change runs the other way.
void MenuBackground::CrossFadeTo(int picture) {
  engine::ui::Image& from = activeImage == 1 ? *image1 : *image2;
  engine::ui::Image& to = activeImage == 1 ? *image2 : *image1;
  DOFade(from, 0.0f, 0.2f);
  LoadPicture(to, picture);
  DOFade(to, 1.0f, 0.2f);
  activeImage = activeImage == 1 ? 2 : 1;
}

void MenuBackground::LoadPicture(engine::ui::Image& image, int picture) {
  const auto& names = texts::uiresources::kMenuBackgrounds;
  // Pictures 1 to 4 map to names 0 to 3; any other number falls back to the last name in the list.
  const std::size_t index = picture >= 1 && picture <= 4 ? static_cast<std::size_t>(picture - 1) : names.size() - 1;
  image.set_sprite(engine::Resources::Load<engine::Sprite>(names[index]));
}

// ---------------------------------------------------------------------------------------------

void MenuSlidePanel::Reflect(engine::TypeBuilder<MenuSlidePanel>& type) {
  type.Field("elementA", &MenuSlidePanel::elementA)
      .Field("elementB", &MenuSlidePanel::elementB)
      .Field("elementC", &MenuSlidePanel::elementC)
      .Field("tabD", &MenuSlidePanel::tabD)
      .Field("slideOutAtStart", &MenuSlidePanel::slideOutAtStart)
      .Method("SlideIn", &MenuSlidePanel::SlideIn)
      .Method("SlideInWithoutTab", &MenuSlidePanel::SlideInWithoutTab)
      .Method("SlideOut", &MenuSlidePanel::SlideOut);
}

void MenuSlidePanel::Start() {
  canvas = GetComponent<engine::ui::Canvas>();
  // Either starts parked off screen with the canvas off, or starts fully shown and slides away at
  // once.
  if (!slideOutAtStart) {
    SetHidden();
    return;
  }
  canvas->set_enabled(true);
  ShowImmediate();
  SlideOut();
}

// These are the positions where SlideOut ends, so a panel hidden here and one that slid out start
// their next slide in from the same place.
void MenuSlidePanel::SetHidden() {
  elementA->set_anchoredPosition({-2100.0f, 0.0f});
  elementB->set_anchoredPosition({-2753.0f, 0.0f});
  elementC->set_anchoredPosition({-3845.0f, 0.0f});
  tabD->set_anchoredPosition(kTabHidden);
  canvas->set_enabled(false);
}

void MenuSlidePanel::ShowImmediate() {
  elementA->set_anchoredPosition({0.0f, 0.0f});
  elementB->set_anchoredPosition({0.0f, 0.0f});
  elementC->set_anchoredPosition({0.0f, 0.0f});
  tabD->set_anchoredPosition(kTabShown);
}

void MenuSlidePanel::SlideLayersIn() {
  // An out slide still running would switch the canvas off after this slide in.
  outA_.Kill();
  canvas->set_enabled(true);
  // The three layers start together but take 0.15, 0.2 and 0.3 s, so they arrive one after
  // another.
  DOAnchorPosX(*elementA, 0.0f, 0.15f).SetEase(Ease::InOutSine).SetUpdate(true);
  DOAnchorPosX(*elementB, 0.0f, 0.2f).SetEase(Ease::InOutSine).SetUpdate(true);
  DOAnchorPosX(*elementC, 0.0f, 0.3f).SetEase(Ease::InOutSine).SetUpdate(true);
}

void MenuSlidePanel::SlideIn() {
  SlideLayersIn();
  // The tab waits 0.2 s and then moves for 0.3 s, arriving 0.2 s after the slowest layer.
  DOAnchorPosX(*tabD, kTabShown.x, 0.3f).SetDelay(0.2f).SetEase(Ease::InOutSine).SetUpdate(true);
}

// Leaves the tab where it is, which after SetHidden is off screen.
void MenuSlidePanel::SlideInWithoutTab() { SlideLayersIn(); }

void MenuSlidePanel::SlideOut() {
  // The canvas is switched off when this layer arrives. The other two layers take the same 0.3 s
  // and the tab only 0.15 s, so a change to one duration must keep the others from being cut off.
  // The handle is kept so that SlideLayersIn can cancel the switch-off.
  outA_ = DOAnchorPosX(*elementA, -2100.0f, 0.3f).SetEase(Ease::InOutSine).OnComplete(this, &MenuSlidePanel::HideCanvas);
  DOAnchorPosX(*elementB, -2753.0f, 0.3f).SetEase(Ease::InOutSine);
  DOAnchorPosX(*elementC, -3845.0f, 0.3f).SetEase(Ease::InOutSine);
  DOAnchorPosX(*tabD, kTabHidden.x, 0.15f).SetEase(Ease::InOutSine);
}

void MenuSlidePanel::HideCanvas() { canvas->set_enabled(false); }

// ---------------------------------------------------------------------------------------------

void BlurSlidePanel::Reflect(engine::TypeBuilder<BlurSlidePanel>& type) {
  type.Field("blurGraphic", &BlurSlidePanel::blurGraphic)
      .Field("panel", &BlurSlidePanel::panel)
      .Field("slideOutAtStart", &BlurSlidePanel::slideOutAtStart)
      .Method("SlideIn", &BlurSlidePanel::SlideIn)
      .Method("BlurIn", &BlurSlidePanel::BlurIn)
      .Method("SlideOut", &BlurSlidePanel::SlideOut)
      .Method("Hide", &BlurSlidePanel::Hide);
}

void BlurSlidePanel::Start() {
  canvas = GetComponent<engine::ui::Canvas>();
  // Fetched before the branch below, because both ResetHidden and ShowImmediate write to the
  // material through Begin.
  blurMaterial = blurGraphic->material();
  if (!slideOutAtStart) {
    ResetHidden();
    return;
  }
  ShowImmediate();
  SlideOut();
}

// Every entry starts from a clean blur, and a switch-off still pending from a slide out must not
// hide what this entry shows.
void BlurSlidePanel::Begin() {
  DOKill(*blurMaterial, false);
  pendingHide_.Kill();
}

// Hidden here means no blur and the panel off screen; canvas and graphic stay enabled, unlike
// after Hide.
void BlurSlidePanel::ResetHidden() {
  Begin();
  canvas->set_enabled(true);
  blurGraphic->set_enabled(true);
  blurMaterial->SetFloat(texts::shaderprops::kBlurAmount, 0.0f);
  panel->set_anchoredPosition(kTabHidden);
}

void BlurSlidePanel::ShowImmediate() {
  Begin();
  canvas->set_enabled(true);
  blurGraphic->set_enabled(true);
  blurMaterial->SetFloat(texts::shaderprops::kBlurAmount, kBlurOn);
  panel->set_anchoredPosition(kTabShown);
}

// The blur rises from 0 to full strength in 0.75 s on unscaled time, so it also plays while the
// game is paused by a time scale of 0. Without withPanel the panel keeps its current position.
void BlurSlidePanel::Show(bool withPanel) {
  Begin();
  canvas->set_enabled(true);
  blurGraphic->set_enabled(true);
  blurMaterial->SetFloat(texts::shaderprops::kBlurAmount, 0.0f);
  DOFloat(*blurMaterial, kBlurOn, texts::shaderprops::kBlurAmount, 0.75f).SetUpdate(true);
  if (withPanel)
    DOAnchorPosX(*panel, kTabShown.x, 0.3f).SetDelay(0.2f).SetEase(Ease::InOutSine).SetUpdate(true);
}

void BlurSlidePanel::SlideIn() { Show(true); }

void BlurSlidePanel::BlurIn() { Show(false); }

void BlurSlidePanel::SlideOut() {
  // Stops a blur still rising, so that it doesn't work against the fade down. The value stays
  // where it was, and the new tween starts from there.
  DOKill(*blurMaterial, false);
  DOFloat(*blurMaterial, 0.0f, texts::shaderprops::kBlurAmount, 0.4f);
  DOAnchorPosX(*panel, kTabHidden.x, 0.15f).SetEase(Ease::InOutSine);
  pendingHide_.Kill();
  // The call comes after the panel's 0.15 s slide but before the 0.4 s blur fade is over; Hide
  // then stops that fade. An earlier pending call is killed first so that only one is waiting.
  pendingHide_ = DOVirtual::DelayedCall(0.3f, this, &BlurSlidePanel::Hide, false);
}

void BlurSlidePanel::Hide() {
  DOKill(*blurMaterial, false);
  blurGraphic->set_enabled(false);
  canvas->set_enabled(false);
}

// ---------------------------------------------------------------------------------------------

void UIBounce::Reflect(engine::TypeBuilder<UIBounce>& type) { (void)type; }

// The rest position is taken once, before OnEnable first moves the element, and serves as the
// fixed point for each later start and reset.
void UIBounce::Awake() {
  target = GetComponent<engine::ui::RectTransform>();
  startPosition = target->anchoredPosition3D();
}

void UIBounce::OnEnable() {
  DOAnchorPosX(*target, startPosition.x - 15.0f, 0.4f).SetLoops(-1, LoopType::Yoyo);
}

// The endless tween has to be killed by hand. Putting the element back at rest makes the next
// OnEnable swing between the same two points, rest and 15 units to its left.
void UIBounce::OnDisable() {
  DOKill(*target, false);
  target->set_anchoredPosition3D(startPosition);
}

// ---------------------------------------------------------------------------------------------

void UIColorSync::Reflect(engine::TypeBuilder<UIColorSync>& type) {
  type.Field("graphicA", &UIColorSync::graphicA).Field("graphicB", &UIColorSync::graphicB);
}

void UIColorSync::Start() { sourceColor = GetComponent<engine::ui::CanvasRenderer>(); }

// Copies the renderer's colour, which is where a button's tint transition is applied, to up to two
// other graphics. Unset graphics are skipped, and equal colours are not written again, which saves
// needless redraws.
void UIColorSync::Update() {
  const engine::Color c = sourceColor->GetColor();
  for (const auto& g : {graphicA, graphicB})
    if (g && g->color() != c) g->set_color(c);
}

// ---------------------------------------------------------------------------------------------

void UIToggleTween::Reflect(engine::TypeBuilder<UIToggleTween>& type) {
  type.Field("targetGraphic", &UIToggleTween::targetGraphic)
      .Field("normalColor", &UIToggleTween::normalColor)
      .Field("pressedColor", &UIToggleTween::pressedColor)
      .Field("duration", &UIToggleTween::duration);
}

void UIToggleTween::Start() {
  button = GetComponent<engine::ui::Button>();
  if (!button->interactable()) set_enabled(false);
}

// Switches the component off once the button stops being interactable. Nothing in this class
// switches it on again.
void UIToggleTween::Update() {
  if (!button->interactable() && enabled()) set_enabled(false);
}

void UIToggleTween::OnPointerDown(engine::ui::PointerEventData&) {
  DOColor(*targetGraphic, pressedColor, duration);
  pressed = true;
}

void UIToggleTween::OnPointerUp(engine::ui::PointerEventData&) {
  DOColor(*targetGraphic, normalColor, duration);
  pressed = false;
}

// Shows the normal colour but leaves pressed set, so that a finger or pointer sliding back in
// while still held gets the pressed colour again from OnPointerEnter.
void UIToggleTween::OnPointerExit(engine::ui::PointerEventData&) { DOColor(*targetGraphic, normalColor, duration); }

void UIToggleTween::OnPointerEnter(engine::ui::PointerEventData&) {
  if (pressed) DOColor(*targetGraphic, pressedColor, duration);
}

// ---------------------------------------------------------------------------------------------

void UIScalePulse::Reflect(engine::TypeBuilder<UIScalePulse>& type) {
  type.Field("normalScale", &UIScalePulse::normalScale)
      .Field("pulseScale", &UIScalePulse::pulseScale)
      .Method("Grow", &UIScalePulse::Grow)
      .Method("Shrink", &UIScalePulse::Shrink)
      .Method("LogGrow", &UIScalePulse::LogGrow)
      .Method("LogShrink", &UIScalePulse::LogShrink);
}

void UIScalePulse::Grow() { DOScale(transform(), pulseScale, 0.1f); }

void UIScalePulse::Shrink() { DOScale(transform(), normalScale, 0.1f); }

void UIScalePulse::LogGrow() { engine::Debug::Log(texts::uilogs::kScalePulseGrow); }

void UIScalePulse::LogShrink() { engine::Debug::Log(texts::uilogs::kScalePulseShrink); }

// ---------------------------------------------------------------------------------------------

void HintArrow::Reflect(engine::TypeBuilder<HintArrow>& type) {
  type.Field("baseX", &HintArrow::baseX)
      .Field("baseY", &HintArrow::baseY)
      .Field("startOnItsOwn", &HintArrow::startOnItsOwn)
      .Method("StartShow", &HintArrow::StartShow)
      .CoroutineMethod("ShowRoutine", &HintArrow::ShowRoutine)
      .Method("Stop", &HintArrow::Stop)
      .Method("Hide", &HintArrow::Hide)
      .Method("Restart", &HintArrow::Restart);
}

void HintArrow::Start() {
  arrow = GetComponent<engine::ui::RectTransform>();
  if (startOnItsOwn) StartShow(0.0f);
}

void HintArrow::StartShow(float delay) { StartCoroutine("ShowRoutine", delay); }

// Started by name with the delay as its argument. The wait is in real time; the swing then runs
// without end until Stop or Hide kills it.
engine::Coroutine HintArrow::ShowRoutine(float delay) {
  co_yield engine::WaitForSecondsRealtime{delay};
  DOAnchorPosX(*arrow, baseX + 20.0f, 0.6f).SetLoops(-1, LoopType::Yoyo);
}

void HintArrow::Stop() { DOKill(*arrow, false); }

void HintArrow::Hide() { DOKill(*arrow, false); }

// The swing runs between the arrow's position at its start and baseX + 20, so the arrow is put
// back on its base first.
void HintArrow::Restart() {
  arrow->set_anchoredPosition({baseX, baseY});
  StartShow(0.0f);
}

// ---------------------------------------------------------------------------------------------

void UIBlinkSequence::Reflect(engine::TypeBuilder<UIBlinkSequence>& type) {
  type.Field("marks", &UIBlinkSequence::marks)
      .Method("Play", &UIBlinkSequence::Play)
      .CoroutineMethod("BlinkRoutine", &UIBlinkSequence::BlinkRoutine)
      .Method("SetLit", &UIBlinkSequence::SetLit);
}

// The routine is stopped before the marks are cleared; otherwise an earlier run would go on
// darkening marks beside the new one. It is stopped by name, which works because it is also
// started by name.
void UIBlinkSequence::Play(int count) {
  StopCoroutine("BlinkRoutine");
  for (const auto& m : marks) m->set_color(engine::Color::white());
  StartCoroutine("BlinkRoutine", count);
}

// Darkens the first count marks in turn. With count 3 they change at about 0.75, 0.95 and 1.15 s.
// count must not exceed the number of marks.
engine::Coroutine UIBlinkSequence::BlinkRoutine(int count) {
  co_yield engine::WaitForSeconds{0.75f};
  for (int i = 0; i < count; ++i) {
    engine::at(marks, i)->set_color(kDarkMark);
    co_yield engine::WaitForSeconds{0.2f};
  }
}

// Shows the end state of the blink at once, with the first count marks dark and the rest white.
void UIBlinkSequence::SetLit(int count) {
  for (const auto& m : marks) m->set_color(engine::Color::white());
  for (int i = 0; i < count; ++i) engine::at(marks, i)->set_color(kDarkMark);
}

// ---------------------------------------------------------------------------------------------

void PulseHint::Reflect(engine::TypeBuilder<PulseHint>& type) {
  type.Method("StartPulse", &PulseHint::StartPulse).Method("StopPulse", &PulseHint::StopPulse);
}

void PulseHint::Start() {
  target = GetComponent<engine::ui::RectTransform>();
  image = GetComponent<engine::ui::Image>();
  pulseSequence = DOTween::Sequence();
  pulseSequence.Append(DOFade(*image, 0.2f, 0.4f)).Append(DOFade(*image, 0.0f, 0.4f)).AppendInterval(0.25f);
  // The scale tween spans one whole cycle: 0.4 + 0.4 + 0.25 = 1.05 s. It is inserted at 0 to run
  // beside the fades, and the length is read before loops are set.
  pulseSequence.Insert(0.0f, DOScale(*target, 4.0f, pulseSequence.Duration(false)));
  pulseSequence.SetLoops(-1, LoopType::Restart).SetUpdate(true);
  // Built once and kept paused; StartPulse and StopPulse only play and pause it.
  pulseSequence.Pause();
}

// Scale and alpha are set to 0 before playing, so the image doesn't show at full size or opacity
// when it is enabled.
void PulseHint::StartPulse() {
  image->set_enabled(true);
  target->set_localScale(engine::Vector3::zero());
  engine::Color c = image->color();
  c.a = 0.0f;
  image->set_color(c);
  pulseSequence.Play();
}

void PulseHint::StopPulse() {
  image->set_enabled(false);
  pulseSequence.Pause();
}

// ---------------------------------------------------------------------------------------------

void UIScaleToFit::Reflect(engine::TypeBuilder<UIScaleToFit>& type) {
  type.Field("reference", &UIScaleToFit::reference)
      .Field("baseRatio", &UIScaleToFit::baseRatio)
      .Field("scaleFactor", &UIScaleToFit::scaleFactor);
}

void UIScaleToFit::Start() { target = GetComponent<engine::ui::RectTransform>(); }

void UIScaleToFit::Update() {
  const float ratio = target->rect().width / reference->rect().width;
  if (ratio == lastRatio) return;
  lastRatio = ratio;
  // Shrinks the element as it grows wider against the reference. With baseRatio 0.5, a ratio of
  // 0.8 gives 0.625, while 0.4 gives 1.25 and is held at 1; scaleFactor is applied after the
  // clamp, so the result can lie outside 0.5 to 1.
  const float s = engine::Mathf::Clamp(baseRatio / ratio, 0.5f, 1.0f) * scaleFactor;
  target->set_localScale({s, s, s});
}

// ---------------------------------------------------------------------------------------------

void UIFollowAngles::Reflect(engine::TypeBuilder<UIFollowAngles>& type) {
  type.Field("watchedText", &UIFollowAngles::watchedText);
}

void UIFollowAngles::Start() { target = GetComponent<engine::ui::RectTransform>(); }

// Keeps the target at the lower left corner of the text's bounds. The bounds are relative to the
// text object, so its anchored position is added. Only a change of that corner triggers an update.
void UIFollowAngles::Update() {
  const engine::Vector3 min = watchedText->bounds().min();
  if (min.x == lastX && min.y == lastY) return;
  lastX = min.x;
  lastY = min.y;
  const engine::Vector2 own = watchedText->GetComponent<engine::ui::RectTransform>()->anchoredPosition();
  target->set_anchoredPosition({min.x + own.x, min.y + own.y});
}

// ---------------------------------------------------------------------------------------------

void UITiltFollow::Reflect(engine::TypeBuilder<UITiltFollow>& type) {
  type.Field("source", &UITiltFollow::source).Field("offset", &UITiltFollow::offset);
}

void UITiltFollow::Start() { target = GetComponent<engine::ui::RectTransform>(); }

// Turns p counterclockwise about the origin: (100, 0) by 12 degrees becomes about (97.8, 20.8).
engine::Vector2 UITiltFollow::Rotate(engine::Vector2 p, float degrees) {
  const float a = degrees * engine::Mathf::Deg2Rad;
  const float c = std::cos(a), s = std::sin(a);
  return {p.x * c - p.y * s, p.x * s + p.y * c};
}

void UITiltFollow::Update() {
  const engine::Vector2 at = source->anchoredPosition();
  const engine::Rect r = source->rect();
  const engine::Vector2 pivot = source->pivot();
  if (at == lastAnchoredPosition && offset == lastOffset && r.width == lastWidth && pivot == lastPivot) return;
  // Starts half a width to the left of the source's anchored position and, through the pivot term,
  // at its vertical middle. With width 200, height 40, pivot y 0 and no offset, a source at (0, 0)
  // gives (-100, 20). The offset is added before the rotation, so it is turned by the 12 degrees
  // too.
  const engine::Vector2 p{at.x - 0.5f * r.width + offset.x, at.y - (pivot.y - 0.5f) * r.height + offset.y};
  target->set_anchoredPosition(Rotate(p, 12.0f));
  lastAnchoredPosition = at;
  lastOffset = offset;
  lastWidth = r.width;
  lastPivot = pivot;
}
