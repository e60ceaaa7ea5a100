#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include <benchmark/benchmark.h>

#include "engine/Core.h"

namespace {

std::atomic<long long> gAllocations{0};

}  // namespace

// Counts every heap allocation of the benchmark process. GCC cannot see that the replaced new mallocs.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class Spinner : public engine::MonoBehaviour {
public:
  float angle = 0.0f, fixedSum = 0.0f, late = 0.0f;
  void FixedUpdate() override { fixedSum += engine::Time::deltaTime(); }
  void Update() override { angle += engine::Time::deltaTime() * 90.0f; }
  void LateUpdate() override { late = angle * 0.5f; }
};

void BM_FrameLoopThousandScripts(benchmark::State& state) {
  engine::Debug::SetStderrEnabled(false);
  engine::Engine::Options options;
  options.inMemoryStores = true;
  options.loadFirstScene = false;
  options.userDir = std::filesystem::temp_directory_path() / "stuntbike-bench-user";
  options.cacheDir = std::filesystem::temp_directory_path() / "stuntbike-bench-cache";
  auto engine = std::make_unique<engine::Engine>(options);
  engine->types().Register<Spinner>("Spinner");
  engine->Start();
  for (int i = 0; i < 1000; ++i) engine::GameObject::Create("spinner")->AddComponent<Spinner>();
  for (int i = 0; i < 10; ++i) engine->RunFrame(1.0 / 60.0);  // past Start, vectors at capacity
  const long long before = gAllocations.load();
  long long frames = 0;
  for (auto _ : state) {
    engine->RunFrame(1.0 / 60.0);
    ++frames;
  }
  const long long allocations = gAllocations.load() - before;
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  engine.reset();
}
BENCHMARK(BM_FrameLoopThousandScripts)->Unit(benchmark::kMicrosecond);

}  // namespace
