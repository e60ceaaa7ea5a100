/*
 * Brings the end-of-run canvas in and out with fades and slides, and hands the run to
 * ChallengeManager. After a crash, control goes from ShowScoreCount through the counting coroutine
 * to Show, whose panel fade ends in EvaluateRun. GameManager's GameState tells whether the results
 * are already up, which keeps the count from leading to Show a second time. The canvas component
 * is switched, not the object, so coroutines can run while nothing is drawn; entry methods turn it
 * on first, and hiding turns it off once the backdrop has faded.
 */
#include "ui/LevelEndScreen.h"

#include <algorithm>
#include <string>

#include "bike/BikeState.h"
#include "core/ChallengeManager.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/TMP_Text.h"
#include "engine/Transform.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "ui/tween/SimpleTweens.h"

using namespace engine::tween;

namespace {

// Values of GameManager's GameState, which is shared with the code that runs the level, so the
// numbers must agree with it.
enum GameStateCode { kCrashed = 5, kCrashResultsShown = 6 };

}  // namespace

// ShowRoutine must keep its registered name: ShowScoreCount starts it and Show stops it by that
// string.
void LevelEndScreen::Reflect(engine::TypeBuilder<LevelEndScreen>& type) {
  type.Field("levelNameText", &LevelEndScreen::levelNameText)
      .Field("bar1", &LevelEndScreen::bar1)
      .Field("bar2", &LevelEndScreen::bar2)
      .Field("bar3", &LevelEndScreen::bar3)
      .Field("bar4", &LevelEndScreen::bar4)
      .Field("backdrop", &LevelEndScreen::backdrop)
      .Field("titleSlide", &LevelEndScreen::titleSlide)
      .Field("panelGroup", &LevelEndScreen::panelGroup)
      .Field("rowSlide1", &LevelEndScreen::rowSlide1)
      .Field("rowSlide2", &LevelEndScreen::rowSlide2)
      .Field("rowSlide3", &LevelEndScreen::rowSlide3)
      .Field("rowSlide4", &LevelEndScreen::rowSlide4)
      .Field("secondPanelGroup", &LevelEndScreen::secondPanelGroup)
      .Field("extraSlide1", &LevelEndScreen::extraSlide1)
      .Field("extraSlide2", &LevelEndScreen::extraSlide2)
      .Field("extraGroupHolder", &LevelEndScreen::extraGroupHolder)
      .Field("scoreSlide", &LevelEndScreen::scoreSlide)
      .Field("scoreText", &LevelEndScreen::scoreText)
      .Field("scoreModeObject", &LevelEndScreen::scoreModeObject)
      .Field("fullModeObject", &LevelEndScreen::fullModeObject)
      .Method("ApplyWorldBackdrop", &LevelEndScreen::ApplyWorldBackdrop)
      .Method("PlayIntro", &LevelEndScreen::PlayIntro)
      .Method("ShowScoreCount", &LevelEndScreen::ShowScoreCount)
      .CoroutineMethod("ShowRoutine", &LevelEndScreen::ShowRoutine)
      .Method("Show", &LevelEndScreen::Show)
      .Method("ShowAll", &LevelEndScreen::ShowAll)
      .Method("ShowHeader", &LevelEndScreen::ShowHeader)
      .Method("ShowOverlay", &LevelEndScreen::ShowOverlay)
      .Method("ShowRows", &LevelEndScreen::ShowRows)
      .Method("ResetSlides", &LevelEndScreen::ResetSlides)
      .Method("HidePanels", &LevelEndScreen::HidePanels)
      .Method("HideAndReload", &LevelEndScreen::HideAndReload)
      .Method("HideAndReloadKeepTitle", &LevelEndScreen::HideAndReloadKeepTitle)
      .Method("FadeOutBackdrop", &LevelEndScreen::FadeOutBackdrop)
      .Method("HideCanvas", &LevelEndScreen::HideCanvas)
      .Method("CycleRows", &LevelEndScreen::CycleRows)
      .Method("RefreshRows", &LevelEndScreen::RefreshRows)
      .Method("ReloadChallenges", &LevelEndScreen::ReloadChallenges)
      .Method("EvaluateRun", &LevelEndScreen::EvaluateRun)
      .Method("GrowBar", &LevelEndScreen::GrowBar)
      .Method("SetBar", &LevelEndScreen::SetBar);
}

void LevelEndScreen::Start() {
  animator = GetComponent<engine::Animator>();
  // ReloadChallenges and EvaluateRun use this reference without a check, so the level manager
  // object must be in the scene by now. The same holds for the bike root below, whose score is
  // counted up.
  if (auto manager = engine::GameObject::Find(texts::objects::kLevelManager))
    challengeManager = manager->GetComponent<ChallengeManager>();
  GetComponent<engine::ui::Canvas>()->set_enabled(false);
  levelNameText->set_text(GameManager::Instance()->GetCurrentLevelName());
  if (auto root = engine::GameObject::Find(texts::objects::kBikeRoot)) bikeState = root->GetComponent<BikeState>();
  ApplyWorldBackdrop();
}

