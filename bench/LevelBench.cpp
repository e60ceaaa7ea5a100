#include <optional>

#include <benchmark/benchmark.h>

#include "support/CountingAllocator.h"
#include "support/RidingLevel.h"

namespace {

void RideLevel(benchmark::State& state, const char* key) {
  std::optional<RidingLevel> level;
  StartRiding(level, key);
  long long allocations = 0, frames = 0;
  for (auto _ : state) {
    const long long before = HeapAllocations();
    level->Frame();
    allocations += HeapAllocations() - before;
    frames += 1;
    if (!level->riding()) {
      state.PauseTiming();
      StartRiding(level, key);
      state.ResumeTiming();
    }
  }
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

void BM_RideLevel_1_1(benchmark::State& state) { RideLevel(state, "1-1"); }
BENCHMARK(BM_RideLevel_1_1);

// A world-1 level whose pick-ups, flocks and finish challenges are checked while it is ridden.
void BM_RideLevel_Challenges(benchmark::State& state) { RideLevel(state, "1-3"); }
BENCHMARK(BM_RideLevel_Challenges);

}  // namespace
