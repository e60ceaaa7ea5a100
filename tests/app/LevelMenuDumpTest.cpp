#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/PlayRun.h"
#include "TempFolderTest.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// One frame of a dump, as a player would read it: label texts and alphas, panel places and alphas.
struct Frame {
  long frame = 0;
  float timeScale = 1.0f;
  std::map<std::string, std::pair<std::string, float>> labels;
  std::map<std::string, std::pair<float, float>> panels;  // y, alpha
};

std::vector<Frame> ReadFrames(const fs::path& file) {
  std::vector<Frame> frames;
  std::ifstream in(file);
  for (std::string text; std::getline(in, text);) {
    const json line = json::parse(text);
    Frame f;
    f.frame = line["frame"].get<long>();
    f.timeScale = line["time_scale"].get<float>();
    for (const json& l : line["labels"]) f.labels[l["path"]] = {l["text"], l["alpha"].get<float>()};
    for (const json& p : line["panels"]) f.panels[p["path"]] = {p["y"].get<float>(), p["alpha"].get<float>()};
    // The frames of the level, its canvas built.
    if (f.labels.count("LevelMenuCanvas/ScorePanel/Score") && f.panels.count("LevelMenuCanvas/Pause"))
      frames.push_back(std::move(f));
  }
  return frames;
}

// The shipped results script: the tricks ride of 1-1 to the obstacle, the end of the run, then a focus
// loss that pauses and the overlay's resume button.
class LevelMenuDumpTest : public TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    play.dataDir = STUNTBIKE_DATA_DIR;
    play.level = "1-1";
    play.script = fs::path(STUNTBIKE_DATA_DIR) / "scripts" / "results_1-1.jsonl";
    play.unlockAll = true;
    play.frames = 1460;
    play.dumpFile = dir / "menu.jsonl";
  }
  PlayOptions play;
};

constexpr const char* kScore = "LevelMenuCanvas/ScorePanel/Score";
constexpr const char* kScorePanel = "LevelMenuCanvas/ScorePanel";
constexpr const char* kResults = "LevelMenuCanvas/ResultsPanel";
constexpr const char* kPause = "LevelMenuCanvas/Pause";

TEST_F(LevelMenuDumpTest, ARunEndShowsThePanelTheCountTheMedalsTheResultsAndThePause) {
  const PlayResult r = PlayLevel(play, out);
  ASSERT_EQ(r.exitCode, 0) << out.str();
  ASSERT_TRUE(r.reachedObstacle) << out.str();
  ASSERT_GT(r.score, 0) << out.str();
  const std::vector<Frame> frames = ReadFrames(play.dumpFile);
  ASSERT_FALSE(frames.empty());

  // The info panel reads the level and its challenges once the level has started.
  const Frame& first = *std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.frame >= 60; });
  EXPECT_EQ(first.labels.at("LevelMenuCanvas/Info/Name").first, "First Pedal");
  EXPECT_EQ(first.labels.at("LevelMenuCanvas/Info/Best").first, "Best: 0");
  EXPECT_EQ(first.labels.at("LevelMenuCanvas/Info/Challenge1").first, " Reach the finish");
  EXPECT_EQ(first.labels.at("LevelMenuCanvas/Info/Challenge2").first, " Collect 4 stars");
  EXPECT_EQ(first.labels.at("LevelMenuCanvas/Info/Challenge3").first, " Land 3 times a 360");
  EXPECT_EQ(first.labels.at("LevelMenuCanvas/Info/Status").first, "") << "every tier is open: no status line";
  EXPECT_FLOAT_EQ(first.panels.at(kResults).second, 0.0f) << "the results are hidden while riding";

  // The end of the run: the results and the score panel come in, the score counts up from 0 without
  // going back, and ends exactly on the run's score, the best beside it.
  std::vector<int> counted;
  long resultsIn = 0, countEnd = 0;
  for (const Frame& f : frames) {
    if (!resultsIn && f.panels.at(kResults).second == 1.0f) resultsIn = f.frame;
    const int shown = std::stoi(f.labels.at(kScore).first);
    if (counted.empty() || counted.back() != shown) counted.push_back(shown);
    if (!countEnd && shown == r.score) countEnd = f.frame;
  }
  ASSERT_GT(resultsIn, 0);
  EXPECT_EQ(frames.back().labels.at("LevelMenuCanvas/ResultsPanel/Title").first, "RUN COMPLETE");
  EXPECT_GT(countEnd, resultsIn);
  EXPECT_GT(counted.size(), 20u) << "the score is counted, not set";
  EXPECT_TRUE(std::is_sorted(counted.begin(), counted.end()));
  EXPECT_EQ(counted.back(), r.score);
  EXPECT_EQ(frames.back().labels.at("LevelMenuCanvas/Info/Best").first, "Best " + std::to_string(r.score));
  const Frame& after = *std::find_if(frames.begin(), frames.end(), [&](const Frame& f) { return f.frame >= countEnd; });
  EXPECT_FLOAT_EQ(after.panels.at(kScorePanel).second, 1.0f);

  // The medals of the two challenges done are revealed at the crash view and again after the count.
  const long medalReports = std::count(r.events.begin(), r.events.end(), "medals of tier 1: 1 2");
  EXPECT_EQ(medalReports, 2) << out.str();

  // The focus loss stops time and shows the overlay; its resume gives time back and hides it.
  long paused = 0, resumed = 0;
  for (const Frame& f : frames) {
    if (!paused && f.timeScale == 0.0f && f.panels.at(kPause).second == 1.0f) paused = f.frame;
    if (paused && !resumed && f.timeScale == 1.0f) resumed = f.frame;
  }
  ASSERT_GT(paused, countEnd);
  ASSERT_GT(resumed, paused);
  EXPECT_EQ(frames.back().labels.at("LevelMenuCanvas/Pause/Card").first, "PAUSED");
  EXPECT_FLOAT_EQ(frames.back().panels.at(kPause).second, 0.0f);
  EXPECT_FLOAT_EQ(frames.back().timeScale, 1.0f);
}

}  // namespace
