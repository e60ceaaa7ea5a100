#include <memory>
#include <string>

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

// The game from its first scene, as the player starts it, moved on to one scene.
class GameScene {
public:
  explicit GameScene(const char* scene) {
    engine::Engine::Options options = BenchEngineOptions();
    options.settings.reset();
    options.dataDir = STUNTBIKE_DATA_DIR;
    options.randomSeed = 1;
    options.loadFirstScene = true;
    engine_ = engine::StartEngine(std::move(options), GameModules());
    engine::RenderLog::SetEnabled(false);  // as the game runs: no record of every draw
    engine_->Start("splash");
    engine_->RunFrame(kDt);
    engine::SceneManager::LoadScene(scene);
    for (int i = 0; i < 3; ++i) engine_->RunFrame(kDt);
    if (engine::SceneManager::GetActiveScene().name() != scene)
      throw engine::EngineError(std::string("scene ") + scene + " did not load");
  }
  ~GameScene() { engine::Debug::SetStderrEnabled(true); }

  void Frame() { engine_->RunFrame(kDt); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  static constexpr double kDt = 1.0 / 60.0;

private:
  std::unique_ptr<engine::Engine> engine_;
};

// Level 1-1 with its level-menu canvas built and shown, one panel swinging without end.
class MenuLevel : public GameScene {
public:
  MenuLevel() : GameScene("1-1") {
    auto menu = engine::GameObject::Find("LevelMenuCanvas");
    auto info = engine::GameObject::Find("LevelMenuCanvas/Info");
    info->GetComponent<LevelInfoPanel>()->Show(1, 1);
    menu->GetComponent<ScreenGroup>()->ShowLevelMenuView();
    Frames(60);
    auto& rect = static_cast<engine::ui::RectTransform&>(engine::GameObject::Find("LevelMenuCanvas/TopBar")->transform());
    engine::tween::DOAnchorPosX(rect, 40.0f, 0.5f).SetLoops(-1, engine::tween::LoopType::Yoyo).SetUpdate(true);
    Frames(10);
  }
};

// Runs one frame per iteration and reports the heap allocations per frame.
void FramesCountingAllocations(benchmark::State& state, GameScene& scene) {
  long long allocations = 0, frames = 0;
  for (auto _ : state) {
    const long long before = HeapAllocations();
    scene.Frame();
    allocations += HeapAllocations() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

void BM_LevelMenuFrame(benchmark::State& state) {
  MenuLevel level;
  FramesCountingAllocations(state, level);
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
class MainMenuScene : public GameScene {
public:
  MainMenuScene() : GameScene("menu_main") {
    auto menu = engine::GameObject::Find("MainMenu")->GetComponent<MainMenu>();
    menu->SelectWorld(1);
    menu->OpenLevelInfo(1);
    Frames(240);
    for (int n = 1; n <= 6; ++n) menu->Views->View(n)->set_enabled(true);
    Frames(10);
  }
};

void BM_MainMenuFrame(benchmark::State& state) {
  MainMenuScene menu;
  FramesCountingAllocations(state, menu);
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
