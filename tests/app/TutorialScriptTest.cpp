#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/Runner.h"
#include "TempFolderTest.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// What a player saw at one frame: the tutorial's texts in view, the clock and the scene.
struct Seen {
  long frame;
  std::string scene;
  double timeScale;
  std::set<std::string> tips;
  std::string camera;
  bool finished, running, crashed;
};

std::vector<Seen> ReadDump(const fs::path& file) {
  std::vector<Seen> out;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const json j = json::parse(line);
    Seen s{j["frame"].get<long>(), j["scene"].get<std::string>(), j["time_scale"].get<double>(), {}, {}, false, false, false};
    for (const json& l : j["labels"])
      if (l["alpha"].get<double>() > 0.5 && l["path"].get<std::string>().rfind("Tutorial/", 0) == 0)
        s.tips.insert(l["text"].get<std::string>());
    if (j["camera"].is_string()) s.camera = j["camera"].get<std::string>();
    if (j["run"].is_object()) {
      s.finished = j["run"]["IsFinished"].get<bool>();
      s.running = j["run"]["IsRunning"].get<bool>();
      s.crashed = j["run"]["IsCrashed"].get<bool>();
    }
    out.push_back(std::move(s));
  }
  return out;
}

class TutorialScriptTest : public TempFolderTest {
protected:
  std::vector<Seen> Play(const std::string& scene, const fs::path& script, long frames) {
    RunnerOptions options;
    options.dataDir = STUNTBIKE_DATA_DIR;
    options.inMemoryStores = true;
    options.scene = scene;
    options.frames = frames;
    options.seed = 1;
    options.render = "null";
    options.inputFile = script;
    options.dumpFile = dir / "tutorial.jsonl";
    EXPECT_EQ(RunGame(options, out), kExitOk) << out.str();
    EXPECT_NE(out.str().find("errors: 0,"), std::string::npos) << out.str();
    return ReadDump(options.dumpFile);
  }
  // The first frame at which the text is in view, or -1.
  static long FirstShown(const std::vector<Seen>& dump, const std::string& text) {
    for (const Seen& s : dump)
      if (s.tips.count(text)) return s.frame;
    return -1;
  }
  static const Seen& At(const std::vector<Seen>& dump, long frame) {
    const Seen* last = &dump.front();
    for (const Seen& s : dump) {
      if (s.frame > frame) break;
      last = &s;
    }
    return *last;
  }
  std::ostringstream out;
};

TEST_F(TutorialScriptTest, TheShippedLessonPlaysThroughBothTutorialLevels) {
  const auto dump = Play("1-1", fs::path(STUNTBIKE_DATA_DIR) / "scripts" / "tutorial_1-1.jsonl", 2700);
  ASSERT_FALSE(dump.empty());
  // The tips in the order the lesson leads through them.
  const char* order[] = {"Welcome to Stuntbike! Let's learn to ride.",
                         "Two sticks: tap the left side, then the right side.",
                         "The bike rolls by itself. Watch the road!",
                         "Drag the left stick to lean and steer.",
                         "Well done! Lean to land straight.",
                         "The right stick is for tricks in the air.",
                         "Swipe the right stick left or right to spin.",
                         "Now swipe up or down to flip.",
                         "Hold the stick still to end the turn.",
                         "Great trick!",
                         "Spins and flips in one jump make a combo.",
                         "Land on both wheels to bank it.",
                         "Slow motion! Hold the screen to steer through it.",
                         "That's the timing!"};
  long previous = 0;
  for (const char* text : order) {
    const long at = FirstShown(dump, text);
    EXPECT_GT(at, previous) << text;
    previous = at;
  }
  // The stop point holds the bike in the air under the first tip camera; the trick lesson has the second.
  const Seen& steer = At(dump, FirstShown(dump, "Drag the left stick to lean and steer."));
  EXPECT_TRUE(steer.finished);
  EXPECT_EQ(steer.camera, "TipCameraA");
  EXPECT_EQ(At(dump, FirstShown(dump, "Great trick!")).camera, "TipCameraB");
  // Slow motion at the slow-motion point, 0.2 while the gauge is held, frozen once it is full.
  const long slow = FirstShown(dump, "Slow motion! Hold the screen to steer through it.");
  EXPECT_FLOAT_EQ(At(dump, slow).timeScale, 0.001);
  std::set<double> scales;
  for (const Seen& s : dump)
    if (s.frame >= slow && s.frame < FirstShown(dump, "That's the timing!")) scales.insert(s.timeScale);
  EXPECT_EQ(scales, (std::set<double>{0.001, 0.2, 0.0}));
  EXPECT_EQ(At(dump, FirstShown(dump, "That's the timing!")).timeScale, 0.0);
  // After the last tip of 1-1 the ride goes on at full speed, never crashed, to the level's end; the
  // next-level button loads 1-2, whose first visit runs its hold lesson.
  long loaded = -1;
  for (const Seen& s : dump)
    if (loaded < 0 && s.scene == "1-2") loaded = s.frame;
  ASSERT_GT(loaded, FirstShown(dump, "That's the timing!"));
  EXPECT_NE(out.str().find("scene loaded: 1-2"), std::string::npos);
  for (const Seen& s : dump) {
    EXPECT_FALSE(s.crashed) << "frame " << s.frame;
    if (s.frame > FirstShown(dump, "That's the timing!") + 70 && s.frame < loaded) {  // its button, then its fade
      EXPECT_TRUE(s.tips.empty()) << "frame " << s.frame;
    }
  }
  long again = -1;
  for (const Seen& s : dump)
    if (s.frame > loaded && again < 0 && s.tips.count("Slow motion! Hold the screen to steer through it.")) again = s.frame;
  ASSERT_GT(again, loaded);
  EXPECT_FLOAT_EQ(At(dump, again).timeScale, 0.001);
  const Seen& last = dump.back();
  EXPECT_EQ(last.scene, "1-2");
  EXPECT_EQ(last.timeScale, 1.0);
  EXPECT_TRUE(last.tips.empty());
}

TEST_F(TutorialScriptTest, TheSecondLevelsFirstVisitRunsTheHoldLessonAtItsSlowMotionPoint) {
  const auto dump = Play("1-2", fs::path(STUNTBIKE_DATA_DIR) / "scripts" / "tutorial_1-2.jsonl", 720);
  ASSERT_FALSE(dump.empty());
  const long slow = FirstShown(dump, "Slow motion! Hold the screen to steer through it.");
  const long held = FirstShown(dump, "That's the timing!");
  ASSERT_GT(slow, 0);
  ASSERT_GT(held, slow);
  EXPECT_TRUE(At(dump, slow).running);
  EXPECT_FLOAT_EQ(At(dump, slow).timeScale, 0.001);
  std::vector<double> scales;
  for (const Seen& s : dump)
    if (s.frame >= slow && s.frame <= held && (scales.empty() || scales.back() != s.timeScale)) scales.push_back(s.timeScale);
  // Waiting, held, let go (frozen), held again, full (frozen for the tip's button).
  EXPECT_EQ(scales, (std::vector<double>{0.001, 0.2, 0.0, 0.2, 0.0}));
  EXPECT_EQ(FirstShown(dump, "Welcome to Stuntbike! Let's learn to ride."), -1);
  const Seen& last = dump.back();
  EXPECT_EQ(last.scene, "1-2");
  EXPECT_EQ(last.timeScale, 1.0);
  EXPECT_TRUE(last.tips.empty());
  for (const Seen& s : dump) EXPECT_FALSE(s.crashed) << "frame " << s.frame;
}

}  // namespace
