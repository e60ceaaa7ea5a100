/*
 * Runs the main menu: it slides a strip of views to the chosen one, fills the world and level
 * labels, and starts levels or reloads the menu behind a backdrop. A view is switched on before
 * its slide, and the slide's completion then leaves that view alone enabled. SelectedWorld and
 * SelectedLevel carry the choice from the lists to the level start. The GameManager keeps the
 * return position across scenes: OpenLevelInfo writes it, and Start restores and clears it. Cloud
 * events refresh the labels while the menu is enabled.
 */
#include "ui/menu/MainMenu.h"

#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/CloudPrefs.h"
#include "engine/GameCenterKit.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Strings.h"
#include "engine/TMP_Text.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/Tween.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/LevelCard.h"
#include "ui/LevelInfoPanel.h"
#include "ui/MenuNavigator.h"
#include "ui/MotionWidgets.h"
#include "ui/tween/LayoutHelpers.h"
#include "ui/tween/MenuCameraRig.h"
#include "ui/tween/PanelTween.h"
#include "ui/tween/ScrollSnap.h"
#include "world/audio/AmbienceAudio.h"
#include "world/audio/AudioSnapshots.h"

using namespace engine::tween;
namespace menu = texts::menu;
using engine::services::CloudPrefs;

namespace {

const engine::Color kOrange{0.8352941f, 0.3098039f, 0.1725490f, 1.0f};
const engine::Color kGrey{0.245f, 0.2210976f, 0.215122f, 1.0f};
// Shared by the strip and by the panels that move with it, so they arrive together.
constexpr float kSlide = 0.35f;

template <class T>
engine::Ref<T> GetComponentOf(const engine::Ref<engine::Transform>& t) {
  return t ? t->GetComponent<T>() : engine::Ref<T>();
}

// The reference leads into the GameManager, so use it at once and do not store it.
const engine::AnimationCurve& UiEase() { return GameManager::Instance()->UiEaseCurve; }

}  // namespace

