#include <memory>
#include <optional>

#include <benchmark/benchmark.h>

#include "app/Runner.h"
#include "bike/BikeState.h"
#include "bike/CrashResetController.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Core.h"
#include "engine/SceneManager.h"
#include "support/CountingAllocator.h"

#ifndef STUNTBIKE_DATA_DIR
#error "STUNTBIKE_DATA_DIR must name the data folder"
#endif

namespace {

// Level 1-1 with every component, physics and fixed steps, the bike riding from its start.
class RidingLevel {
public:
  explicit RidingLevel(bool tricks = false) {
    engine::Engine::Options options;
    options.dataDir = STUNTBIKE_DATA_DIR;
    options.inMemoryStores = true;
    options.randomSeed = 1;
    engine::Debug::SetStderrEnabled(false);
    engine_ = std::make_unique<engine::Engine>(options);
    RegisterAllTypes(engine_->types());
    InstallModules(*engine_);
    if (tricks) {
      // The shipped tricks script needs the abilities and starts the run itself.
      PrefsBool::SetBool(texts::cloudkeys::kUnlockAll, true);
      engine::Input::SetSource(engine::ScriptedInputSource::Load(std::string(STUNTBIKE_DATA_DIR) + "/scripts/tricks_1-1.jsonl"));
    }
    engine_->Start("1-1");
    engine_->RunFrame(kDt);
    auto root = engine::GameObject::Find(texts::objects::kBikeRoot);
    state_ = root->GetComponent<BikeState>();
    if (!tricks) root->GetComponent<CrashResetController>()->StartRun();
  }
  ~RidingLevel() { engine::Debug::SetStderrEnabled(true); }

  void Frame() { engine_->RunFrame(kDt); }
  bool riding() const { return state_ && state_->IsRunning && !state_->IsObstacleCrashed; }

  static constexpr double kDt = 1.0 / 60.0;

private:
  std::unique_ptr<engine::Engine> engine_;
  engine::Ref<BikeState> state_;
};

// A fresh level whose bike is past its start push.
void StartRiding(std::optional<RidingLevel>& level) {
  level.reset();
  level.emplace();
  for (int i = 0; i < 30; ++i) level->Frame();
}

void BM_RideLevel_1_1(benchmark::State& state) {
  std::optional<RidingLevel> level;
  StartRiding(level);
  long long allocations = 0, frames = 0;
  for (auto _ : state) {
    const long long before = HeapAllocations();
    level->Frame();
    allocations += HeapAllocations() - before;
    frames += 1;
    if (!level->riding()) {
      state.PauseTiming();
      StartRiding(level);
      state.ResumeTiming();
    }
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_RideLevel_1_1);

// The tricks script's ride of 1-1: spins, a ground trick, a manual and a flip, with the rider animated.
void BM_RideLevel_1_1_Tricks(benchmark::State& state) {
  std::optional<RidingLevel> level;
  auto restart = [&level] {
    level.reset();
    level.emplace(true);
    for (int i = 0; i < 30; ++i) level->Frame();
  };
  restart();
  long long allocations = 0, frames = 0;
  for (auto _ : state) {
    const long long before = HeapAllocations();
    level->Frame();
    allocations += HeapAllocations() - before;
    frames += 1;
    if (!level->riding()) {
      state.PauseTiming();
      restart();
      state.ResumeTiming();
    }
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_RideLevel_1_1_Tricks);

}  // namespace
