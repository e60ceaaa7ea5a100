/*
 * Measures the cost and heap allocations of updating thousands of running tweens. Each tween
 * drives one float of a shared vector, and the manager advances them all by a sixtieth of a second
 * per iteration.
 */
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/DOTween.h"
#include "support/CountingAllocator.h"

namespace {

using namespace engine::tween;

// Running float tweens (endless, so the set stays the same) updated once per frame.
void BM_RunningFloatTweens(benchmark::State& state) {
  TweenManager::Reset();
  std::vector<float> values(static_cast<std::size_t>(state.range(0)), 0.0f);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The tweens keep this address, so the vector must not be resized while they run.
    float* v = &values[i];
    // Durations vary from 1 to 7 seconds.
    DOTween::To([v] { return *v; }, [v](float n) { *v = n; }, 1.0f, 1.0f + static_cast<float>(i % 7))
        .SetEase(static_cast<Ease>(1 + i % 31))
        .SetLoops(-1, LoopType::Yoyo);
  }
  for (int i = 0; i < 3; ++i) TweenManager::Update(UpdateType::Normal, 1.0f / 60.0f, 1.0f / 60.0f);
  const long long before = HeapAllocations();
  long long updates = 0;
  for (auto _ : state) {
    TweenManager::Update(UpdateType::Normal, 1.0f / 60.0f, 1.0f / 60.0f);
    ++updates;
  }
  benchmark::DoNotOptimize(values.data());
  state.counters["allocs_per_update"] =
      static_cast<double>(HeapAllocations() - before) / static_cast<double>(updates ? updates : 1);
  state.counters["tweens"] = static_cast<double>(TweenManager::ActiveCount());
  // Drops the tweens before values goes out of scope.
  TweenManager::Reset();
}
BENCHMARK(BM_RunningFloatTweens)->Arg(5000)->Arg(10000);

}  // namespace