// The coroutine names must match the strings passed to StartCoroutine and StopCoroutine in this
// class, so rename them together.
void MainMenu::Reflect(engine::TypeBuilder<MainMenu>& type) {
  type.Field("MenuStrip", &MainMenu::MenuStrip)
      .Field("Logo", &MainMenu::Logo)
      .Field("IntroSlidePanel", &MainMenu::IntroSlidePanel)
      .Field("IntroHideObject", &MainMenu::IntroHideObject)
      .Field("IntroTweenA", &MainMenu::IntroTweenA)
      .Field("IntroTweenB", &MainMenu::IntroTweenB)
      .Field("IntroTweenC", &MainMenu::IntroTweenC)
      .Field("IntroTweenD", &MainMenu::IntroTweenD)
      .Field("LevelInfoTweenA", &MainMenu::LevelInfoTweenA)
      .Field("LevelInfoTweenB", &MainMenu::LevelInfoTweenB)
      .Field("LevelInfoTweenC", &MainMenu::LevelInfoTweenC)
      .Field("LevelInfoTweenD", &MainMenu::LevelInfoTweenD)
      .Field("ViewTwoPanel", &MainMenu::ViewTwoPanel)
      .Field("ViewThreePanel", &MainMenu::ViewThreePanel)
      .Field("HomePanel", &MainMenu::HomePanel)
      .Field("WorldViewPanel", &MainMenu::WorldViewPanel)
      .Field("WorldViewSlider", &MainMenu::WorldViewSlider)
      .Field("LevelListPanel", &MainMenu::LevelListPanel)
      .Field("WorldStrip", &MainMenu::WorldStrip)
      .Field("LevelInfoViewPanel", &MainMenu::LevelInfoViewPanel)
      .Field("LevelCards", &MainMenu::LevelCards)
      .Field("LevelInfo", &MainMenu::LevelInfo)
      .Field("Views", &MainMenu::Views)
      .Field("WorldNameText", &MainMenu::WorldNameText)
      .Field("WorldPercentText", &MainMenu::WorldPercentText)
      .Field("WorldRemainingText", &MainMenu::WorldRemainingText)
      .Field("CompletionText", &MainMenu::CompletionText)
      .Field("SelectedWorld", &MainMenu::SelectedWorld)
      .Field("SelectedLevel", &MainMenu::SelectedLevel)
      .Field("SidePanel", &MainMenu::SidePanel)
      .Field("SidePanelTweens", &MainMenu::SidePanelTweens)
      .Field("CameraRig", &MainMenu::CameraRig)
      .Field("Backdrop", &MainMenu::Backdrop)
      .Field("Overlay", &MainMenu::Overlay)
      .Field("OverlayTweens", &MainMenu::OverlayTweens)
      .Field("ProgressOnlyObject", &MainMenu::ProgressOnlyObject)
      .Field("OverlayBehaviour", &MainMenu::OverlayBehaviour)
      .Field("Snapshots", &MainMenu::Snapshots)
      .Field("Ambience", &MainMenu::Ambience)
      .Field("HomeOnlyBehaviour", &MainMenu::HomeOnlyBehaviour)
      .Field("WorldRemainingGraphic", &MainMenu::WorldRemainingGraphic)
      .Field("CloudStatusText", &MainMenu::CloudStatusText)
      .Method("ApplySoundSettings", &MainMenu::ApplySoundSettings)
      .Method("ReloadMenu", &MainMenu::ReloadMenu)
      .Method("PlayIntro", &MainMenu::PlayIntro)
      .Method("ShowHome", &MainMenu::ShowHome)
      .Method("ShowHomeFromWorldView", &MainMenu::ShowHomeFromWorldView)
      .Method("ShowViewTwo", &MainMenu::ShowViewTwo)
      .Method("ShowViewThree", &MainMenu::ShowViewThree)
      .Method("ShowWorldView", &MainMenu::ShowWorldView)
      .Method("ShowWorldViewFirstWorld", &MainMenu::ShowWorldViewFirstWorld)
      .Method("SelectWorld", &MainMenu::SelectWorld)
      .Method("OpenLevelInfo", &MainMenu::OpenLevelInfo)
      .Method("BackToLevelList", &MainMenu::BackToLevelList)
      .Method("StartLevel", &MainMenu::StartLevel)
      .Method("LoadSceneA", &MainMenu::LoadSceneA)
      .Method("OpenSidePanel", &MainMenu::OpenSidePanel)
      .Method("CloseSidePanel", &MainMenu::CloseSidePanel)
      .Method("ShowOverlay", &MainMenu::ShowOverlay)
      .Method("HideOverlay", &MainMenu::HideOverlay)
      .Method("ResetProgress", &MainMenu::ResetProgress)
      .Method("EnableHomeView", &MainMenu::EnableHomeView)
      .Method("EnableViewTwo", &MainMenu::EnableViewTwo)
      .Method("EnableViewThree", &MainMenu::EnableViewThree)
      .Method("EnableWorldView", &MainMenu::EnableWorldView)
      .Method("EnableLevelListView", &MainMenu::EnableLevelListView)
      .Method("EnableLevelInfoView", &MainMenu::EnableLevelInfoView)
      .Method("FinishIntro", &MainMenu::FinishIntro)
      .Method("DisableOverlay", &MainMenu::DisableOverlay)
      .CoroutineMethod("DisableSidePanelRoutine", &MainMenu::DisableSidePanelRoutine)
      .CoroutineMethod("LoadLevelRoutine", &MainMenu::LoadLevelRoutine)
      .CoroutineMethod("ReloadMenuRoutine", &MainMenu::ReloadMenuRoutine);
}

// ---------------------------------------------------------------------------------------------
// Engine messages and the start sequence.

