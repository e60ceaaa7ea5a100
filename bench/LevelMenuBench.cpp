#include <memory>

#include <benchmark/benchmark.h>

#include "app/Session.h"
#include "engine/Core.h"
#include "engine/SceneManager.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "support/BenchEngine.h"
#include "support/CountingAllocator.h"
#include "ui/LevelInfoPanel.h"
#include "ui/ScreenGroups.h"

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

}  // namespace
