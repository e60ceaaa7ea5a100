/*
 * Times one engine frame of a 30-bone rig whose Animator runs a four-layer controller, and reports
 * heap allocations per frame beside the time. RigClip builds the clips from JSON, and the
 * controller JSON names them, with a callback turning each name into its clip during parsing.
 * Warm-up frames run before the allocation count is first read, so set-up stays out of the result.
 */
#include <memory>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "support/BenchEngine.h"
#include "engine//Animation.h"
#include "engine/Animator.h"
#include "engine/Core.h"
#include "support/CountingAllocator.h"

namespace {

using namespace engine;

constexpr int kBones = 30;

std::string BonePath(int i) { return "Bone" + std::to_string(i); }

// A looping clip that moves every bone of the rig (position, rotation and scale channels).
Ref<AnimationClip> RigClip(const char* name, float phase, bool withEvent) {
  nlohmann::json doc = {{"format", 1}, {"length", 1.0}, {"loop", true}, {"curves", nlohmann::json::array()}};
  // Three curves per bone give 90 per clip. First and last keys hold the same value, so the loop
  // has no jump: bone 4 with phase 5 goes 5, 19, 5.
  for (int i = 0; i < kBones; ++i) {
    for (const char* prop : {"localPosition.y", "localEulerAngles.x", "localEulerAngles.z"})
      doc["curves"].push_back({{"path", BonePath(i)}, {"property", prop},
                               {"keys", {{0.0, phase}, {0.5, phase + 10.0 + i}, {1.0, phase}}}});
  }
  // The function name must match the method name registered for StepReceiver in the benchmark's
  // module.
  if (withEvent) doc["events"] = {{{"time", 0.5}, {"function", "Step"}}};
  std::vector<ParseProblem> problems;
  Ref<AnimationClip> clip = AnimationClip::FromJson(doc, name, problems);
  // Without the clip a different rig would be timed, so the run ends here.
  if (!clip) std::abort();
  return clip;
}

class StepReceiver : public MonoBehaviour {
public:
  int steps = 0;
  void Step() { ++steps; }
};

void BM_AnimatorRiderRig(benchmark::State& state) {
  const Module receiver{"bench", [](TypeRegistry& r) { r.Register<StepReceiver>("StepReceiver").Method("Step", &StepReceiver::Step); }, nullptr};
  auto engine = StartBenchEngine({&receiver, 1});

  std::map<std::string, Ref<AnimationClip>> clips = {
      {"rideA", RigClip("rideA", 0.0f, true)}, {"rideB", RigClip("rideB", 5.0f, false)},
      {"lean", RigClip("lean", 2.0f, false)},  {"pedal", RigClip("pedal", 1.0f, false)},
      {"look", RigClip("look", 3.0f, false)},  {"trick", RigClip("trick", 4.0f, false)}};
  // Speed blends the two ride clips in Base, and the other layers play one clip each at partial
  // weight. The measured loop never sets the Trick trigger.
  const nlohmann::json controller = nlohmann::json::parse(R"({ "format": 1,
    "parameters": [ { "name": "Speed", "type": "Float" }, { "name": "Lean", "type": "Float" }, { "name": "Trick", "type": "Trigger" } ],
    "layers": [
      { "name": "Base", "states": [ { "name": "Ride", "blendTree": { "parameter": "Speed",
          "children": [ { "threshold": 0, "clip": "rideA" }, { "threshold": 1, "clip": "rideB" } ] } },
          { "name": "Trick", "clip": "trick" } ],
        "transitions": [ { "from": "Any", "to": "Trick", "conditions": [ { "param": "Trick", "mode": "If" } ], "duration": 0.1 },
                         { "from": "Trick", "to": "Ride", "hasExitTime": true, "exitTime": 1, "duration": 0.1 } ] },
      { "name": "Lean", "weight": 0.5, "states": [ { "name": "Lean", "clip": "lean" } ] },
      { "name": "Pedal", "weight": 0.3, "states": [ { "name": "Pedal", "clip": "pedal" } ] },
      { "name": "Look", "weight": 0.2, "states": [ { "name": "Look", "clip": "look" } ] } ] })");
  std::vector<ParseProblem> problems;
  // The lookup uses operator[], so a name missing from the map gives a default-constructed Ref and
  // adds an entry for it.
  Ref<RuntimeAnimatorController> ctrl = RuntimeAnimatorController::FromJson(
      controller, "rider", [&](const std::string& ref, const std::string&) { return clips[ref]; }, problems);
  if (!ctrl) std::abort();

  Ref<GameObject> rider = GameObject::Create("Rider");
  // The bones take their names from BonePath, as the curve paths do, so a change of naming must go
  // through that function to keep the two matched.
  for (int i = 0; i < kBones; ++i) GameObject::Create(BonePath(i))->transform().SetParent(Ref<Transform>(&rider->transform()), false);
  rider->AddComponent<StepReceiver>();
  Ref<Animator> animator = rider->AddComponent<Animator>();
  animator->runtimeAnimatorController = ctrl;
  // Hashed once here, so that hashing the names is not part of the timed frame.
  const int speedId = Animator::StringToHash("Speed"), leanId = Animator::StringToHash("Lean");
  for (int i = 0; i < 120; ++i) engine->RunFrame(1.0 / 60.0);  // past Start, bindings made, vectors at capacity

  const long long before = HeapAllocations();
  long long frames = 0;
  for (auto _ : state) {
    // Speed climbs from 0 to 0.99 in steps of 0.01 and starts again, so the blend changes every
    // frame; frame 250 gives 0.5.
    animator->SetFloat(speedId, static_cast<float>(frames % 100) * 0.01f);
    animator->SetFloat(leanId, 0.5f);
    engine->RunFrame(1.0 / 60.0);
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(HeapAllocations() - before) / static_cast<double>(frames);
  engine.reset();
}
BENCHMARK(BM_AnimatorRiderRig)->Unit(benchmark::kMicrosecond);

}  // namespace
