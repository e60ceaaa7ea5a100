#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/PlayRun.h"
#include "app/Runner.h"
#include "core/GameTexts.h"
#include "engine/KeyValueStore.h"
#include "engine/PlayerPrefs.h"
#include "engine/Services.h"
#include "TempFolderTest.h"

// The whole game as shipped: every scene of the scene list loads, and the tier scripts of each world,
// ridden in order on one store, complete every challenge they play and open the next tier and world.
//
// A world is declared complete in tools/levels/worlds.json ("complete": true). Until then its levels are
// ridden as far as their scripts go, so partial work stays green; once declared, a level lacking any of
// its three scripts fails. Each world is its own test (they run in parallel): a world after the first
// starts from the store that riding the earlier worlds leaves, and the earlier world's test checks that
// its end state is exactly that store.
namespace {

namespace fs = std::filesystem;
namespace keys = texts::cloudkeys;
using nlohmann::json;

constexpr int kWorlds = texts::level::kWorldCount;
constexpr int kLevels = texts::level::kLevelsPerWorld;
const fs::path kData = STUNTBIKE_DATA_DIR;

json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return json::parse(in);
}

std::string LevelKey(int world, int level) { return std::to_string(world) + "-" + std::to_string(level); }
std::string ScriptName(const std::string& level, int tier) { return level + "-tier" + std::to_string(tier) + ".jsonl"; }
bool ScriptShips(const std::string& level, int tier) { return fs::exists(kData / "scripts" / ScriptName(level, tier)); }

bool WorldDeclaredComplete(int world) {
  const json worlds = ReadJson(fs::path(STUNTBIKE_SOURCE_DIR) / "tools" / "levels" / "worlds.json");
  const auto it = worlds["worlds"].find(std::to_string(world));
  return it != worlds["worlds"].end() && it->value("complete", false);
}

struct Message {
  std::string key;
  int required = 0;
};

// The unlock messages in their table order, as the start scene gives them to the game manager.
std::vector<Message> UnlockMessages() {
  std::vector<Message> out;
  std::function<void(const json&)> walk = [&](const json& object) {
    for (const json& c : object.value("components", json::array())) {
      const auto fields = c.find("fields");
      if (fields == c.end() || !fields->contains("Messages")) continue;
      for (const json& m : (*fields)["Messages"]) out.push_back({m["key"], m["requiredChallenges"]});
    }
    for (const json& child : object.value("children", json::array())) walk(child);
  };
  const json splash = ReadJson(kData / "scenes" / "splash.scene.json");  // kept: the loop reads into it
  for (const json& object : splash["objects"]) walk(object);
  return out;
}

// What riding every level of the worlds before this one leaves: all nine challenges of each level,
// its tier at 3, and the flag of every unlock message due by then (each run end shows one, and the
// runs outnumber the messages).
std::map<std::string, int> StoreBefore(int world) {
  std::map<std::string, int> values;
  int total = 0;
  for (int w = 1; w < world; ++w)
    for (int l = 1; l <= kLevels; ++l) {
      const std::string level = LevelKey(w, l);
      for (int n = 1; n <= 9; ++n) values[level + "-" + std::to_string(n)] = 1;
      values[level + std::string(keys::kTierSuffix)] = 3;
      total += 9;
    }
  for (const Message& m : UnlockMessages())
    if (m.required <= total) values[m.key] = 1;
  return values;
}

class WholeGameTest : public TempFolderTest, public ::testing::WithParamInterface<int> {
protected:
  fs::path User() const { return dir / "user"; }

  void Seed(const std::map<std::string, int>& values) {
    fs::create_directories(User());
    // The cloud-mirrored store writes both stores; so does this.
    for (const char* file : {engine::services::kCloudStoreFile, engine::prefs::kDeviceStoreFile}) {
      auto store = engine::prefs::KeyValueStore::Open(User() / file);
      for (const auto& [key, value] : values) store->SetInt(key, value);
    }
  }
  std::map<std::string, int> Stored() const {
    auto store = engine::prefs::KeyValueStore::Open(User() / engine::services::kCloudStoreFile);
    std::map<std::string, int> values;
    for (const std::string& key : store->Keys()) values[key] = store->GetInt(key);
    return values;
  }
  PlayResult Ride(const std::string& level, int tier) {
    PlayOptions options;
    options.dataDir = kData;
    options.userDir = User();
    options.level = level;
    options.script = kData / "scripts" / ScriptName(level, tier);
    options.frames = 20000;  // the scripts end themselves
    std::ostringstream run;
    const PlayResult r = PlayLevel(options, run);
    log_ << "--- " << ScriptName(level, tier) << "\n" << run.str();
    last_ = run.str();
    return r;
  }
  std::string Tail() const { return last_.size() > 4000 ? last_.substr(last_.size() - 4000) : last_; }

  std::ostringstream log_;
  std::string last_;
};

