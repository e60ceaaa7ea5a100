#include <optional>

#include <benchmark/benchmark.h>

#include "support/CountingAllocator.h"
#include "support/RidingLevel.h"

namespace {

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