void MainMenu::OnEnable() {
  // Paired with the removal in OnDisable, so a disabled menu gets no cloud events and enabling it
  // again does not add a second listener.
  CloudPrefs::keyValueStoreDidChangeExternally().AddListener(this, &MainMenu::OnCloudStoreChanged);
  CloudPrefs::accountChanged().AddListener(this, &MainMenu::OnCloudAccountChanged);
}

void MainMenu::OnDisable() {
  CloudPrefs::keyValueStoreDidChangeExternally().RemoveListener(this, &MainMenu::OnCloudStoreChanged);
  CloudPrefs::accountChanged().RemoveListener(this, &MainMenu::OnCloudAccountChanged);
}

// A total of 360 gives 100 and a total of 90 gives 25; F0 prints no decimals.
void MainMenu::WriteCompletionText() {
  const float percent = static_cast<float>(GameManager::Instance()->GetTotalCompleted()) / 360.0f * 100.0f;
  CompletionText->set_text(std::string(menu::kCompletionPrefix) + engine::ToString(percent, "F0") +
                           std::string(menu::kCompletionSuffix));
}

// Opens the menu at home, or at the level list the player left for a level. In the three return
// fields zero means nothing to restore, and each is cleared once used, so the next load starts at
// home unless OpenLevelInfo fills them again.
void MainMenu::Start() {
  auto game = GameManager::Instance();
  WriteCompletionText();
  // Has to be tested before MenuReturnView is cleared below. The delayed call itself reads
  // SelectedWorld, which keeps the value.
  if (game->MenuReturnView != 0) DOVirtual::DelayedCall(0.5f, this, &MainMenu::RestoreSelection, false);
  // Despite its name, this field holds the horizontal position of WorldStrip, as OpenLevelInfo
  // stores it.
  if (game->MenuReturnY != 0.0f) {
    DOAnchorPosX(*WorldStrip, game->MenuReturnY, 0.0f);
    // A world strip that a snap list moves would be eased back to its first page: it rests on this one.
    if (auto snap = GetComponentOf<ScrollSnap>(WorldStrip->parent()); snap && snap->Content == WorldStrip && snap->Spacing > 0)
      snap->CurrentIndex = engine::Mathf::RoundToInt(-game->MenuReturnY / static_cast<float>(snap->Spacing));
    game->MenuReturnY = 0.0f;
  }
  if (game->MenuReturnX != 0.0f) {
    // Clears running tweens first, so that none of them moves the strip away from the restored
    // position.
    DOKill(*MenuStrip);
    DOAnchorPosX(*MenuStrip, game->MenuReturnX, 0.0f);
    // Ends in the same state as EnableLevelListView, but without a slide.
    Views->View5->set_enabled(true);
    Views->EnableOnly5();
    HomeOnlyBehaviour->set_enabled(false);
    game->MenuReturnX = 0.0f;
  } else {
    Views->EnableOnly1();
  }
  if (game->MenuReturnView != 0) {
    // Copied before the field is cleared, because the cloud handler and StartLevel go on working
    // with SelectedWorld.
    SelectedWorld = game->MenuReturnView;
    RefreshLevelCards(SelectedWorld);
    RefreshWorldLabels(SelectedWorld);
    game->MenuReturnView = 0;
    Snapshots->TransitionToLevelSelectOnReturn();
  } else {
    Snapshots->TransitionToHome();
  }
  if (game->GetTotalCompleted() == 0) ProgressOnlyObject->SetActive(false);
}

// The labels of the restored world are read again once the return has settled (a cloud change may
// have arrived meanwhile).
void MainMenu::RestoreSelection() {
  if (SelectedWorld != 0) RefreshWorldLabels(SelectedWorld);
}

// ---------------------------------------------------------------------------------------------
// Views.

