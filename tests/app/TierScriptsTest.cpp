#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/PlayRun.h"
#include "core/GameTexts.h"
#include "engine/KeyValueStore.h"
#include "engine/Services.h"
#include "TempFolderTest.h"

// The shipped tier scripts, each ridden by the runner on progress kept in files, each run with an
// engine of its own as a new process would; the stores are reopened afterwards to read what was kept.
namespace {

namespace fs = std::filesystem;
namespace keys = texts::cloudkeys;

// The levels whose tier scripts ship, with how many tiers they complete (tier 1 up to that one).
struct ShippedTiers {
  const char* level;
  int tiers;
};
const ShippedTiers kShipped[] = {{"1-1", 3}, {"1-2", 3}, {"1-3", 3}, {"1-4", 3}, {"1-5", 3}, {"1-6", 3}, {"1-7", 3}, {"1-8", 3}};

fs::path ScriptPath(const std::string& name) { return fs::path(STUNTBIKE_DATA_DIR) / "scripts" / name; }
std::string Completion(const std::string& level, int n) { return level + "-" + std::to_string(n); }
std::string TierKey(const std::string& level) { return level + std::string(keys::kTierSuffix); }

class TierScriptTest : public TempFolderTest {
protected:
  PlayResult Play(const std::string& level, const std::string& script, bool unlockAll = false) {
    PlayOptions options;
    options.unlockAll = unlockAll;
    options.dataDir = STUNTBIKE_DATA_DIR;
    options.userDir = dir / "user";
    options.level = level;
    options.script = ScriptPath(script);
    options.frames = 20000;  // the scripts end themselves
    std::ostringstream run;
    const PlayResult r = PlayLevel(options, run);
    out << "--- " << script << "\n" << run.str();
    return r;
  }
  // Every stored int of the cloud-mirrored store, read from its file.
  std::map<std::string, int> Stored() const {
    auto store = engine::prefs::KeyValueStore::Open(dir / "user" / engine::services::kCloudStoreFile);
    std::map<std::string, int> values;
    for (const std::string& key : store->Keys()) values[key] = store->GetInt(key);
    return values;
  }
};

class LevelTierScriptsTest : public TierScriptTest, public ::testing::WithParamInterface<ShippedTiers> {};

// Tier 1 from a fresh store; each later tier on the store the earlier ones left, with every tier and
// ability open as a player who has come that far would have them.
TEST_P(LevelTierScriptsTest, EachTierCompletesItsThreeChallengesOnTheStoreTheEarlierTiersLeft) {
  const std::string level = GetParam().level;
  for (int tier = 1; tier <= GetParam().tiers; ++tier) {
    const std::string script = level + "-tier" + std::to_string(tier) + ".jsonl";
    const PlayResult r = Play(level, script, tier > 1);
    ASSERT_EQ(r.exitCode, 0) << out.str();
    auto stored = Stored();
    for (int n = 1; n <= 9; ++n)
      EXPECT_EQ(stored[Completion(level, n)], n <= tier * 3 ? 1 : 0) << script << " challenge " << n << "\n" << out.str();
    EXPECT_EQ(stored[TierKey(level)], std::min(tier + 1, 3)) << script << "\n" << out.str();
    const std::string medals = "medals of tier " + std::to_string(tier) + ": 1 2 3";
    EXPECT_NE(out.str().find(medals), std::string::npos) << script << "\n" << out.str();
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelTierScriptsTest, ::testing::ValuesIn(kShipped), [](const auto& info) {
  std::string name = std::string("Level") + info.param.level;
  name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
  return name;
});

// Every tier script in data/scripts is one the tests ride: the whole-game test rides a level's tier
// scripts in turn while they go on, so each names a level and a tier whose lower tiers ship too.
TEST(TierScriptList, EveryShippedTierScriptIsRidden) {
  const fs::path scripts = fs::path(STUNTBIKE_DATA_DIR) / "scripts";
  for (const auto& entry : fs::directory_iterator(scripts)) {
    const std::string name = entry.path().filename().string();
    if (name.find("-tier") == std::string::npos) continue;
    bool ridden = false;
    for (int w = 1; w <= texts::level::kWorldCount; ++w)
      for (int l = 1; l <= texts::level::kLevelsPerWorld; ++l)
        for (int t = 1; t <= 3; ++t) {
          const std::string level = std::to_string(w) + "-" + std::to_string(l);
          if (name != level + "-tier" + std::to_string(t) + ".jsonl") continue;
          ridden = true;
          for (int lower = 1; lower < t; ++lower)
            ridden &= fs::exists(scripts / (level + "-tier" + std::to_string(lower) + ".jsonl"));
        }
    EXPECT_TRUE(ridden) << name << " ships but no test rides it";
  }
}

// The shipped tier-1 scripts in turn on one store, each in a new engine: every completion stays stored.
TEST_F(TierScriptTest, PlayedInTurnOnOneStoreTheyLoseNothing) {
  std::map<std::string, int> before;
  for (const ShippedTiers& shipped : kShipped) {
    const std::string level = shipped.level;
    const PlayResult last = Play(level, level + "-tier1.jsonl");
    ASSERT_EQ(last.exitCode, 0) << out.str();
    const auto now = Stored();
    for (const auto& [key, value] : before) {
      if (value != 1 || key.find('.') != std::string::npos) continue;
      EXPECT_EQ(now.at(key), 1) << key << " was lost";
    }
    before = now;
  }
  for (const ShippedTiers& shipped : kShipped)
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(before[Completion(shipped.level, n)], 1) << shipped.level << " " << n;
}

}  // namespace
