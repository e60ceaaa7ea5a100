#include <optional>

#include <benchmark/benchmark.h>

#include "support/RidingLevel.h"

namespace {

// The bike's own fixed step on level 1-1 while it rides: ground probes, gravity and the step motion.
void BM_BikeMotionStep(benchmark::State& state) {
  std::optional<RidingLevel> level;
  StartRiding(level);
  long long steps = 0;
  for (auto _ : state) {
    level->physics().FixedUpdate();
    ++steps;
    // The steps carry the bike along the level; a fresh one before it leaves the ground it was built for.
    if (steps % 600 == 0 || !level->riding()) {
      state.PauseTiming();
      StartRiding(level);
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(steps);
}
BENCHMARK(BM_BikeMotionStep);

}  // namespace
