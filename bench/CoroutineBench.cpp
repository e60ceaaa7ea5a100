/*
 * Times two ways the engine calls back into user code: resuming 200 suspended coroutines and
 * invoking an event with four listeners. Neither case starts an engine; the coroutine case drives
 * the scheduler itself, with a frame number supplied through a hook.
 */
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/Coroutine.h"
#include "engine/UnityEvent.h"

namespace {

// Never finishes, so the load stays constant. It holds counter by reference, which must therefore
// outlive every resume.
engine::Coroutine YieldForever(std::int64_t& counter) {
  for (;;) {
    co_yield nullptr;
    ++counter;
  }
}

void BM_ResumeFrame200NullYields(benchmark::State& state) {
  std::int64_t frame = 1;
  engine::CoroutineScheduler::Hooks hooks;
  hooks.frame = [&frame] { return frame; };
  engine::CoroutineScheduler scheduler{std::move(hooks)};
  std::int64_t counter = 0;
  for (int i = 0; i < 200; ++i) scheduler.Start(YieldForever(counter), engine::OwnerKey{i});
  for (auto _ : state) {
    // Advanced before resuming, so the hook and the argument give the same new frame.
    ++frame;
    scheduler.ResumeFrame(frame, 0.0, 0.0);
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_ResumeFrame200NullYields);

struct Listener {
  virtual ~Listener() = default;
  float sum = 0.0f;
  void OnValue(int i, float f) { sum += static_cast<float>(i) + f; }
};

void BM_UnityEventInvoke4Listeners(benchmark::State& state) {
  engine::UnityEvent<int, float> event;
  Listener owners[2];
  float free = 0.0f;
  event.AddListener(&owners[0], &Listener::OnValue);
  event.AddListener(&owners[1], &Listener::OnValue);
  event.AddListener([&free](int i, float f) { free += static_cast<float>(i) * f; });
  event.AddListener([&free](int, float f) { free -= f; });
  for (auto _ : state) event.Invoke(1, 0.5f);
  benchmark::DoNotOptimize(free);
  benchmark::DoNotOptimize(owners[0].sum);
}
BENCHMARK(BM_UnityEventInvoke4Listeners);

}  // namespace
