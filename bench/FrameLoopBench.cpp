/*
 * Times a frame of 1000 scripts that each override three update callbacks, and reports heap
 * allocations per frame. The callbacks do very little arithmetic, so the figure mostly reflects
 * the engine's own loop and dispatch.
 */
#include <memory>

#include <benchmark/benchmark.h>

#include "support/BenchEngine.h"
#include "engine//Core.h"
#include "support/CountingAllocator.h"

namespace {

class Spinner : public engine::MonoBehaviour {
public:
  float angle = 0.0f, fixedSum = 0.0f, late = 0.0f;
  void FixedUpdate() override { fixedSum += engine::Time::deltaTime(); }
  void Update() override { angle += engine::Time::deltaTime() * 90.0f; }
  // Reads the angle that Update wrote, so it depends on running after it.
  void LateUpdate() override { late = angle * 0.5f; }
};

void BM_FrameLoopThousandScripts(benchmark::State& state) {
  const engine::Module spinner{"bench", [](engine::TypeRegistry& r) { r.Register<Spinner>("Spinner"); }, nullptr};
  auto engine = StartBenchEngine({&spinner, 1});
  for (int i = 0; i < 1000; ++i) engine::GameObject::Create("spinner")->AddComponent<Spinner>();
  for (int i = 0; i < 10; ++i) engine->RunFrame(1.0 / 60.0);  // past Start, vectors at capacity
  const long long before = HeapAllocations();
  long long frames = 0;
  for (auto _ : state) {
    engine->RunFrame(1.0 / 60.0);
    ++frames;
  }
  const long long allocations = HeapAllocations() - before;
  // Divided as doubles, so rare allocations still show: 5 over 1000 frames reports 0.005.
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  engine.reset();
}
BENCHMARK(BM_FrameLoopThousandScripts)->Unit(benchmark::kMicrosecond);

}  // namespace
