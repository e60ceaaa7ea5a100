#include <filesystem>
#include <memory>
#include <sstream>
#include <optional>

#include <benchmark/benchmark.h>

#include "app/Session.h"
#include "bike/BikeState.h"
#include "bike/CrashResetController.h"
#include "core/GameTexts.h"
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
  RidingLevel() {
    options_.dataDir = STUNTBIKE_DATA_DIR;
    options_.inMemoryStores = true;
    options_.dt = kDt;
    engine::Debug::SetStderrEnabled(false);
    session_ = std::make_unique<Session>(options_, 1, std::filesystem::path(), quiet_);
    session_->Start("1-1");
    session_->RunFrame();
    auto root = engine::GameObject::Find(texts::objects::kBikeRoot);
    state_ = root->GetComponent<BikeState>();
    root->GetComponent<CrashResetController>()->StartRun();
  }
  ~RidingLevel() { engine::Debug::SetStderrEnabled(true); }

  void Frame() { session_->RunFrame(); }
  bool riding() const { return state_ && state_->IsRunning && !state_->IsObstacleCrashed; }

  static constexpr double kDt = 1.0 / 60.0;

private:
  SessionOptions options_;
  std::ostringstream quiet_;
  std::unique_ptr<Session> session_;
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

}  // namespace
