/*
 * Moves the player between the world chooser and the world view, and from there into a level's
 * scene or back to the hub. The chosen world and level are kept in GameManager, where Start reads
 * them to decide which view opens first. viewState then decides what Back does. On the way out the
 * screens are animated away first and a coroutine loads the scene after a short wait.
 * MenuButtonHook passes its button's click on to Back.
 */
#include "ui/MenuNavigator.h"

#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/tween/Tween.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/Canvas.h"
#include "ui/WorldPanel.h"
#include "ui/hud/HudWidgets.h"
#include "ui/tween/ScrollSnap.h"
#include "ui/tween/SimpleTweens.h"

using namespace engine::tween;

namespace {

// World 2, level 5 gives "2", the separator, then "5". The availability check and the load both
// build the scene name here, so they cannot disagree on it.
std::string LevelKey(int world, int level) {
  return std::to_string(world) + texts::level::kSeparator + std::to_string(level);
}

}  // namespace

// LoadRoutine and LoadSceneBRoutine are started by name, so the strings here have to match those
// passed to StartCoroutine. DelayedSelectRoutine is called directly and needs no entry.
void MenuNavigator::Reflect(engine::TypeBuilder<MenuNavigator>& type) {
  type.Field("homeSlide", &MenuNavigator::homeSlide)
      .Field("levelSnap", &MenuNavigator::levelSnap)
      .Field("levelSnapContent", &MenuNavigator::levelSnapContent)
      .Field("worldSnap", &MenuNavigator::worldSnap)
      .Field("levelItems", &MenuNavigator::levelItems)
      .Field("worldChooser", &MenuNavigator::worldChooser)
      .Field("worldViewSlide", &MenuNavigator::worldViewSlide)
      .Field("worldViewGroup", &MenuNavigator::worldViewGroup)
      .Field("tiles", &MenuNavigator::tiles)
      .Method("OpenWorld", &MenuNavigator::OpenWorld)
      .Method("SelectLevel", &MenuNavigator::SelectLevel)
      .Method("Back", &MenuNavigator::Back)
      .Method("RefreshItems", &MenuNavigator::RefreshItems)
      .Method("OnWorldViewHidden", &MenuNavigator::OnWorldViewHidden)
      .CoroutineMethod("LoadRoutine", &MenuNavigator::LoadRoutine)
      .CoroutineMethod("LoadSceneBRoutine", &MenuNavigator::LoadSceneBRoutine);
}

void MenuNavigator::Start() {
  homeSlide->SlideIn();
  // Level 0 means that none is chosen, which is how Back leaves it on the way to the hub.
  if (GameManager::Instance()->CurrentLevel != 0) {
    EnterWorldView();
  } else {
    worldChooser->SetAlpha(0.0f);
    worldChooser->Show();
  }
}

void MenuNavigator::EnterWorldView() {
  auto game = GameManager::Instance();
  viewState = 1;
  openedWorld = game->CurrentWorld;
  worldSnap->JumpTo(openedWorld);
  worldChooser->HideNow();
  worldViewGroup->gameObject()->SetActive(true);
  FillTiles();
  worldViewGroup->set_alpha(0.0f);
  DOFade(*worldViewGroup, 1.0f, 0.5f);
  worldViewSlide->SlideIn();
  // World and level are copied now and stored again after 0.25 s; with enter false, Select does
  // nothing more than store them.
  StartCoroutine(DelayedSelectRoutine(openedWorld, game->CurrentLevel, false, 0.25f));
  // Levels count from 1 and the carousel from 0, so level 3 is index 2.
  levelSnap->CurrentIndex = game->CurrentLevel - 1;
}

void MenuNavigator::OpenWorld(int world) {
  worldChooser->Hide();
  worldViewGroup->gameObject()->SetActive(true);
  worldViewGroup->set_alpha(0.0f);
  DOFade(*worldViewGroup, 1.0f, 0.5f);
  worldViewSlide->SetStart();
  worldViewSlide->SlideIn();
  openedWorld = world;
  // Has to be set before FillTiles, which takes the world from GameManager.
  GameManager::Instance()->CurrentWorld = world;
  FillTiles();
  // A newly opened world selects level 1. Until the 0.3 s have passed, CurrentLevel keeps its
  // earlier value.
  StartCoroutine(DelayedSelectRoutine(world, 1, false, 0.3f));
  viewState = 1;
}

void MenuNavigator::FillTiles() {
  const int world = GameManager::Instance()->CurrentWorld;
  for (std::size_t i = 0; i < tiles.size(); ++i) tiles[i]->SetLevel(world, static_cast<int>(i) + 1);
}

