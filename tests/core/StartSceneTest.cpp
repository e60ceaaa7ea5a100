/*
 * Loads the splash scene's JSON from disk and checks the values its components carry against the
 * constants in texts. Both tests parse the file afresh and pick a component by its type name. A
 * renamed key must therefore change in the scene and in the constants together.
 */
#include <fstream>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/GameTexts.h"

namespace {

nlohmann::json StartScene() {
  std::ifstream in(std::string(STUNTBIKE_DATA_DIR) + "/scenes/" + std::string(texts::scenes::kSplash) + ".scene.json");
  return nlohmann::json::parse(in);
}

// Returns the first match in file order as a reference into scene, so the caller must keep scene
// alive while using it. A missing type throws, which is what the EXPECT_NO_THROW checks rely on.
const nlohmann::json& ComponentOf(const nlohmann::json& scene, std::string_view type) {
  for (const auto& object : scene["objects"]) {
    for (const auto& component : object["components"]) {
      if (component["type"] == type) return component;
    }
  }
  throw std::runtime_error("no component " + std::string(type));
}

// The scene data must carry the same key texts as the code that reads them.
TEST(StartScene, GameManagerSettingsUseTheFixedKeys) {
  auto scene = StartScene();
  const auto& fields = ComponentOf(scene, "GameManager")["fields"];
  EXPECT_EQ(fields["LevelNames"].size(), 40u);
  ASSERT_EQ(fields["LevelMedals"].size(), 40u);
  for (int code : fields["LevelMedals"]) EXPECT_TRUE(code >= 1 && code <= 3);

  namespace keys = texts::cloudkeys;
  std::set<std::string> required = {std::string(keys::kTier2Unlock),        std::string(keys::kTier3Unlock),
                                    std::string(keys::kOutfitsUnlock),      std::string(keys::kManualAbility),
                                    std::string(keys::kNoseManualAbility),  std::string(keys::kGroundTrickAbility),
                                    std::string(keys::kTrickPromptAbility)};
  for (auto world : keys::kWorldUnlock) required.insert(std::string(world));
  std::set<std::string> seen;
  // Starting at -1 lets the first message require 0 challenges; after that each count must exceed
  // the one before, so equal counts fail.
  int previous = -1;
  for (const auto& message : fields["Messages"]) {
    std::string key = message["key"];
    EXPECT_TRUE(seen.insert(key).second) << key;
    EXPECT_GT(message["requiredChallenges"].get<int>(), previous) << key;
    previous = message["requiredChallenges"];
    EXPECT_LE(previous, 360);
  }
  // Set equality catches both a missing key and an extra one.
  EXPECT_EQ(seen, required);
}

TEST(StartScene, GuardAndDatabaseAreThere) {
  auto scene = StartScene();
  const auto& guard = ComponentOf(scene, "SaveVersionGuard")["fields"];
  EXPECT_EQ(guard["versionKey"], std::string(texts::devicekeys::kSaveVersion));
  EXPECT_EQ(guard["guardEnabled"], true);
  EXPECT_NO_THROW(ComponentOf(scene, "ChallengeDatabase"));
  EXPECT_NO_THROW(ComponentOf(scene, "ChallengeCsvLoader"));
}

}  // namespace
