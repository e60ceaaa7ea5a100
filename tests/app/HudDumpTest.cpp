/*
 * Plays level 1-1 from input scripts and checks the HUD and menu panels through the JSON lines the
 * run dumps. Play runs the level and ReadFrames turns its dump into frames; each test then scans
 * them once, in order, for the first frame of each stage and compares the frame numbers.
 */
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/PlayRun.h"
#include "TempFolderTest.h"

// The HUD and the in-level menu as the dump shows them: the crash view with its retry, and the unlock
// card of a completed tier before the results.
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Frame {
  long frame = 0;
  std::string scene;
  bool crashed = false;
  std::map<std::string, std::string> texts;
  std::map<std::string, float> alphas;  // panels
};

// Keeps only frames that list both the HUD and the menu's button panel, so the tests can look
// those two up with at() without a throw. A line whose run is not an object counts as not crashed.
std::vector<Frame> ReadFrames(const fs::path& file) {
  std::vector<Frame> frames;
  std::ifstream in(file);
  for (std::string text; std::getline(in, text);) {
    const json line = json::parse(text);
    Frame f;
    f.frame = line["frame"].get<long>();
    f.scene = line["scene"].get<std::string>();
    if (line["run"].is_object()) f.crashed = line["run"]["IsCrashed"].get<bool>();
    for (const json& l : line["labels"]) f.texts[l["path"]] = l["text"];
    for (const json& p : line["panels"]) f.alphas[p["path"]] = p["alpha"].get<float>();
    if (f.alphas.count("HudCanvas") && f.alphas.count("LevelMenuCanvas/Buttons")) frames.push_back(std::move(f));
  }
  return frames;
}

class HudDumpTest : public TempFolderTest {
protected:
  PlayResult Play(const std::string& script, long frames) {
    play.dataDir = STUNTBIKE_DATA_DIR;
    play.userDir = dir / "user";
    play.level = "1-1";
    play.script = fs::path(STUNTBIKE_DATA_DIR) / "scripts" / script;
    play.frames = frames;
    play.dumpFile = dir / "hud.jsonl";
    return PlayLevel(play, out);
  }
  // Kept as a member because the tests read the dump file's path from it after Play returns.
  PlayOptions play;
};

constexpr const char* kCrashButtons = "LevelMenuCanvas/Buttons";

TEST_F(HudDumpTest, ACrashShowsTheCrashViewAndRetryRestartsInPlace) {
  const PlayResult r = Play("crash_retry_1-1.jsonl", 600);
  ASSERT_EQ(r.exitCode, 0) << out.str();
  const std::vector<Frame> frames = ReadFrames(play.dumpFile);
  ASSERT_FALSE(frames.empty());
  // Zero means not seen yet. Each stage is looked for only once the one before it is found, so an
  // uncrashed frame at the start is not taken for the restart.
  long crash = 0, view = 0, restarted = 0;
  for (const Frame& f : frames) {
    EXPECT_EQ(f.scene, "1-1") << "no scene load: frame " << f.frame;
    if (!crash && f.crashed) crash = f.frame;
    if (crash && !view && f.alphas.at(kCrashButtons) == 1.0f) view = f.frame;
    if (view && !restarted && !f.crashed) restarted = f.frame;
  }
  ASSERT_GT(crash, 0) << out.str();
  ASSERT_GT(view, crash);
  // Counted in frames, 60 to the second: a crash at frame 200 allows the view from frame 260 up to
  // 299.
  EXPECT_GE(view - crash, 60) << "the crash view opens a second after the crash";
  EXPECT_LT(view - crash, 100);
  ASSERT_GT(restarted, 420) << "the retry button restarts the run";
  EXPECT_LT(restarted, 460) << "half a second after the tap";
  const Frame& last = frames.back();
  EXPECT_FLOAT_EQ(last.alphas.at(kCrashButtons), 0.0f) << "the crash view is closed";
  EXPECT_FLOAT_EQ(last.alphas.at("HudCanvas"), 1.0f) << "the HUD is back";
  EXPECT_EQ(last.texts.at("HudCanvas/Score"), "0");
  EXPECT_EQ(last.texts.at("HudCanvas/LevelLabel"), "Level 1-1");
}

TEST_F(HudDumpTest, ACompletedTierShowsItsUnlockCardThenTheResults) {
  const PlayResult r = Play("1-1-tier1.jsonl", 2000);
  ASSERT_EQ(r.exitCode, 0) << out.str();
  const std::vector<Frame> frames = ReadFrames(play.dumpFile);
  long card = 0, results = 0;
  for (const Frame& f : frames) {
    // The card's panel may be absent from a frame, so it is searched for rather than read with
    // at().
    const auto back = f.alphas.find("LevelMenuCanvas/Card/Back");
    if (!card && back != f.alphas.end() && back->second == 1.0f) {
      card = f.frame;
      EXPECT_EQ(f.texts.at("LevelMenuCanvas/Card/Content/Title"), "MANUALS");
      EXPECT_FLOAT_EQ(f.alphas.at("LevelMenuCanvas/ResultsPanel"), 0.0f) << "the card comes first";
    }
    // Counts only after the card was seen, which makes the order of the two part of the test.
    if (card && !results && f.alphas.at("LevelMenuCanvas/ResultsPanel") == 1.0f) results = f.frame;
  }
  // Also fails when no frame was read, so the last frame used below exists.
  ASSERT_GT(card, 1120) << "the card after the end of the run\n" << out.str();
  ASSERT_GT(results, 1150) << "the results after the card is closed\n" << out.str();
  // 0.3 s is 18 frames, so with the close taken as frame 1150 the results may be fully shown from
  // frame 1168.
  EXPECT_GE(results - 1150, 18) << "0.3 s after the close";
  EXPECT_LT(frames.back().alphas.at("LevelMenuCanvas/Card/Back"), 1.0f) << "the card has gone";
}

}  // namespace
