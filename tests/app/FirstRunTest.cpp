#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "TempFolderTest.h"

// The shipped first run, as a new player's first session: a fresh store, the splash, the main menu,
// world 1, level 1-1 with its first tier completed, the home button back to the menu where the level
// was opened, then another device opening world 2 and the player tapping its lock.
namespace {

namespace fs = std::filesystem;
const std::string kWorlds = "MenuCanvas/Strip/WorldView/Slider/Worlds/WorldStrip/";

class FirstRunTest : public TempFolderTest {
protected:
  struct Frame {
    long frame = 0;
    std::string scene;
    std::map<std::string, std::string> labels;
  };
  std::vector<Frame> Run() {
    RunnerOptions options;
    options.dataDir = STUNTBIKE_DATA_DIR;
    options.userDir = dir / "user";
    options.cacheDir = dir / "cache";
    options.inputFile = fs::path(STUNTBIKE_DATA_DIR) / "scripts" / "first_run.jsonl";
    options.frames = 4000;  // the script ends itself
    options.seed = 1;
    options.dumpFile = dir / "dump.jsonl";
    options.dumpEvery = 10;
    EXPECT_EQ(RunGame(options, out), kExitOk) << out.str();
    std::vector<Frame> frames;
    std::ifstream in(options.dumpFile);
    for (std::string line; std::getline(in, line);) {
      const auto j = nlohmann::json::parse(line);
      Frame f;
      f.frame = j["frame"].get<long>();
      f.scene = j["scene"].get<std::string>();
      for (const auto& l : j["labels"]) f.labels[l["path"].get<std::string>()] = l["text"].get<std::string>();
      frames.push_back(std::move(f));
    }
    return frames;
  }
  static const Frame& At(const std::vector<Frame>& frames, long frame) {
    const Frame* best = &frames.front();
    for (const Frame& f : frames)
      if (f.frame <= frame) best = &f;
    return *best;
  }
};

TEST_F(FirstRunTest, SplashMenuLevelAndBackShowTheCompletedCountOnTheWorldButton) {
  const std::vector<Frame> frames = Run();
  ASSERT_FALSE(frames.empty()) << out.str();
  std::vector<std::string> scenes;
  for (const Frame& f : frames)
    if (scenes.empty() || scenes.back() != f.scene) scenes.push_back(f.scene);
  EXPECT_EQ(scenes, (std::vector<std::string>{"splash", "menu_main", "1-1", "menu_main"})) << out.str();
  EXPECT_NE(out.str().find("errors: 0"), std::string::npos) << out.str();

  // Fresh: nothing done, world 2 needs 15.
  const Frame& before = At(frames, 290);
  EXPECT_EQ(before.scene, "menu_main");
  EXPECT_EQ(before.labels.at("MenuCanvas/Strip/Home/IntroD/Completion"), "Completed: 0%");
  EXPECT_EQ(before.labels.at(kWorlds + "World1/Title"), "0 challenges done");
  EXPECT_EQ(before.labels.at(kWorlds + "World2/Title"), "Complete 15 more challenges");

  // Back from the level: the level list of world 1, the tier's three challenges counted.
  const Frame& back = At(frames, 1790);
  EXPECT_EQ(back.scene, "menu_main");
  EXPECT_EQ(back.labels.at(kWorlds + "World1/Title"), "3 challenges done");
  EXPECT_EQ(back.labels.at(kWorlds + "World1/Count"), "21 open");
  EXPECT_EQ(back.labels.at(kWorlds + "World1/Progress/Title"), "3 challenges");
  EXPECT_EQ(back.labels.at(kWorlds + "World2/Title"), "Complete 12 more challenges");
  EXPECT_EQ(back.labels.at("MenuCanvas/Strip/LevelList/WorldName"), "World 1");
  EXPECT_EQ(back.labels.at("MenuCanvas/Strip/Home/IntroD/Completion"), "Completed: 1%");

  // Another device opened world 2: it waits for a tap, and the tap opens it.
  EXPECT_EQ(At(frames, 1870).labels.at(kWorlds + "World2/Title"), "Tap to open");
  EXPECT_EQ(frames.back().labels.at(kWorlds + "World2/Title"), "0 challenges done");
}

}  // namespace