void MainMenu::SlideTo(engine::ui::RectTransform& panel, void (MainMenu::*completion)()) {
  // Drops a slide still under way without running its completion; otherwise a quick second choice
  // could end with the earlier view enabled and the new one off.
  DOKill(*MenuStrip, false);
  // The strip moves by the opposite of the panel's own position: a panel at 1200 is brought into
  // place by sending the strip to -1200.
  DOAnchorPosX(*MenuStrip, -panel.anchoredPosition().x, kSlide).SetEase(UiEase()).OnComplete(this, completion);
}

// Leaves HomeOnlyBehaviour alone, since both ways home switch it on before the slide; the other
// completions switch it off on arrival.
void MainMenu::EnableHomeView() { Views->EnableOnly1(); }

// Runs when the slide ends, so the view being left stays visible while it moves out.
void MainMenu::EnableViewTwo() {
  Views->EnableOnly2();
  HomeOnlyBehaviour->set_enabled(false);
}
void MainMenu::EnableViewThree() {
  Views->EnableOnly3();
  HomeOnlyBehaviour->set_enabled(false);
}
void MainMenu::EnableWorldView() {
  Views->EnableOnly4();
  HomeOnlyBehaviour->set_enabled(false);
}
void MainMenu::EnableLevelListView() {
  Views->EnableOnly5();
  HomeOnlyBehaviour->set_enabled(false);
}
void MainMenu::EnableLevelInfoView() {
  Views->EnableOnly6();
  HomeOnlyBehaviour->set_enabled(false);
}

// View1 is enabled at once so that it can be seen sliding in; EnableHomeView switches the others
// off later.
void MainMenu::ShowHome() {
  Snapshots->TransitionToHome();
  SlideTo(*HomePanel, &MainMenu::EnableHomeView);
  CameraRig->MoveToTarget3();
  Views->View1->set_enabled(true);
  HomeOnlyBehaviour->set_enabled(true);
}

void MainMenu::ShowHomeFromWorldView() {
  Snapshots->TransitionToHome();
  SlideTo(*HomePanel, &MainMenu::EnableHomeView);
  // Pushes the slider aside in the same time and with the same ease as the strip; ShowWorldView
  // puts it back to 0.
  DOAnchorPosX(*WorldViewSlider, 753.3f, kSlide).SetEase(UiEase());
  CameraRig->MoveToTarget3();
  Views->View1->set_enabled(true);
  HomeOnlyBehaviour->set_enabled(true);
}

void MainMenu::ShowViewTwo() {
  // Views 2 and 4 do not open over the side panel, and OpenSidePanel refuses while either is
  // enabled, so the two exclude each other.
  if (SidePanel->enabled()) return;
  Snapshots->TransitionToSidePanel();
  SlideTo(*ViewTwoPanel, &MainMenu::EnableViewTwo);
  CameraRig->MoveToTarget1();
  Views->View2->set_enabled(true);
}

// Unlike the two views beside it, this one leaves the camera where it is and does not test the
// side panel.
void MainMenu::ShowViewThree() {
  Snapshots->TransitionToLevelSelect();
  SlideTo(*ViewThreePanel, &MainMenu::EnableViewThree);
  Views->View3->set_enabled(true);
}

void MainMenu::ShowWorldView() {
  if (SidePanel->enabled()) return;
  Snapshots->TransitionToSidePanel();
  // A slider tween left from ShowHomeFromWorldView would carry it away again after the jump to 0,
  // so it is killed first.
  DOKill(*WorldViewSlider);
  DOAnchorPosX(*WorldViewSlider, 0.0f, 0.0f);
  SlideTo(*WorldViewPanel, &MainMenu::EnableWorldView);
  CameraRig->MoveToTarget5();
  Views->View4->set_enabled(true);
}

// Opens the world view with its strip eased back to the first position, leaving the camera and the
// slider untouched.
void MainMenu::ShowWorldViewFirstWorld() {
  Snapshots->TransitionToSidePanel();
  SlideTo(*WorldViewPanel, &MainMenu::EnableWorldView);
  DOAnchorPosX(*WorldStrip, 0.0f, kSlide).SetEase(UiEase());
  Views->View4->set_enabled(true);
}

