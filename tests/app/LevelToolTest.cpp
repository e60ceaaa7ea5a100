/*
 * Drives the Python level generator as a child process and judges it by its exit code, its error
 * output and the files it leaves. Level and Worlds write the inputs into dir/levels, Run starts
 * the tool on one level key, and the results are read back from dir/scenes and dir/scripts. The
 * inputs have to be written before Run, which passes paths and adds no input of its own. The err
 * field holds what the latest Run printed to standard error, so it has to be looked at before the
 * next call.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "TempFolderTest.h"

// The level tool on descriptions of its own: a tier plan becomes touches in frame order, world presets
// reach the scene, and a bad plan or preset is refused with where it is wrong, writing nothing.
namespace {

namespace fs = std::filesystem;

class LevelToolTest : public TempFolderTest {
protected:
  // std::ofstream creates files but not folders: without the levels folder, Level and Worlds would
  // write nothing and report no failure.
  void SetUp() override {
    TempFolderTest::SetUp();
    fs::create_directories(dir / "levels");
  }
  // The extra text is spliced in straight after the track array, so it must be empty or start with
  // a comma, as in , "tiers": {...}. The temporary stream closes at the end of the statement, so
  // the file is complete before Run starts the tool.
  void Level(const std::string& key, const std::string& extra) {
    std::ofstream(dir / "levels" / (key + ".json"))
        << R"({"format": 1, "track": [{"flat": 40}, {"ramp": 8, "angle": 14}, {"gap": 6, "drop": 2}, {"flat": 30}])"
        << extra << "}";
  }
  void Worlds(const std::string& text) { std::ofstream(dir / "levels" / "worlds.json") << text; }
  // The tool's exit code; its error output is kept in err.
  int Run(const std::string& key) {
    const std::string command = "python3 " + (fs::path(STUNTBIKE_SOURCE_DIR) / "tools" / "make_level.py").string() +
                                " --levels " + (dir / "levels").string() + " --out " + (dir / "scenes").string() +
                                " --scripts " + (dir / "scripts").string() + " " + key + " > /dev/null 2> " +
                                (dir / "err.txt").string();
    // On POSIX std::system returns a wait status, not the exit code: an exit code of 2 arrives as
    // 512, and WEXITSTATUS turns it back into 2.
    const int status = std::system(command.c_str());
    std::ifstream in(dir / "err.txt");
    std::stringstream text;
    text << in.rdbuf();
    err = text.str();
    return WEXITSTATUS(status);
  }
  std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string err;
};

TEST_F(LevelToolTest, WritesATierPlanAsTouchesInFrameOrderUnderTheWorldsPresets) {
  // Checked first so that a machine without python3 fails with this message and not with an exit
  // code from Run that looks like a refusal.
  ASSERT_EQ(std::system("python3 --version > /dev/null 2>&1"), 0) << "python3 is needed for the level tool";
  Worlds(R"({"format": 1, "worlds": {"7": {"materials": {"track": "track_pier"}, "fallDepth": 3, "trackWidth": 8,
             "sun": {"euler": [10, 20, 0], "intensity": 0.5, "color": [1, 0.5, 0.5, 1]}}}})");
  Level("7-1", R"(, "tiers": {"2": [{"tap": 20}, {"manual": "back", "from": 100, "to": 140},
                  {"swipe": "right", "at": 90, "times": 2}, {"trick": "superman", "at": 95, "hold": 4}, {"end": 300}]})");
  ASSERT_EQ(Run("7-1"), 0) << err;
  // The plan names tier 2 alone, so no script may appear for tier 1.
  EXPECT_FALSE(fs::exists(dir / "scripts" / "7-1-tier1.jsonl"));
  const std::string script = Read(dir / "scripts" / "7-1-tier2.jsonl");
  std::istringstream lines(script);
  std::string line;
  long last = -1;
  int count = 0;
  while (std::getline(lines, line)) {
    // Takes the number after the first colon, which relies on "frame" being the first key of every
    // line; std::stol skips the blank and stops at the comma.
    const long frame = std::stol(line.substr(line.find(':') + 1));
    // Equal frames are allowed, as several touches may fall on one frame. Starting last at -1 lets
    // a first line at frame 0 pass.
    EXPECT_GE(frame, last) << line;
    last = frame;
    ++count;
  }
  EXPECT_EQ(count, 2 + 6 + 3 + 6 + 3);  // tap, two swipes, the trick's push, both manual sticks, the run's end
  // Sticks: the trick pushes the left stick down (y counts upward), the manual holds both down.
  EXPECT_NE(script.find(R"({"frame": 96, "touch": 4, "phase": "moved", "x": 300, "y": 350})"), std::string::npos) << script;
  // Both pushes show one frame after their step: "at": 95 gives frame 96, and "from": 100 gives
  // frame 101.
  EXPECT_NE(script.find(R"({"frame": 101, "touch": 2, "phase": "moved", "x": 1800, "y": 350})"), std::string::npos) << script;
  EXPECT_NE(script.find(R"({"frame": 300, "ui": "click", "object": "LevelBase/LevelMenu/EndRunButton"})"), std::string::npos);
  // The scene is searched for the preset's material, sun intensity and fall depth. With fallDepth
  // 3, a height of -3.505 puts the lowest point of the track at -0.505.
  const std::string scene = Read(dir / "scenes" / "7-1.scene.json");
  EXPECT_NE(scene.find("assets/materials/track_pier"), std::string::npos);
  EXPECT_NE(scene.find("\"intensity\": 0.5"), std::string::npos);
  // The fall height sits the preset's depth below the track's lowest point (just below 0 after the drop).
  EXPECT_NE(scene.find("-3.505"), std::string::npos) << "fall height";
}

TEST_F(LevelToolTest, RefusesABadPlanOrPresetSayingWhereAndWritesNothing) {
  ASSERT_EQ(std::system("python3 --version > /dev/null 2>&1"), 0) << "python3 is needed for the level tool";
  struct Case {
    std::string worlds, extra, message;
  };
  // The messages count steps from 1, so the bad swipe, second in its list, is step 2. The manual
  // from 50 to 50 pins the boundary: an empty span is refused too.
  const Case cases[] = {
      {"", R"(, "tiers": {"1": [{"tap": 20}, {"swipe": "sideways", "at": 50}, {"end": 90}]})",
       "tier 1, step 2: 'swipe' must be one of right, left, up, down"},
      {"", R"(, "tiers": {"1": [{"tap": 20}]})", "tier 1: the plan must end the run with an 'end' step"},
      {"", R"(, "tiers": {"4": [{"end": 90}]})", "tiers: '4' is not a tier (1, 2 or 3)"},
      {"", R"(, "tiers": {"1": [{"end": 90}, {"tap": 100}]})", "tier 1, step 2: comes after the end of the run"},
      {"", R"(, "tiers": {"1": [{"manual": "back", "from": 50, "to": 50}, {"end": 90}]})",
       "tier 1, step 1: 'to' must come after 'from'"},
      {R"({"format": 1, "worlds": {"7": {"sun": {"color": [1, 1]}}}})", "", "world sun: 'color' must be 4 numbers"},
      {R"({"format": 2, "worlds": {}})", "", "needs 'format' 1 and a 'worlds' object"},
  };
  for (const Case& c : cases) {
    // Output of an earlier case must not be mistaken for this one's, and a case with no worlds
    // text has to run without a worlds.json. Removing what does not exist is no error, so the
    // first pass needs no special treatment.
    fs::remove_all(dir / "scenes");
    fs::remove_all(dir / "scripts");
    fs::remove(dir / "levels" / "worlds.json");
    if (!c.worlds.empty()) Worlds(c.worlds);
    Level("7-2", c.extra);
    EXPECT_EQ(Run("7-2"), 2) << c.message;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "scenes" / "7-2.scene.json")) << c.message;
  }
}

}  // namespace
