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

// A level with every component, physics and fixed steps, the bike riding from its start; the
// persistent objects come from the first scene, as in the game.
class RidingLevel {
public:
  // With the tricks script the abilities are unlocked and the script starts the run itself.
  RidingLevel(const char* level, bool tricks) {
    engine::Engine::Options options;
    options.dataDir = STUNTBIKE_DATA_DIR;
    options.inMemoryStores = true;
    options.randomSeed = 1;
    engine::Debug::SetStderrEnabled(false);
    engine_ = std::make_unique<engine::Engine>(options);
    RegisterAllTypes(engine_->types());
    InstallModules(*engine_);
    if (tricks) {
      PrefsBool::SetBool(texts::cloudkeys::kUnlockAll, true);
      engine::Input::SetSource(engine::ScriptedInputSource::Load(std::string(STUNTBIKE_DATA_DIR) + "/scripts/tricks_1-1.jsonl"));
    }
    engine_->Start();
    engine_->RunFrame(kDt);
    engine::SceneManager::LoadScene(level);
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
void StartRiding(std::optional<RidingLevel>& level, const char* key, bool tricks) {
  level.reset();
  level.emplace(key, tricks);
  for (int i = 0; i < 30; ++i) level->Frame();
}

void RideLevel(benchmark::State& state, const char* key, bool tricks = false) {
  std::optional<RidingLevel> level;
  StartRiding(level, key, tricks);
  long long allocations = 0, frames = 0;
  for (auto _ : state) {
    const long long before = HeapAllocations();
    level->Frame();
    allocations += HeapAllocations() - before;
    frames += 1;
    if (!level->riding()) {
      state.PauseTiming();
      StartRiding(level, key, tricks);
      state.ResumeTiming();
    }
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

void BM_RideLevel_1_1(benchmark::State& state) { RideLevel(state, "1-1"); }
BENCHMARK(BM_RideLevel_1_1);

// The shipped tricks script's ride of 1-1: spins, a ground trick, a manual and a flip, the rider animated.
void BM_RideLevel_1_1_Tricks(benchmark::State& state) { RideLevel(state, "1-1", true); }
BENCHMARK(BM_RideLevel_1_1_Tricks);

// A world-1 level whose pick-ups, flocks and finish challenges are checked while it is ridden.
void BM_RideLevel_Challenges(benchmark::State& state) { RideLevel(state, "1-3"); }
BENCHMARK(BM_RideLevel_Challenges);

}  // namespace