// Stores the world for OpenLevelInfo and StartLevel, and fills the labels and cards in the same
// call that starts the slide, so the list comes in with the new world's data.
void MainMenu::SelectWorld(int world) {
  Snapshots->TransitionToLevelSelect();
  SelectedWorld = world;
  RefreshWorldLabels(world);
  SlideTo(*LevelListPanel, &MainMenu::EnableLevelListView);
  RefreshLevelCards(world);
  Views->View5->set_enabled(true);
}

void MainMenu::OpenLevelInfo(int level) {
  Snapshots->TransitionToLevelInfo();
  SelectedLevel = level;
  auto game = GameManager::Instance();
  // Read before SlideTo moves the strip, so a return from the level lands on the level list and
  // not on the info view. MenuReturnY takes the x of WorldStrip, matching how Start uses it.
  game->MenuReturnX = MenuStrip->anchoredPosition().x;
  game->MenuReturnY = WorldStrip->anchoredPosition().x;
  game->MenuReturnView = SelectedWorld;
  SlideTo(*LevelInfoViewPanel, &MainMenu::EnableLevelInfoView);
  Views->View6->set_enabled(true);
  LevelInfo->ShowAnimated(SelectedWorld, SelectedLevel);
  for (PanelTween* tween : {LevelInfoTweenD.get(), LevelInfoTweenA.get(), LevelInfoTweenB.get(), LevelInfoTweenC.get()}) {
    // The same four tweens serve each level, so they are reset before step 0 is played again.
    tween->Reset();
    tween->PlayStep(0);
  }
}

// The cards and labels need no refresh, as SelectedWorld has not changed. The return fields keep
// their values until OpenLevelInfo overwrites them.
void MainMenu::BackToLevelList() {
  Snapshots->TransitionToLevelSelect();
  SlideTo(*LevelListPanel, &MainMenu::EnableLevelListView);
  Views->View5->set_enabled(true);
}

// ---------------------------------------------------------------------------------------------
// Intro, side panel and overlay.

void MainMenu::PlayIntro() {
  // The slide takes 0.3 seconds, and the logo's fade ends at the same moment: 0.1 of delay plus
  // 0.2 of fade. FinishIntro then switches the intro objects off.
  DOAnchorPosX(*IntroSlidePanel, 0.0f, 0.3f).SetEase(UiEase()).OnComplete(this, &MainMenu::FinishIntro);
  DOScale(*Logo, 0.4f, 0.25f).SetEase(UiEase());
  DOAnchorPos(*Logo, engine::Vector2(43.0f, 364.0f), 0.25f).SetEase(UiEase());
  DOFade(*Logo->GetComponent<engine::ui::CanvasGroup>(), 0.0f, 0.2f).SetDelay(0.1f);
  IntroTweenA->PlayStep(0);
  // Stops whatever still animates this transform, so that it does not compete with step 0.
  DOKill(IntroTweenB->transform());
  IntroTweenB->PlayStep(0);
  IntroTweenC->PlayStep(0);
  IntroTweenC->GetComponent<HintArrow>()->StartShow(0.4f);
  IntroTweenD->PlayStep(0);
  CameraRig->MoveToTarget2();
}

void MainMenu::FinishIntro() {
  IntroHideObject->gameObject()->SetActive(false);
  IntroTweenB->gameObject()->SetActive(false);
}

// Opening again within half a second of closing has to cancel the pending disable, or the panel
// would be switched off while open.
void MainMenu::OpenSidePanel() {
  if (Views->View2->enabled() || Views->View4->enabled()) return;
  StopCoroutine("DisableSidePanelRoutine");
  SidePanel->set_enabled(true);
  for (auto& tween : SidePanelTweens) tween->PlayStep(0);
  CameraRig->MoveToTarget4();
}

