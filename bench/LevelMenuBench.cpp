#include <memory>

#include <benchmark/benchmark.h>

#include "app/Session.h"
#include "engine/Core.h"
#include "engine/Render.h"
#include "engine/SceneManager.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "support/BenchEngine.h"
#include "support/CountingAllocator.h"
#include "ui/LevelInfoPanel.h"
#include "ui/ScreenGroups.h"
#include "ui/menu/MainMenu.h"
#include "ui/tween/LayoutHelpers.h"

#ifndef STUNTBIKE_DATA_DIR
#error "STUNTBIKE_DATA_DIR must name the data folder"
#endif

namespace {

// Level 1-1 with its level-menu canvas built and shown, one panel swinging without end.
class MenuLevel {
public:
  MenuLevel() {
    engine::Engine::Options options = BenchEngineOptions();
    options.settings.reset();
    options.dataDir = STUNTBIKE_DATA_DIR;
    options.randomSeed = 1;
    options.loadFirstScene = true;
    engine_ = engine::StartEngine(std::move(options), GameModules());
    engine_->Start("splash");
    engine::RenderLog::SetEnabled(false);  // as the game runs: no record of every draw
    engine_->RunFrame(kDt);
    engine::SceneManager::LoadScene("1-1");
    for (int i = 0; i < 3; ++i) engine_->RunFrame(kDt);
    if (engine::SceneManager::GetActiveScene().name() != "1-1") throw engine::EngineError("level 1-1 did not load");
    auto menu = engine::GameObject::Find("LevelMenuCanvas");
    auto info = engine::GameObject::Find("LevelMenuCanvas/Info");
    info->GetComponent<LevelInfoPanel>()->Show(1, 1);
    menu->GetComponent<ScreenGroup>()->ShowLevelMenuView();
    for (int i = 0; i < 60; ++i) engine_->RunFrame(kDt);
    auto& rect = static_cast<engine::ui::RectTransform&>(engine::GameObject::Find("LevelMenuCanvas/TopBar")->transform());
    engine::tween::DOAnchorPosX(rect, 40.0f, 0.5f).SetLoops(-1, engine::tween::LoopType::Yoyo).SetUpdate(true);
    for (int i = 0; i < 10; ++i) engine_->RunFrame(kDt);
  }
  ~MenuLevel() { engine::Debug::SetStderrEnabled(true); }

  void Frame() { engine_->RunFrame(kDt); }
  static constexpr double kDt = 1.0 / 60.0;

private:
  std::unique_ptr<engine::Engine> engine_;
};

void BM_LevelMenuFrame(benchmark::State& state) {
  MenuLevel level;
  long long allocations = 0, frames = 0;
  for (auto _ : state) {
    const long long before = HeapAllocations();
    level.Frame();
    allocations += HeapAllocations() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_LevelMenuFrame);

// A press and a release over the menu's buttons every frame: raycasts over every graphic of the canvas.
void BM_LevelMenuPointer(benchmark::State& state) {
  MenuLevel level;
  const engine::Vector2 retry{1218.0f - 300.0f, 562.5f - 460.0f};
  long long frames = 0;
  for (auto _ : state) {
    engine::ui::EventSystem::InjectPointerDown(0, retry);
    level.Frame();
    engine::ui::EventSystem::InjectPointerUp(0, retry);
    level.Frame();
    ++frames;
  }
  state.counters["clicks"] = static_cast<double>(frames);
}
BENCHMARK(BM_LevelMenuPointer);

// The main menu from the splash, with every one of its six views switched on and the level list and
// level info filled, left to settle: the world strip's snap list, fades and counters keep running.
class MainMenuScene {
public:
  MainMenuScene() {
    engine::Engine::Options options = BenchEngineOptions();
    options.settings.reset();
    options.dataDir = STUNTBIKE_DATA_DIR;
    options.randomSeed = 1;
    options.loadFirstScene = true;
    engine_ = engine::StartEngine(std::move(options), GameModules());
    engine::RenderLog::SetEnabled(false);  // as the game runs: no record of every draw
    engine_->Start("splash");
    engine_->RunFrame(kDt);
    engine::SceneManager::LoadScene("menu_main");
    for (int i = 0; i < 3; ++i) engine_->RunFrame(kDt);
    if (engine::SceneManager::GetActiveScene().name() != "menu_main") throw engine::EngineError("the main menu did not load");
    auto menu = engine::GameObject::Find("MainMenu")->GetComponent<MainMenu>();
    menu->SelectWorld(1);
    menu->OpenLevelInfo(1);
    for (int i = 0; i < 240; ++i) engine_->RunFrame(kDt);
    for (int n = 1; n <= 6; ++n) menu->Views->View(n)->set_enabled(true);
    for (int i = 0; i < 10; ++i) engine_->RunFrame(kDt);
  }
  ~MainMenuScene() { engine::Debug::SetStderrEnabled(true); }

  void Frame() { engine_->RunFrame(kDt); }
  static constexpr double kDt = 1.0 / 60.0;

private:
  std::unique_ptr<engine::Engine> engine_;
};

void BM_MainMenuFrame(benchmark::State& state) {
  MainMenuScene menu;
  long long allocations = 0, frames = 0;
  for (auto _ : state) {
    const long long before = HeapAllocations();
    menu.Frame();
    allocations += HeapAllocations() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_MainMenuFrame);

// A press and a release over the level info panel every frame, routed over all six views' graphics.
void BM_MainMenuPointer(benchmark::State& state) {
  MainMenuScene menu;
  const engine::Vector2 ride{1218.0f, 562.5f};
  long long frames = 0;
  for (auto _ : state) {
    engine::ui::EventSystem::InjectPointerDown(0, ride);
    menu.Frame();
    engine::ui::EventSystem::InjectPointerUp(0, ride);
    menu.Frame();
    ++frames;
  }
  state.counters["clicks"] = static_cast<double>(frames);
}
BENCHMARK(BM_MainMenuPointer);

}  // namespace
