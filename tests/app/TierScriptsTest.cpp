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

const char* const kWorldOne[] = {"1-1", "1-2", "1-3", "1-4", "1-5", "1-6", "1-7", "1-8"};

fs::path ScriptPath(const std::string& name) { return fs::path(STUNTBIKE_DATA_DIR) / "scripts" / name; }
std::string Completion(const std::string& level, int n) { return level + "-" + std::to_string(n); }
std::string TierKey(const std::string& level) { return level + std::string(keys::kTierSuffix); }

class TierScriptTest : public TempFolderTest {
protected:
  PlayResult Play(const std::string& level, const std::string& script) {
    PlayOptions options;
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

class TierOneScriptTest : public TierScriptTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(TierOneScriptTest, CompletesItsLevelsFirstTierFromAFreshStore) {
  const std::string level = GetParam();
  if (!fs::exists(ScriptPath(level + "-tier1.jsonl"))) GTEST_SKIP() << "no tier-1 script is shipped for " << level;
  const PlayResult r = Play(level, level + "-tier1.jsonl");
  ASSERT_EQ(r.exitCode, 0) << out.str();
  auto stored = Stored();
  for (int n = 1; n <= 9; ++n) EXPECT_EQ(stored[Completion(level, n)], n <= 3 ? 1 : 0) << n << "\n" << out.str();
  EXPECT_EQ(stored[TierKey(level)], 2) << out.str();
  EXPECT_NE(out.str().find("medals of tier 1: 1 2 3"), std::string::npos) << out.str();
}

INSTANTIATE_TEST_SUITE_P(WorldOne, TierOneScriptTest, ::testing::ValuesIn(kWorldOne),
                         [](const auto& info) { return "Level" + std::to_string(info.index + 1); });

// The eight tier-1 scripts in turn, then 1-1's tier 2 and tier 3, on one store: the cards of the run
// ends open tiers 2 and 3, and 1-1 ends with all nine challenges, its last medals and the next level.
TEST_F(TierScriptTest, PlayedInTurnTheyOpenAndCompleteEveryTierOfTheFirstLevelAndLoseNothing) {
  std::vector<std::pair<std::string, std::string>> runs;
  for (const char* level : kWorldOne) runs.emplace_back(level, std::string(level) + "-tier1.jsonl");
  runs.emplace_back("1-1", "1-1-tier2.jsonl");
  runs.emplace_back("1-1", "1-1-tier3.jsonl");
  for (const auto& [level, script] : runs)
    if (!fs::exists(ScriptPath(script))) GTEST_SKIP() << script << " is not shipped yet";

  std::map<std::string, int> before;
  PlayResult last;
  for (const auto& [level, script] : runs) {
    last = Play(level, script);
    ASSERT_EQ(last.exitCode, 0) << out.str();
    const auto now = Stored();
    for (const auto& [key, value] : before) {
      if (value != 1 || key.find('.') != std::string::npos) continue;
      EXPECT_EQ(now.at(key), 1) << key << " was lost";
    }
    before = now;
  }
  for (const char* level : kWorldOne)
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(before[Completion(level, n)], 1) << level << " " << n;
  for (int n = 4; n <= 9; ++n) EXPECT_EQ(before[Completion("1-1", n)], 1) << n << "\n" << out.str();
  EXPECT_EQ(before[std::string(keys::kTier2Unlock)], 1);
  EXPECT_EQ(before[std::string(keys::kTier3Unlock)], 1);
  EXPECT_EQ(before[TierKey("1-1")], 3);
  const std::string tail = out.str().substr(out.str().rfind("--- 1-1-tier3.jsonl"));
  EXPECT_NE(tail.find("medals of tier 3: 1 2 3"), std::string::npos) << tail;
  EXPECT_NE(tail.find("level complete: the next level's button pulses"), std::string::npos) << tail;
}

}  // namespace
