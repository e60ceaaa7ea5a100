#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bike/CrashDetector.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "support/CountingAllocator.h"
#include "support/RidingLevel.h"
#include "ui/HudController.h"
#include "ui/LevelMenuController.h"
#include "world/creatures/AmbientCharacter.h"
#include "world/creatures/AmbientSpawner.h"
#include "world/creatures/AnimalFlock.h"
#include "world/motion/MotionScripts.h"
#include "world/props/InteractiveProps.h"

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

// Level 1-1 crowded: 50 ambient creatures out of one pool, 5 flocks (the level's 2 and 3 more) and
// 100 props (signs, gates and moving scenery), the bike standing at its start.
class CrowdedLevel {
public:
  CrowdedLevel() {
    options_.dataDir = STUNTBIKE_DATA_DIR;
    options_.inMemoryStores = true;
    options_.dt = kDt;
    engine::Debug::SetStderrEnabled(false);
    session_ = std::make_unique<Session>(options_, 1, std::filesystem::path(), quiet_);
    // The persistent objects come from the first scene, as in the game: without them the level's
    // challenge tracker fails every frame and the benchmark would time the error path.
    session_->Start(engine::ProjectSettings::Current().scenes.front());
    session_->RunFrame();
    engine::SceneManager::LoadScene("1-1");
    session_->RunFrame();
    using engine::Vector3;
    // Props: a third each of signs, gates and moving scenery, beside the track.
    for (int i = 0; i < 100; ++i) {
      auto go = engine::GameObject::Create("BenchProp" + std::to_string(i));
      go->transform().set_position(Vector3(i % 2 == 0 ? 8.0f : -8.0f, 0.0f, static_cast<float>(i)));
      auto box = go->AddComponent<engine::BoxCollider>();
      box->set_isTrigger(true);
      if (i % 3 == 0) go->AddComponent<TriggeredTweenProp>();
      else if (i % 3 == 1) go->AddComponent<Sway>();
      else go->AddComponent<Spinner>();
    }
    for (int f = 0; f < 3; ++f) {
      auto flock = engine::GameObject::Create("BenchFlock" + std::to_string(f));
      flock->SetActive(false);
      flock->transform().set_position(Vector3(0.0f, 0.0f, 60.0f + 40.0f * static_cast<float>(f)));
      auto c = flock->AddComponent<AnimalFlock>();
      for (int k = 0; k < 5; ++k) {
        auto member = engine::GameObject::Create("Bird");
        member->transform().SetParent(engine::Ref<engine::Transform>(&flock->transform()), false);
        c->Members.push_back(member);
      }
      flock->SetActive(true);
    }
    auto spawnerGo = engine::GameObject::Find("AmbientSpawner");
    spawner_ = spawnerGo->GetComponent<AmbientSpawner>();
    spawner_->set_enabled(false);
    spawner_->PoolSize = 51;
    spawner_->MinActive = 50;
    spawner_->Range = 1000.0f;  // none is despawned
    spawner_->set_enabled(true);
    session_->RunFrame();
    // A scripted spawner start would build the pool again: the level's own start already ran, so
    // grow the pool by hand and spawn the whole crowd at once.
    while (spawner_->Pool.size() < 51) {
      auto prefab = engine::Resources::Load<engine::GameObject>("creatures/critter2_v");
      auto c = engine::Object::Instantiate(prefab, Vector3::zero(), engine::Quaternion::identity(),
                                           engine::Ref<engine::Transform>(&spawnerGo->transform()));
      c->SendMessage("SetSpawner", engine::Ref<engine::Object>(spawner_));
      c->SetActive(false);
      spawner_->Pool.push_back(c);
    }
    // One landing spot each (and some to spare), spread beside the start, so the crowd settles.
    for (int i = 0; i < 64; ++i) {
      auto spot = engine::GameObject::Create("BenchSpot" + std::to_string(i));
      spot->set_tag(texts::world::kSpotPointTag);
      spot->transform().set_position(Vector3(-12.0f + 3.0f * static_cast<float>(i % 8), 0.0f,
                                             -4.0f + 3.0f * static_cast<float>(i / 8)));
      auto box = spot->AddComponent<engine::BoxCollider>();
      box->set_isTrigger(true);
      box->set_size(Vector3(0.4f, 0.4f, 0.4f));
      spawner_->PointSpots.push_back(spot);
    }
    spawner_->SpawnMany(49);
  }
  ~CrowdedLevel() { engine::Debug::SetStderrEnabled(true); }