void LevelEndScreen::ApplyWorldBackdrop() {
  const int w = GameManager::Instance()->CurrentWorld;
  const auto& names = texts::uiresources::kBackdrops;
  // Worlds 1 to 4 take entries 0 to 3, so world 2 takes entry 1. Any other number, such as 0 or 5,
  // takes the last entry, which also keeps w - 1 from wrapping around when it is cast to an
  // unsigned index.
  const std::size_t index = w >= 1 && w <= 4 ? static_cast<std::size_t>(w - 1) : names.size() - 1;
  backdrop->set_sprite(engine::Resources::Load<engine::Sprite>(names[index]));
}

void LevelEndScreen::CanvasOn() { GetComponent<engine::ui::Canvas>()->set_enabled(true); }

engine::ui::CanvasGroup& LevelEndScreen::ExtraGroup() const {
  return *extraGroupHolder->GetComponent<engine::ui::CanvasGroup>();
}

void LevelEndScreen::RowsIn() {
  for (const auto& r : {rowSlide1, rowSlide2, rowSlide3, rowSlide4}) r->SlideIn();
}

void LevelEndScreen::RowsOut() {
  for (const auto& r : {rowSlide1, rowSlide2, rowSlide3, rowSlide4}) r->SlideOut();
}

void LevelEndScreen::ExtrasIn() {
  extraSlide1->SlideIn();
  extraSlide2->SlideIn();
}

void LevelEndScreen::PlayIntro() {
  CanvasOn();
  animator->set_enabled(true);
  animator->Play(texts::uiobjects::kIntroState);
}

// Opens the crash sequence with the score alone. The panels follow when ShowRoutine ends or when
// something calls Show earlier.
void LevelEndScreen::ShowScoreCount() {
  CanvasOn();
  scoreSlide->SlideIn();
  DOFade(*scoreText, 1.0f, 0.25f);
  StartCoroutine("ShowRoutine");
}

engine::Coroutine LevelEndScreen::ShowRoutine() {
  const int target = bikeState->Score;
  int count = 0;
  scoreText->set_text("0");
  co_yield nullptr;
  // About two seconds of frames for large scores, one frame per point below 120.
  const int step = std::max(1, target / 120);
  for (;;) {
    // Adds the step before the test, so the count never shows more than the target. For 999 the
    // step is 8: the last number shown is 992, then 1000 breaks the loop. A target of 0 breaks at
    // once.
    count += step;
    if (count > target) break;
    scoreText->set_text(std::to_string(count));
    co_yield nullptr;
  }
  // Writes the exact score, which the steps may have missed, as 992 does for 999.
  scoreText->set_text(std::to_string(target));
  co_yield engine::WaitForSecondsRealtime{1.0f};
  // Must be set before Show, which would otherwise treat the call as a skip of a count still
  // running.
  GameManager::Instance()->GameState = kCrashResultsShown;
  Show();
}

// Doesn't turn the canvas on itself, so it counts on an earlier call such as ShowScoreCount having
// done that.
void LevelEndScreen::Show() {
  auto game = GameManager::Instance();
  // Still in the crashed state, the count may be running. It is stopped, or it would call Show
  // again at its end, and the full score is written in its place.
  if (game->GameState == kCrashed) {
    StopCoroutine("ShowRoutine");
    scoreText->set_text(std::to_string(bikeState->Score));
    game->GameState = kCrashResultsShown;
  }
  scoreModeObject->SetActive(true);
  fullModeObject->SetActive(false);
  DOFade(*scoreText, 0.0f, 0.25f);
  // On real time, so that the run is evaluated also while the game is paused.
  DOFade(*panelGroup, 1.0f, 0.25f).SetUpdate(true).OnComplete(this, &LevelEndScreen::EvaluateRun);
  RowsIn();
  DOFade(*backdrop, 1.0f, 0.25f).SetUpdate(true);
  titleSlide->SlideIn();
  DOFade(*secondPanelGroup, 1.0f, 0.25f).SetUpdate(true);
  ExtrasIn();
}

// Brings in the same panels as Show but with the other mode object, and without evaluating the run
// when the panel has faded in.
void LevelEndScreen::ShowAll() {
  scoreModeObject->SetActive(false);
  fullModeObject->SetActive(true);
  CanvasOn();
  DOFade(*backdrop, 1.0f, 0.25f).SetUpdate(true);
  titleSlide->SlideIn();
  DOFade(*panelGroup, 1.0f, 0.25f).SetUpdate(true);
  RowsIn();
  DOFade(*secondPanelGroup, 1.0f, 0.25f).SetUpdate(true);
  ExtrasIn();
}

