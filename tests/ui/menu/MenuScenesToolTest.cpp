#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/GameTexts.h"

namespace fs = std::filesystem;

// The fixed scenes, the splash intro, the world maps and their assets are what the UI tool writes.
TEST(MenuScenesTool, ShippedScenesAndAssetsAreWhatTheToolWrites) {
  const fs::path root = fs::path(STUNTBIKE_SOURCE_DIR);
  ASSERT_EQ(std::system("python3 --version > /dev/null 2>&1"), 0) << "python3 is needed to check the UI tool's output";
  const std::string command = "python3 " + (root / "tools" / "make_ui.py").string() +
                              " --check splash menu_main menu_hub menu_extra world_map";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// Every scene the scene-load buttons can name (prefix and world 1-5), and every fixed scene, is in the
// scene list and ships.
TEST(MenuScenesTool, EveryNamedSceneIsInTheSceneList) {
  std::ifstream in(fs::path(STUNTBIKE_DATA_DIR) / "project.json");
  const auto project = nlohmann::json::parse(in);
  std::set<std::string> listed;
  for (const auto& s : project["scenes"]) listed.insert(s.get<std::string>());
  std::vector<std::string> named = {std::string(texts::scenes::kSplash), std::string(texts::scenes::kMainMenu),
                                    std::string(texts::scenes::kHub), std::string(texts::scenes::kExtra)};
  for (int w = 1; w <= 5; ++w) {
    named.push_back(std::string(texts::menu::kSceneLoadPrefix) + std::to_string(w));
    named.push_back(std::string(texts::menu::kSceneLoadSecondPrefix) + std::to_string(w));
  }
  for (const std::string& name : named) {
    EXPECT_TRUE(listed.count(name)) << name;
    EXPECT_TRUE(fs::exists(fs::path(STUNTBIKE_DATA_DIR) / "scenes" / (name + ".scene.json"))) << name;
  }
  // The outfit materials the applier loads by name.
  for (auto material : {texts::menu::kOutfit1Material, texts::menu::kOutfit2Material})
    EXPECT_TRUE(fs::exists(fs::path(STUNTBIKE_DATA_DIR) / "resources" / (std::string(texts::menu::kOutfitPrefix) +
                                                                         std::string(material) + ".mat.json")))
        << material;
}