  void Frame() { session_->RunFrame(); }
  int creatures() const { return spawner_->ActiveCount; }

  static constexpr double kDt = 1.0 / 60.0;

private:
  SessionOptions options_;
  std::ostringstream quiet_;
  std::unique_ptr<Session> session_;
  engine::Ref<AmbientSpawner> spawner_;
};

void BM_LevelFrame_Creatures(benchmark::State& state) {
  CrowdedLevel level;
  // Past the first trips' set-up, when every creature has started travelling and buffers have grown.
  for (int i = 0; i < 1200; ++i) level.Frame();
  long long allocations = 0, frames = 0;
  for (auto _ : state) {
    const long long before = HeapAllocations();
    level.Frame();
    allocations += HeapAllocations() - before;
    frames += 1;
  }
  state.counters["creatures"] = static_cast<double>(level.creatures());
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_LevelFrame_Creatures);

// The shipped tricks script's ride of 1-1: spins, a ground trick, a manual and a flip, the rider animated.
void BM_RideLevel_1_1_Tricks(benchmark::State& state) { RideLevel(state, "1-1", true); }
BENCHMARK(BM_RideLevel_1_1_Tricks);

// 1-1 with both sound switches on: the bike's loops, the ambience, the particles, trails and wear all run.
void BM_RideLevel_AudioFx(benchmark::State& state) { RideLevel(state, "1-1", false, true); }
BENCHMARK(BM_RideLevel_AudioFx);

// The tricks ride of 1-1 with its HUD and in-level menu checked present: score, combo, distance and trick
// texts refreshed every 0.066 s, the message line and the icons, the menu's views and overlays waiting.
void BM_RideLevel_Hud(benchmark::State& state) {
  {
    std::optional<RidingLevel> level;
    StartRiding(level, "1-1", true);
    auto hud = engine::FindComponent<HudController>(texts::objects::kLevelManager);
    if (!hud || !hud->MessageText || !hud->LevelMenu || !engine::GameObject::Find("LevelMenuCanvas")) {
      state.SkipWithError("level 1-1 has no HUD or level menu");
      return;
    }
  }
  RideLevel(state, "1-1", true);
}
BENCHMARK(BM_RideLevel_Hud);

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

// Every shipped level ridden from its start, the bike on its own line: the report shows which level's
// frame is the slowest (its props, creatures, flocks, water and walls all running).
std::vector<std::string> ShippedLevels() {
  std::vector<std::string> keys;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(STUNTBIKE_DATA_DIR) / "scenes")) {
    const std::string name = entry.path().filename().string();
    if (name.size() == 14 && name[1] == '-' && name.ends_with(".scene.json")) keys.push_back(name.substr(0, 3));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The level scene with the most objects, by the size of its file.
std::string LargestLevel() {
  std::string largest;
  std::uintmax_t size = 0;
  for (const std::string& key : ShippedLevels()) {
    const auto n = std::filesystem::file_size(std::filesystem::path(STUNTBIKE_DATA_DIR) / "scenes" / (key + ".scene.json"));
    if (n > size) size = n, largest = key;
  }
  return largest;
}

// Loading the largest level scene: the scene change and the frame that starts every component.
void BM_LoadLargestLevelScene(benchmark::State& state) {
  const std::string key = LargestLevel();
  std::optional<RidingLevel> level;
  level.emplace(key.c_str());
  for (auto _ : state) {
    engine::SceneManager::LoadScene(key);
    level->Frame();
  }
  state.SetLabel(key);
}

const bool kRegistered = [] {
  for (const std::string& key : ShippedLevels())
    benchmark::RegisterBenchmark(("BM_RideLevel/" + key).c_str(), [key](benchmark::State& state) { RideLevel(state, key.c_str()); });
  benchmark::RegisterBenchmark("BM_LoadLargestLevelScene", BM_LoadLargestLevelScene)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