TEST_P(WholeGameTest, ItsTierScriptsCompleteEveryChallengeInOrder) {
  const int world = GetParam();
  const bool complete = WorldDeclaredComplete(world);
  if (complete) {
    for (int l = 1; l <= kLevels; ++l)
      for (int t = 1; t <= 3; ++t) {
        EXPECT_TRUE(ScriptShips(LevelKey(world, l), t))
            << "world " << world << " is declared complete but " << ScriptName(LevelKey(world, l), t) << " is missing";
      }
  }

  Seed(StoreBefore(world));
  // Tier by tier across the world, as a player opens them; a level is ridden while its scripts go on.
  int ridden = 0;
  std::vector<int> reached(kLevels + 1, 0);
  for (int t = 1; t <= 3; ++t)
    for (int l = 1; l <= kLevels; ++l) {
      const std::string level = LevelKey(world, l);
      if (reached[l] != t - 1 || !ScriptShips(level, t)) continue;
      const PlayResult r = Ride(level, t);
      ASSERT_EQ(r.exitCode, 0) << Tail();
      const auto stored = Stored();
      for (int n = 1; n <= 3 * t; ++n) {
        const auto it = stored.find(level + "-" + std::to_string(n));
        ASSERT_TRUE(it != stored.end() && it->second == 1)
            << ScriptName(level, t) << " left challenge " << n << " of " << level << " open\n" << Tail();
      }
      const auto tier = stored.find(level + std::string(keys::kTierSuffix));
      ASSERT_TRUE(tier != stored.end() && tier->second == std::min(t + 1, 3)) << level << "\n" << Tail();
      EXPECT_NE(last_.find("medals of tier " + std::to_string(t) + ": 1 2 3"), std::string::npos) << Tail();
      reached[l] = t;
      ++ridden;
    }
  RecordProperty("ridden", ridden);

  if (!complete) return;
  const auto stored = Stored();
  const auto next = StoreBefore(world + 1);
  for (const auto& [key, value] : next) {
    const auto it = stored.find(key);
    EXPECT_TRUE(it != stored.end() && it->second == value) << key << " after world " << world;
  }
  if (world < kWorlds) {
    const std::string unlock(keys::kWorldUnlock[static_cast<std::size_t>(world - 1)]);
    EXPECT_EQ(stored.count(unlock) ? stored.at(unlock) : 0, 1) << "world " << world + 1 << " stays locked";
  }
}

INSTANTIATE_TEST_SUITE_P(Worlds, WholeGameTest, ::testing::Range(1, kWorlds + 1),
                         [](const auto& info) { return "World" + std::to_string(info.param); });

// Every scene of the scene list that ships loads and runs a few frames without an error; the levels of
// a world declared complete must all ship, and every shipped scene is on the list.
TEST(SceneList, EveryShippedSceneLoadsAndEveryLevelSceneIsListed) {
  const json project = ReadJson(kData / "project.json");
  std::set<std::string> listed;
  for (const json& name : project["scenes"]) listed.insert(name.get<std::string>());
  for (int w = 1; w <= kWorlds; ++w)
    for (int l = 1; l <= kLevels; ++l) {
      const std::string level = LevelKey(w, l);
      EXPECT_TRUE(listed.count(level)) << level << " is not on the scene list";
      if (WorldDeclaredComplete(w)) {
        EXPECT_TRUE(fs::exists(kData / "scenes" / (level + ".scene.json"))) << level << " does not ship";
      }
    }
  for (const auto& entry : fs::directory_iterator(kData / "scenes")) {
    std::string name = entry.path().filename().string();
    name = name.substr(0, name.find('.'));
    EXPECT_TRUE(listed.count(name)) << name << " ships but is not on the scene list";
  }
  const fs::path tmp = fs::temp_directory_path() / "stuntbike-scene-list";
  for (const std::string& scene : listed) {
    if (!fs::exists(kData / "scenes" / (scene + ".scene.json"))) continue;
    fs::remove_all(tmp);
    std::ostringstream out;
    // A level opens through its ride (the start scene's singletons come first); other scenes run as they are.
    if (scene.size() == 3 && scene[1] == '-') {
      PlayOptions options;
      options.dataDir = kData;
      options.level = scene;
      options.script = tmp / "quit.jsonl";
      fs::create_directories(tmp);
      std::ofstream(options.script) << "{\"frame\": 5, \"quit\": true}\n";
      options.frames = 10;
      EXPECT_EQ(PlayLevel(options, out).exitCode, 0) << scene << "\n" << out.str();
      EXPECT_NE(out.str().find("errors: 0"), std::string::npos) << scene << "\n" << out.str();
    } else {
      RunnerOptions options;
      options.dataDir = kData;
      options.inMemoryStores = true;
      options.cacheDir = tmp / "cache";
      options.scene = scene;
      options.frames = 5;
      options.strict = true;
      EXPECT_EQ(RunGame(options, out), kExitOk) << scene << "\n" << out.str();
    }
  }
  fs::remove_all(tmp);
}

}  // namespace
