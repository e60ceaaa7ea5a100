/*
 * Controls what lies over a level: the menu views, the overlay that stops game time, and the
 * reaction to a lost focus. Most views first reset all eleven elements and then play step 0 of the
 * ones they need, so a view does not depend on which one was up before. The overlay sets the time
 * scale to 0 and for that reason runs its own tweens and its delayed switch-off on unscaled time.
 * The focus part holds one flag that pairs each reported loss with a single return.
 */
#include "ui/ScreenGroups.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "ui/HudController.h"
#include "ui/tween/PanelTween.h"

using namespace engine::tween;

void ScreenGroup::Reflect(engine::TypeBuilder<ScreenGroup>& type) {
  type.Field("element1", &ScreenGroup::element1)
      .Field("element2", &ScreenGroup::element2)
      .Field("element3", &ScreenGroup::element3)
      .Field("element4", &ScreenGroup::element4)
      .Field("element5", &ScreenGroup::element5)
      .Field("element6", &ScreenGroup::element6)
      .Field("element7", &ScreenGroup::element7)
      .Field("element8", &ScreenGroup::element8)
      .Field("element9", &ScreenGroup::element9)
      .Field("element10", &ScreenGroup::element10)
      .Field("element11", &ScreenGroup::element11)
      .Method("ResetAll", &ScreenGroup::ResetAll)
      .Method("ShowBase", &ScreenGroup::ShowBase)
      .Method("SetBase", &ScreenGroup::SetBase)
      .Method("ShowLevelMenuView", &ScreenGroup::ShowLevelMenuView)
      .Method("ShowPauseView", &ScreenGroup::ShowPauseView)
      .Method("ShowPauseViewQuick", &ScreenGroup::ShowPauseViewQuick)
      .Method("ShowMenuView", &ScreenGroup::ShowMenuView)
      .Method("ShowResultsView", &ScreenGroup::ShowResultsView)
      .Method("ShowAfterResultsView", &ScreenGroup::ShowAfterResultsView)
      .Method("ShowNoScoreView", &ScreenGroup::ShowNoScoreView)
      .Method("HideAll", &ScreenGroup::HideAll)
      .Method("ShowBaseAfter", &ScreenGroup::ShowBaseAfter)
      .CoroutineMethod("DelayedShowRoutine", &ScreenGroup::DelayedShowRoutine)
      .Method("ShowDefault", &ScreenGroup::ShowDefault);
}

// k must lie in 1 to 11, as nothing checks it: 1 reads all[0] and 11 reads all[10]. The table
// holds pointers to the fields, hence the double dereference, first to the reference and then to
// the element.
PanelTween& ScreenGroup::Element(int k) const {
  const engine::Ref<PanelTween>* all[] = {&element1, &element2, &element3, &element4,  &element5, &element6,
                                          &element7, &element8, &element9, &element10, &element11};
  return **all[k - 1];
}

void ScreenGroup::In(std::initializer_list<int> elements) const {
  for (int k : elements) Element(k).PlayStep(0);
}

void ScreenGroup::Back(int element) const { Element(element).PlayToStart(true, 0.3f, 0.0f); }

void ScreenGroup::ResetAll() {
  for (int k = 1; k <= 11; ++k) Element(k).Reset();
}

void ScreenGroup::ShowBase() {
  ResetAll();
  In({1, 2, 3, 4, 5});
}

// Covers the same five elements as ShowBase but uses SetStep instead of PlayStep.
// ShowPauseViewQuick builds on it, so there PlayStep is called for element 6 alone.
void ScreenGroup::SetBase() {
  ResetAll();
  for (int k = 1; k <= 5; ++k) Element(k).SetStep(0);
}

void ScreenGroup::ShowLevelMenuView() {
  ShowBase();
  In({8});
}

void ScreenGroup::ShowPauseView() {
  ShowBase();
  In({6});
}

void ScreenGroup::ShowPauseViewQuick() {
  SetBase();
  In({6});
}

void ScreenGroup::ShowMenuView() {
  ResetAll();
  In({2, 9, 10});
}

void ScreenGroup::ShowResultsView() {
  ResetAll();
  In({3, 11});
}

// No reset: element 3 keeps its results pose.
void ScreenGroup::ShowAfterResultsView() {
  Back(11);
  In({5, 7, 4, 2});
}

void ScreenGroup::ShowNoScoreView() {
  ResetAll();
  In({2, 3, 5, 4, 7});
}

void ScreenGroup::HideAll() {
  for (int k = 1; k <= 10; ++k) Back(k);
}

// The routine is started by name, so this string must match the one registered in Reflect.
void ScreenGroup::ShowBaseAfter(float delay) { StartCoroutine("DelayedShowRoutine", delay); }

engine::Coroutine ScreenGroup::DelayedShowRoutine(float delay) {
  // This wait follows scaled time, so it stands still while the time scale is 0.
  co_yield engine::WaitForSeconds{delay};
  ShowBase();
}

void ScreenGroup::ShowDefault() { ShowBase(); }

// ---------------------------------------------------------------------------------------------