// The panel stays enabled for half a second while its tweens play out, so ShowViewTwo and
// ShowWorldView are still refused during that time. SidePanelTweens needs at least four entries
// here, and they are started in the order 3, 0, 1, 2.
void MainMenu::CloseSidePanel() {
  StartCoroutine("DisableSidePanelRoutine");
  for (std::size_t i : {3u, 0u, 1u, 2u}) engine::at(SidePanelTweens, static_cast<int>(i))->PlayStep(1);
  CameraRig->MoveToTarget2();
}

engine::Coroutine MainMenu::DisableSidePanelRoutine() {
  // Waits in real time, so a changed time scale does not stretch the delay.
  co_yield engine::WaitForSecondsRealtime{0.5f};
  SidePanel->set_enabled(false);
}

// The overlay is enabled before its tweens start and takes the place of view 2 on each showing.
void MainMenu::ShowOverlay() {
  EnableOverlay();
  Overlay->set_anchoredPosition(ViewTwoPanel->anchoredPosition());
  for (auto& tween : OverlayTweens) tween->PlayStep(0);
}

void MainMenu::HideOverlay() {
  for (auto& tween : OverlayTweens) tween->PlayStep(1);
  // The behaviour stays on for 0.3 seconds so that the closing step can be seen.
  DOVirtual::DelayedCall(0.3f, this, &MainMenu::DisableOverlay, true);
}

void MainMenu::EnableOverlay() { OverlayBehaviour->set_enabled(true); }
void MainMenu::DisableOverlay() { OverlayBehaviour->set_enabled(false); }

// ---------------------------------------------------------------------------------------------
// Labels.

void MainMenu::RefreshLevelCards(int world) {
  // Cards count from 0 and levels from 1: the first card shows level 1.
  for (std::size_t i = 0; i < LevelCards.size(); ++i) LevelCards[i]->Show(world, static_cast<int>(i) + 1);
}

void MainMenu::RefreshWorldLabels(int world) {
  auto game = GameManager::Instance();
  // World 3 takes the title at index 2. World 1 takes index 0, and so does any number outside 2 to
  // 5, which keeps the index within the list.
  WorldNameText->set_text(std::string(world >= 2 && world <= 5 ? menu::kWorldTitles[static_cast<std::size_t>(world - 1)]
                                                              : menu::kWorldTitles[0]));
  WorldPercentText->set_text(std::to_string(game->GetWorldPercent(world)) + std::string(menu::kWorldPercentSuffix));
  const int remaining = game->GetWorldRemaining(world);
  engine::Color colour = kOrange;
  // There are three wordings: 1 takes the singular, 10 and above a short form without the prefix,
  // and 0 or 2 to 9 the plural. Only 0 also turns the graphic grey.
  if (remaining == 1) {
    WorldRemainingText->set_text(std::string(menu::kRemainingPrefix) + "1" + std::string(menu::kRemainingSingular));
  } else if (remaining >= 10) {
    WorldRemainingText->set_text(std::to_string(remaining) + std::string(menu::kRemainingShort));
  } else {
    WorldRemainingText->set_text(std::string(menu::kRemainingPrefix) + std::to_string(remaining) +
                                 std::string(menu::kRemainingPlural));
    if (remaining == 0) colour = kGrey;
  }
  colour.a = 1.0f;
  WorldRemainingGraphic->set_color(colour);
}

// ---------------------------------------------------------------------------------------------
// Level start, reload and the progress wipe.

void MainMenu::StartLevel() {
  // A second tap during the half second before the load is ignored. The flag is set after the
  // scene check, so a missing scene leaves the menu usable.
  if (IsLoading) return;
  // A level of a world not yet built has no scene: say so and stay in the menu.
  const std::string key = std::to_string(SelectedWorld) + texts::level::kSeparator + std::to_string(SelectedLevel);
  if (!engine::SceneManager::IsSceneAvailable(key)) {
    engine::Debug::LogError(std::string("MainMenu: ") + std::string(menu::kMissingScene) + key);
    return;
  }
  // Has to come before the backdrop slides in, as it would stop that tween as well.
  DOTween::KillAll(false);
  IsLoading = true;
  Snapshots->FadeOutMusic();
  Backdrop->SlideIn();
  auto game = GameManager::Instance();
  // The chosen world and level go to the GameManager before the scene changes.
  game->ReturnToLevelMenu = false;
  game->CurrentLevel = SelectedLevel;
  game->CurrentWorld = SelectedWorld;
  StartCoroutine("LoadLevelRoutine");
}

