/*
 * Starts the whole game through RunGame for a few frames and checks the exit code together with
 * the text or log it produces. Tests of refused setups point the options at a broken scene, script
 * or data folder and expect a message that names the cause. Since every run shares this one
 * process, a run must also clean up after itself for the next to start.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "engine/Log.h"
#include "TempFolderTest.h"

namespace {

namespace fs = std::filesystem;

class RunnerTest : public TempFolderTest {
protected:
  // User data and cache go to the temporary folder, so each test starts without progress and
  // leaves the real stores alone. 30 frames are enough to load the start scene.
  void SetUp() override {
    TempFolderTest::SetUp();
    options.dataDir = STUNTBIKE_DATA_DIR;
    options.userDir = dir / "user";
    options.cacheDir = dir / "cache";
    options.frames = 30;
  }

  RunnerOptions options;
};

TEST_F(RunnerTest, RunsTheStartSceneAndReportsTableAndProgress) {
  EXPECT_EQ(RunGame(options, out), kExitOk) << out.str();
  EXPECT_NE(out.str().find("scene loaded: splash"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("40 levels, 360 challenges"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("completed 0 of 360"), std::string::npos) << out.str();
  // The store is created even though no challenge was completed.
  EXPECT_TRUE(fs::exists(dir / "user" / "prefs.sqlite"));
}

TEST_F(RunnerTest, UnknownSceneEndsWithItsName) {
  options.scene = "no-such-scene";
  EXPECT_EQ(RunGame(options, out), kExitBadSetup);
  EXPECT_NE(out.str().find("unknown scene 'no-such-scene'"), std::string::npos) << out.str();
}

TEST_F(RunnerTest, MalformedInputScriptNamesItsLine) {
  options.inputFile = Write("input.jsonl", "{\"frame\": 3, \"key\": \"Space\", \"action\": \"down\"}\n{not json\n");
  EXPECT_EQ(RunGame(options, out), kExitBadSetup);
  // The script's first line is valid and its second is not, so the message has to carry line
  // number 2 between colons.
  EXPECT_NE(out.str().find(":2:"), std::string::npos) << out.str();
}

TEST_F(RunnerTest, MalformedProjectSettingsNameTheField) {
  fs::path data = dir / "data";
  fs::create_directories(data);
  // The field is present but holds text where a number belongs, which tests the type check and not
  // a missing key.
  std::ofstream(data / "project.json") << R"({"format": 1, "time": {"fixedDeltaTime": "fast"}})";
  options.dataDir = data;
  EXPECT_EQ(RunGame(options, out), kExitBadSetup);
  EXPECT_NE(out.str().find("fixedDeltaTime"), std::string::npos) << out.str();
}

TEST_F(RunnerTest, StrictModeFailsWhenAnErrorWasLogged) {
  options.strict = true;
  // Clicking an object that does not exist logs an error at frame 2, well within the 30 frames.
  // Strict mode turns it into a failing exit code; the test of the empty challenge table shows a
  // logged error ending with kExitOk without it.
  options.inputFile = Write("input.jsonl", "{\"frame\": 2, \"ui\": \"click\", \"object\": \"Nowhere/Button\"}\n");
  EXPECT_EQ(RunGame(options, out), kExitStrictErrors) << out.str();
}

}  // namespace

namespace {

TEST_F(RunnerTest, AChallengeTableWithoutChallengesIsAnError) {
  // A wholly empty file and one with just the header line both hold no challenges and must be
  // reported alike.
  for (const char* table : {"", "description,level,number\n"}) {
    SCOPED_TRACE(testing::Message() << "table \"" << table << "\"");
    const fs::path data = dir / "data";
    // The second pass needs an empty target, as fs::copy without an overwrite option fails on
    // files that already exist.
    fs::remove_all(data);
    fs::copy(STUNTBIKE_DATA_DIR, data, fs::copy_options::recursive);
    std::ofstream(data / "resources" / "data" / "challenges.csv", std::ios::trunc) << table;
    RunnerOptions run = options;
    run.dataDir = data;
    // Created before the run and anew for each table, so the error found must come from this pass.
    engine::LogCapture log;
    EXPECT_EQ(RunGame(run, out), kExitOk) << out.str();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Challenge table: no challenges in data/challenges")) << log.Dump();
  }
}

TEST_F(RunnerTest, FolderWithoutProjectSettingsIsRefused) {
  options.dataDir = dir;
  EXPECT_EQ(RunGame(options, out), kExitBadSetup);
  EXPECT_NE(out.str().find("has no project.json"), std::string::npos) << out.str();
}

TEST_F(RunnerTest, AFailedStartLeavesNoEngineBehind) {
  fs::path data = dir / "data";
  fs::create_directories(data);
  std::ofstream(data / "project.json") << R"({"format": 1, "time": {"fixedDeltaTime": "fast"}})";
  // A copy, so that options still points at the shipped data for the second run. That run succeeds
  // only if the failed one has released the engine.
  RunnerOptions broken = options;
  broken.dataDir = data;
  EXPECT_EQ(RunGame(broken, out), kExitBadSetup);
  EXPECT_EQ(RunGame(options, out), kExitOk) << out.str();
}

}  // namespace