void LevelEndScreen::ShowHeader() {
  CanvasOn();
  titleSlide->SlideIn();
  scoreModeObject->SetActive(true);
  fullModeObject->SetActive(false);
}

// Shows the extra group over the backdrop, while ShowRows fades that group out and brings the rows
// in; the two work as alternate views.
void LevelEndScreen::ShowOverlay() {
  CanvasOn();
  DOFade(*backdrop, 1.0f, 0.25f).SetUpdate(true);
  DOFade(ExtraGroup(), 1.0f, 0.25f);
}

void LevelEndScreen::ShowRows() {
  CanvasOn();
  DOFade(*backdrop, 1.0f, 0.25f).SetUpdate(true);
  DOFade(*panelGroup, 1.0f, 0.25f).SetUpdate(true);
  DOFade(ExtraGroup(), 0.0f, 0.25f);
  RowsIn();
}

// Puts rows and extras back to their start positions, so that the next SlideIn has a way to go.
// Title and score slide are left as they are.
void LevelEndScreen::ResetSlides() {
  for (const auto& r : {rowSlide1, rowSlide2, rowSlide3, rowSlide4, extraSlide1, extraSlide2}) r->SetStart();
  ExtraGroup().set_alpha(0.0f);
}

// Takes the panels away but leaves the canvas and backdrop up and the challenges as they are,
// unlike Hide.
void LevelEndScreen::HidePanels() {
  titleSlide->SlideOut();
  DOFade(*panelGroup, 0.0f, 0.25f).SetUpdate(true);
  DOFade(*secondPanelGroup, 0.0f, 0.25f).SetUpdate(true);
}

void LevelEndScreen::Hide(bool withTitle) {
  // The canvas goes off when the fade completes; switching it off at once would cut the fades and
  // the title's slide short.
  DOFade(*backdrop, 0.0f, 0.25f).OnComplete(this, &LevelEndScreen::HideCanvas);
  if (withTitle) titleSlide->SlideOut();
  DOFade(*panelGroup, 0.0f, 0.25f).SetUpdate(true);
  DOFade(*secondPanelGroup, 0.0f, 0.25f).SetUpdate(true);
  // Waits as long as the panel fades take, so the challenges don't change while their rows can
  // still be seen.
  DOVirtual::DelayedCall(0.25f, this, &LevelEndScreen::ReloadChallenges, true);
}

void LevelEndScreen::HideAndReload() { Hide(true); }

void LevelEndScreen::HideAndReloadKeepTitle() { Hide(false); }

void LevelEndScreen::FadeOutBackdrop() {
  // A disabled canvas would not draw the backdrop, so it is turned on for the length of the fade.
  CanvasOn();
  DOFade(*backdrop, 0.0f, 0.5f).OnComplete(this, &LevelEndScreen::HideCanvas);
}

void LevelEndScreen::HideCanvas() { GetComponent<engine::ui::Canvas>()->set_enabled(false); }

void LevelEndScreen::CycleRows() {
  RowsOut();
  // Gives the rows time to slide out, so that RefreshRows swaps the challenges before it brings
  // them back in.
  DOVirtual::DelayedCall(0.75f, this, &LevelEndScreen::RefreshRows, true);
}

void LevelEndScreen::RefreshRows() {
  ReloadChallenges();
  RowsIn();
}

void LevelEndScreen::ReloadChallenges() { challengeManager->ReloadChallenges(); }

// Runs when the panel fade started by Show completes. Completions are saved first, so the order of
// the two calls matters to what EvaluateRun finds.
void LevelEndScreen::EvaluateRun() {
  challengeManager->SaveCompletions();
  challengeManager->EvaluateRun();
}

// Bars are numbered from 1. Other numbers give a null pointer, on which GrowBar and SetBar do
// nothing.
engine::Transform* LevelEndScreen::Bar(int k) const {
  switch (k) {
    case 1: return bar1.get();
    case 2: return bar2.get();
    case 3: return bar3.get();
    case 4: return bar4.get();
    default: return nullptr;
  }
}

// Starts after half a second and grows the bar along x from its present scale, so a bar already at
// 1 shows no change.
void LevelEndScreen::GrowBar(int k) {
  if (engine::Transform* bar = Bar(k)) DOScaleX(*bar, 1.0f, 0.5f).SetDelay(0.5f);
}

void LevelEndScreen::SetBar(int k, bool on) {
  engine::Transform* bar = Bar(k);
  if (!bar) return;
  // Copies the scale and changes x alone, so that the bar keeps its height and depth.
  engine::Vector3 s = bar->localScale();
  s.x = on ? 1.0f : 0.0f;
  bar->set_localScale(s);
}