engine::Coroutine MenuNavigator::DelayedSelectRoutine(int world, int level, bool enter, float delay) {
  co_yield engine::WaitForSeconds{delay};
  Select(world, level, enter);
}

// Enters the level only if enter is set and the same world and level are already stored; otherwise
// it just stores the pair.
void MenuNavigator::Select(int world, int level, bool enter) {
  auto game = GameManager::Instance();
  if (enter && game->CurrentWorld == world && game->CurrentLevel == level) {
    LeaveForLevel();
    return;
  }
  game->CurrentWorld = world;
  game->CurrentLevel = level;
}

// Enters at once, without the comparison Select makes. The world is the one already stored, so it
// has to be right before this call.
void MenuNavigator::SelectLevel(int level) {
  GameManager::Instance()->CurrentLevel = level;
  LeaveForLevel();
}

void MenuNavigator::LeaveForLevel() {
  auto game = GameManager::Instance();
  // A level of a world not yet built has no scene: the map stays as it is.
  const std::string key = LevelKey(game->CurrentWorld, game->CurrentLevel);
  if (!engine::SceneManager::IsSceneAvailable(key)) {
    engine::Debug::LogError(std::string("MenuNavigator: ") + std::string(texts::menu::kMissingScene) + key);
    return;
  }
  ++enterRequests;
  worldViewSlide->SlideOut();
  DOFade(*worldViewGroup, 0.0f, 0.16f).OnComplete(this, &MenuNavigator::OnWorldViewHidden);
  homeSlide->SlideOutNow();
  // The 0.2 s wait outlasts the 0.16 s fade, so the world view has faded out by the time LoadNow
  // runs.
  StartCoroutine("LoadRoutine", 0.2f);
}

engine::Coroutine MenuNavigator::LoadRoutine(float delay) {
  co_yield engine::WaitForSeconds{delay};
  LoadNow();
}

void MenuNavigator::LoadNow() {
  DOFade(*worldViewGroup, 0.0f, 0.16f).OnComplete(this, &MenuNavigator::OnWorldViewHidden);
  worldViewSlide->SlideOut();
  auto game = GameManager::Instance();
  engine::SceneManager::LoadScene(LevelKey(game->CurrentWorld, game->CurrentLevel));
}

// From the world view this goes one step back and stays in the scene. From the chooser it clears
// the stored world and level and leaves for the hub.
void MenuNavigator::Back() {
  if (viewState == 1) {
    CloseWorld();
  } else if (viewState == 0) {
    homeSlide->SlideOutNow();
    worldChooser->Hide();
    auto game = GameManager::Instance();
    game->CurrentWorld = 0;
    game->CurrentLevel = 0;
    StartCoroutine("LoadSceneBRoutine");
  }
}

engine::Coroutine MenuNavigator::LoadSceneBRoutine() {
  // Real time, so the wait also ends while the time scale is 0.
  co_yield engine::WaitForSecondsRealtime{0.5f};
  LoadSceneB();
}

void MenuNavigator::LoadSceneB() { engine::SceneManager::LoadScene(texts::scenes::kHub); }

void MenuNavigator::CloseWorld() {
  worldChooser->Show();
  DOFade(*worldViewGroup, 0.0f, 0.16f).OnComplete(this, &MenuNavigator::OnWorldViewHidden);
  worldViewSlide->SlideOut();
  // Changes at once, not when the fade ends: a second Back during the fade already counts as
  // leaving the chooser.
  viewState = 0;
}

// Runs when a fade-out completes, since switching the object off earlier would cut the fade short.
// The carousel is reset here because its jump cannot be seen any more.
void MenuNavigator::OnWorldViewHidden() {
  worldViewGroup->gameObject()->SetActive(false);
  ResetCarousel();
}

void MenuNavigator::ResetCarousel() {
  levelSnap->CurrentIndex = 0;
  const engine::Vector3 p = levelSnapContent->localPosition();
  levelSnapContent->set_localPosition({0.0f, p.y, 0.0f});
}

void MenuNavigator::RefreshItems() {
  for (auto& item : levelItems) item->Refresh();
}

// ---------------------------------------------------------------------------------------------

void MenuButtonHook::Reflect(engine::TypeBuilder<MenuButtonHook>& type) {
  type.Method("OnClick", &MenuButtonHook::OnClick);
}

// OnClick uses this reference without a check, so the map object has to exist under this name when
// Start runs.
void MenuButtonHook::Start() { navigator = engine::FindComponent<MenuNavigator>(texts::uiobjects::kWorldMap); }

void MenuButtonHook::OnClick() { navigator->Back(); }