void PauseMenu::Reflect(engine::TypeBuilder<PauseMenu>& type) {
  type.Field("dimImage", &PauseMenu::dimImage)
      .Field("ringFill", &PauseMenu::ringFill)
      .Field("buttons", &PauseMenu::buttons)
      .Field("panelTween", &PauseMenu::panelTween)
      .Method("Open", &PauseMenu::Open)
      .Method("Close", &PauseMenu::Close)
      .Method("HideCanvas", &PauseMenu::HideCanvas);
}

void PauseMenu::Start() {
  canvas = GetComponent<engine::ui::Canvas>();
  canvas->set_enabled(false);
  canvasGroup = GetComponent<engine::ui::CanvasGroup>();
}

// Passing false stops the tweens without jumping to their end values. Open and Close call this
// before adding new tweens, so that an old one cannot keep writing to the same alpha, fill or
// scale.
void PauseMenu::KillParts() {
  DOKill(*canvasGroup, false);
  DOKill(*dimImage, false);
  DOKill(*ringFill, false);
  for (const auto& b : buttons) DOKill(*b, false);
}

void PauseMenu::Open() {
  // A close just before must not switch the reopened overlay off.
  pendingHide_.Kill();
  panelTween->Reset();
  panelTween->PlayStep(0);
  KillParts();
  // Closing gives back the time scale the overlay found (the player's own pause included).
  if (!open_) timeScaleBefore_ = engine::Time::timeScale();
  // Set only after the check above. A second Open then keeps the first noted scale: from 1, the
  // first call notes 1 and sets 0, and the second would otherwise note that 0 and Close would
  // leave the game stopped.
  open_ = true;
  engine::Time::set_timeScale(0.0f);
  canvasGroup->set_alpha(0.0f);
  DOFade(*dimImage, 0.0f, 0.0f).SetUpdate(true);
  DOFillAmount(*ringFill, 0.0f, 0.0f).SetUpdate(true);
  // The buttons shrink to nothing before the canvas is enabled, so they are not seen at full size
  // before they pop in.
  for (const auto& b : buttons) b->set_localScale(engine::Vector3::zero());
  canvas->set_enabled(true);
  // SetUpdate(true) puts a tween on unscaled time; without it nothing here would move at time
  // scale 0.
  DOFade(*canvasGroup, 1.0f, 0.3f).SetUpdate(true);
  DOFade(*dimImage, 0.9f, 0.2f).SetUpdate(true);
  DOFillAmount(*ringFill, 1.0f, 0.25f).SetDelay(0.1f).SetUpdate(true);
  // Each button draws its own delay, so they pop in unevenly; the last is full size at most 0.4 s
  // after opening (0.2 delay plus 0.2 growth).
  for (const auto& b : buttons)
    DOScale(*b, engine::Vector3::one(), 0.2f).SetDelay(engine::Random::Range(0.0f, 0.2f)).SetUpdate(true);
}

void PauseMenu::Close() {
  panelTween->PlayToStart(true, 0.3f, 0.0f);
  KillParts();
  DOFade(*canvasGroup, 0.0f, 0.3f).SetUpdate(true);
  DOFade(*dimImage, 0.0f, 0.2f).SetUpdate(true);
  DOFillAmount(*ringFill, 0.0f, 0.2f).SetUpdate(true);
  for (const auto& b : buttons)
    DOScale(*b, engine::Vector3::zero(), 0.2f).SetDelay(engine::Random::Range(0.0f, 0.05f)).SetUpdate(true);
  // A repeated Close restarts the wait instead of leaving two switch-offs pending.
  pendingHide_.Kill();
  pendingHide_ = DOVirtual::DelayedCall(0.2f, this, &PauseMenu::HideCanvas, true);
  // The noted scale counts only while the overlay is open; a Close with nothing open sets 1. If
  // the game already stood at 0 when the overlay opened, it stays at 0.
  engine::Time::set_timeScale(open_ ? timeScaleBefore_ : 1.0f);
  open_ = false;
}

void PauseMenu::HideCanvas() { canvas->set_enabled(false); }

// ---------------------------------------------------------------------------------------------

void FocusPause::Reflect(engine::TypeBuilder<FocusPause>& type) {
  type.Field("hud", &FocusPause::hud)
      .Method("OnFocusLoss", &FocusPause::OnFocusLoss)
      .Method("OnFocusReturn", &FocusPause::OnFocusReturn)
      .Method("OnPauseReturn", &FocusPause::OnPauseReturn);
}

// Focus loss and return come from the focus notification; a resume from the pause notification.
void FocusPause::OnApplicationFocus(bool focus) {
  if (focus) OnFocusReturn();
  else OnFocusLoss();
}

void FocusPause::OnApplicationPause(bool paused) {
  if (!paused) OnPauseReturn();
}

// Repeated losses reach the HUD once, because the flag stays set until a return.
void FocusPause::OnFocusLoss() {
  if (!focusLost) hud->OnFocusLost();
  focusLost = true;
}

// A return with no loss before it, such as a first focus notification at launch, is ignored.
void FocusPause::OnFocusReturn() {
  if (focusLost) hud->OnFocusReturned();
  focusLost = false;
}

// Going through the same flag means that when both notifications report one resume, the HUD hears
// only the first.
void FocusPause::OnPauseReturn() { OnFocusReturn(); }
