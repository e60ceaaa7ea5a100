/*
 * Measures the frame cost and heap allocations of 200 virtual cameras, each following and looking
 * at its own moving target. Every iteration moves the targets, updates each camera and then runs
 * an engine frame with the brain on the main camera.
 */
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/BenchEngine.h"
#include "engine//Core.h"
#include "engine/Render.h"
#include "engine/vcam/Cinemachine.h"
#include "support/CountingAllocator.h"

namespace {

using namespace engine;

void BM_TwoHundredVirtualCameraUpdates(benchmark::State& state) {
  auto eng = StartBenchEngine();
  Ref<GameObject> output = GameObject::Create("Main Camera");
  output->AddComponent<Camera>();
  output->AddComponent<vcam::CinemachineBrain>();
  std::vector<Ref<vcam::CinemachineVirtualCamera>> cams;
  std::vector<Ref<Transform>> targets;
  for (int i = 0; i < 200; ++i) {
    Ref<GameObject> target = GameObject::Create("Target");
    target->transform().set_position(Vector3(static_cast<float>(i), 0.0f, 0.0f));
    targets.emplace_back(&target->transform());
    Ref<GameObject> go = GameObject::Create("Vcam");
    Ref<vcam::CinemachineVirtualCamera> cam = go->AddComponent<vcam::CinemachineVirtualCamera>();
    go->AddComponent<vcam::CinemachineTransposer>();
    go->AddComponent<vcam::CinemachineComposer>();
    cam->Follow = targets.back();
    cam->LookAt = targets.back();
    // Priorities are all different, so no two cameras tie; the last has the highest, 199.
    cam->Priority = i;
    cams.push_back(cam);
  }
  // Ten untimed frames come before the allocation count starts.
  for (int i = 0; i < 10; ++i) eng->RunFrame(1.0 / 60.0);
  const long long before = HeapAllocations();
  long long frames = 0;
  float t = 0.0f;
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    // Targets move before the cameras update, so each camera has a new position to react to.
    for (std::size_t i = 0; i < targets.size(); ++i)
      targets[i]->set_position(Vector3(static_cast<float>(i), Mathf::Sin(t), t));
    for (const auto& cam : cams) cam->UpdateCameraState(1.0f / 60.0f);
    eng->RunFrame(1.0 / 60.0);
    ++frames;
  }
  // Covers the whole loop body, including moving the targets.
  state.counters["allocs_per_frame"] =
      static_cast<double>(HeapAllocations() - before) / static_cast<double>(frames);
  eng.reset();
}
BENCHMARK(BM_TwoHundredVirtualCameraUpdates)->Unit(benchmark::kMicrosecond);

}  // namespace
