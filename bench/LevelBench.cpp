#include <optional>

#include <benchmark/benchmark.h>

#include "bike/CrashDetector.h"
#include "support/CountingAllocator.h"
#include "support/RidingLevel.h"

namespace {

void RideLevel(benchmark::State& state, const char* key, bool tricks = false, bool sound = false) {
  std::optional<RidingLevel> level;
  StartRiding(level, key, tricks, sound);
  long long allocations = 0, frames = 0;
  for (auto _ : state) {
    const long long before = HeapAllocations();
    level->Frame();
    allocations += HeapAllocations() - before;
    frames += 1;
    if (!level->riding()) {
      state.PauseTiming();
      StartRiding(level, key, tricks, sound);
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

// 1-1 with both sound switches on: the bike's loops, the ambience, the particles, trails and wear all run.
void BM_RideLevel_AudioFx(benchmark::State& state) { RideLevel(state, "1-1", false, true); }
BENCHMARK(BM_RideLevel_AudioFx);

// A world-1 level whose pick-ups, flocks and finish challenges are checked while it is ridden.
void BM_RideLevel_Challenges(benchmark::State& state) { RideLevel(state, "1-3"); }
BENCHMARK(BM_RideLevel_Challenges);

// A fresh 1-1 ride crashed at speed: the frame of the switch-over is done, the ragdoll is falling.
void CrashedRide(std::optional<RidingLevel>& level) {
  StartRiding(level);
  for (int i = 0; i < 30; ++i) level->Frame();
  engine::GameObject::Find(texts::objects::kBikeRoot)->GetComponent<CrashDetector>()->ForceCrash();
  level->Frame();
}

// The frames after a crash: the 13 ragdoll bodies under physics, the crash camera, the run stopped.
void BM_CrashFrame_Ragdoll(benchmark::State& state) {
  std::optional<RidingLevel> level;
  CrashedRide(level);
  long long allocations = 0, frames = 0, sinceCrash = 0;
  for (auto _ : state) {
    const long long before = HeapAllocations();
    level->Frame();
    allocations += HeapAllocations() - before;
    frames += 1;
    // The ragdoll comes to rest after a few seconds; a new crash keeps the bodies moving.
    if (++sinceCrash == 240) {
      state.PauseTiming();
      CrashedRide(level);
      sinceCrash = 0;
      state.ResumeTiming();
    }
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_CrashFrame_Ragdoll);

}  // namespace