engine::Coroutine MainMenu::LoadLevelRoutine() {
  // Gives the backdrop half a second of real time to cover the menu before the scene is replaced.
  co_yield engine::WaitForSecondsRealtime{0.5f};
  // Stops the tweens started since StartLevel, the backdrop's among them, before their targets go
  // away with the scene.
  DOTween::KillAll(false);
  engine::SceneManager::LoadScene(std::to_string(SelectedWorld) + texts::level::kSeparator +
                                  std::to_string(SelectedLevel));
}

// Clears the return fields first, so that Start opens the reloaded menu at home instead of at the
// last level list.
void MainMenu::ReloadMenu() {
  auto game = GameManager::Instance();
  game->MenuReturnView = 0;
  game->ReturnToLevelMenu = false;
  game->MenuReturnY = 0.0f;
  game->MenuReturnX = 0.0f;
  Backdrop->SlideIn();
  StartCoroutine("ReloadMenuRoutine");
}

engine::Coroutine MainMenu::ReloadMenuRoutine() {
  co_yield engine::WaitForSecondsRealtime{0.5f};
  // Ends the remaining tweens before the scene and the objects they move are unloaded.
  DOTween::KillAll(false);
  engine::SceneManager::LoadScene(texts::scenes::kMainMenu);
}

// Loads at once, without the backdrop, and leaves the return fields as they are, so Start may
// still restore a level list.
void MainMenu::LoadSceneA() { engine::SceneManager::LoadScene(texts::scenes::kMainMenu); }

// The menu's own copy of the persistent object comes up again with the reloaded scene.
void MainMenu::ResetProgress() {
  GameManager::Instance()->ReturnToLevelMenu = false;
  // Local values, cloud values and achievements are cleared together, so that progress does not
  // remain in one store after it has gone from another.
  engine::PlayerPrefs::DeleteAll();
  CloudPrefs::DeleteAll();
  engine::services::GameCenterKit::ResetAchievements();
  // The object is removed within this call rather than at the end of the frame, so it is already
  // gone when ReloadMenu runs.
  engine::Object::DestroyImmediate(engine::Ref<engine::Object>(engine::GameObject::Find(texts::objects::kPersistent)));
  ReloadMenu();
}

// Applies the two settings independently, so music can play without ambience and the reverse. The
// GameManager must hold the new values before the call.
void MainMenu::ApplySoundSettings() {
  auto game = GameManager::Instance();
  if (game->EffectsSoundOn) {
    Snapshots->PlayMusic();
  } else {
    Snapshots->FadeOutMusic();
  }
  if (game->AmbientSoundOn) {
    Ambience->FadeIn();
  } else {
    Ambience->FadeOut();
  }
}

// ---------------------------------------------------------------------------------------------
// Cloud events.

void MainMenu::OnCloudStoreChanged(std::vector<std::string>) {
  WriteCompletionText();
  // The stored return world goes first, and SelectedWorld is used when there is none. If both are
  // 0, no world has been chosen and only the completion text is rewritten.
  const int world = GameManager::Instance()->MenuReturnView != 0 ? GameManager::Instance()->MenuReturnView : SelectedWorld;
  if (world == 0) return;
  RefreshLevelCards(world);
  RefreshWorldLabels(world);
}

// Writes one fixed text and leaves the progress labels to the store event.
void MainMenu::OnCloudAccountChanged() { CloudStatusText->set_text(std::string(menu::kCloudStatus)); }
