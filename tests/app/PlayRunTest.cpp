/*
 * Rides whole levels headlessly from input scripts and checks what the ride reports, then compares
 * shipped data with the output of the Python tools that generate it. A ride test adjusts the
 * fixture's options, calls PlayLevel once per ride, and reads both the counters and events in the
 * result and the text written to the stream. Scripts address exact frames, so the expectations
 * rest on a ride repeating itself frame for frame. The tool tests run a command and judge its exit
 * code or its printed lines.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/PlayRun.h"
#include "bike/AirTrickRotation.h"
#include "bike/BikeState.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "TempFolderTest.h"

namespace {

namespace fs = std::filesystem;

// rfind with start position 0 can match only at the beginning, so this is a prefix test that does
// not search the rest of the event.
bool HasEventStartingWith(const PlayResult& r, const std::string& prefix) {
  return std::any_of(r.events.begin(), r.events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
}

class PlayRunTest : public TempFolderTest {
protected:
  // These are the defaults for each ride: the plain ride of 1-1 for 1200 frames. A test that
  // changes only the level still plays the ride_1-1 script on it.
  void SetUp() override {
    TempFolderTest::SetUp();
    options.dataDir = STUNTBIKE_DATA_DIR;
    // Keeps progress out of files, so one ride's completions cannot show up in another; the test
    // about stored completions turns this off.
    options.inMemoryStores = true;
    options.level = "1-1";
    options.script = fs::path(STUNTBIKE_DATA_DIR) / "scripts" / "ride_1-1.jsonl";
    options.frames = 1200;
  }

  PlayOptions options;
};

TEST_F(PlayRunTest, ShippedScriptRidesTheFirstLevelToTheObstacle) {
  const PlayResult r = PlayLevel(options, out);
  ASSERT_EQ(r.exitCode, 0) << out.str();
  EXPECT_TRUE(r.reachedObstacle) << out.str();
  EXPECT_FALSE(r.crashed) << out.str();
  EXPECT_EQ(r.crashes, 0) << out.str();
  EXPECT_GE(r.landings, 2) << out.str();
  EXPECT_TRUE(HasEventStartingWith(r, "run started"));
  EXPECT_TRUE(HasEventStartingWith(r, "take-off"));
  EXPECT_TRUE(HasEventStartingWith(r, "apex slow motion"));
  EXPECT_NE(out.str().find("final: position"), std::string::npos);
  // The bike travels along z, so this shows real progress down the track and not just the right
  // events.
  EXPECT_GT(r.position.z, 100.0f);
}

TEST_F(PlayRunTest, BadLandingCrashesAndRestartRidesAgain) {
  // The first touch sets off the ride that is to crash, R restarts it at frame 330, and the touch
  // at frame 360 sets off the second ride.
  options.script = Write("restart.jsonl",
                         "{\"frame\": 20, \"touch\": 0, \"phase\": \"began\", \"x\": 1800, \"y\": 500}\n"
                         "{\"frame\": 24, \"touch\": 0, \"phase\": \"ended\", \"x\": 1800, \"y\": 500}\n"
                         "{\"frame\": 330, \"key\": \"R\", \"action\": \"down\"}\n"
                         "{\"frame\": 332, \"key\": \"R\", \"action\": \"up\"}\n"
                         "{\"frame\": 360, \"touch\": 0, \"phase\": \"began\", \"x\": 300, \"y\": 500}\n"
                         "{\"frame\": 364, \"touch\": 0, \"phase\": \"ended\", \"x\": 300, \"y\": 500}\n");
  // Leaves 1340 frames after the second touch at frame 360, more than the 1200 the fixture gives a
  // whole ride.
  options.frames = 1700;
  // Lives outside the callback so that it outlasts the frame and the restart: only the first
  // airborne frame of the first ride is disturbed. Without it the second ride would be turned as
  // well and could not land.
  bool spun = false;
  // The first jump comes down half a turn out of line: the landing must not survive it.
  options.afterFrame = [&spun](long) {
    // Looked up anew every frame, so no reference to the bike is held across the restart.
    auto root = engine::GameObject::Find(texts::objects::kBikeRoot);
    auto state = root->GetComponent<BikeState>();
    if (!spun && state->IsAirborne) {
      root->GetComponent<AirTrickRotation>()->spinAngle = 90.0f;
      spun = true;
    }
  };
  const PlayResult r = PlayLevel(options, out);
  ASSERT_EQ(r.exitCode, 0) << out.str();
  EXPECT_EQ(r.crashes, 1) << out.str();
  EXPECT_EQ(r.restarts, 1) << out.str();
  EXPECT_TRUE(r.reachedObstacle) << out.str();
  // The crashes counter keeps the crash from before the restart, while this flag must be clear
  // again once the second ride is through.
  EXPECT_FALSE(r.crashed) << out.str();
}

// A refused setup has to come back as a result with an exit code and a message that names the
// culprit.
TEST_F(PlayRunTest, BadSetupIsRefusedWithExitCode2) {
  struct Case {
    const char* level;
    const char* script;  // relative to the test folder, empty: the shipped one
    const char* scriptText;
    const char* message;
  };
  // The cases that rely on the shipped script must come first: options.script keeps its value from
  // one pass to the next, and the last two cases replace it.
  const Case cases[] = {
      {"9-9", "", "", "unknown level '9-9'"},
      {"menu_main", "", "", "unknown level 'menu_main'"},
      {"1-1", "missing.jsonl", nullptr, "does not exist"},
      {"1-1", "bad.jsonl", "{\"frame\": 3, \"touch\": 0}\nnot json\n", "bad.jsonl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level + std::string(" ") + c.script);
    // Empties the stream, so a message from an earlier case cannot satisfy this one.
    out.str("");
    options.level = c.level;
    // A null scriptText leaves the file unwritten, which yields the path of a script that does not
    // exist; any other text is written to the folder first.
    if (*c.script) options.script = c.scriptText ? Write(c.script, c.scriptText) : dir / c.script;
    const PlayResult r = PlayLevel(options, out);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(out.str().find(c.message), std::string::npos) << out.str();
  }
}

TEST_F(PlayRunTest, ShippedTricksScriptBanksItsTricks) {
  options.script = fs::path(STUNTBIKE_DATA_DIR) / "scripts" / "tricks_1-1.jsonl";
  // Set so that the ride does not depend on stored progress, of which a run with in-memory stores
  // has none.
  options.unlockAll = true;
  options.frames = 1800;
  const PlayResult r = PlayLevel(options, out);
  ASSERT_EQ(r.exitCode, 0) << out.str();
  EXPECT_TRUE(r.reachedObstacle) << out.str();
  EXPECT_EQ(r.crashes, 0) << out.str();
  EXPECT_GT(r.score, 0) << out.str();
  const std::string text = out.str();
  // These are fragments, not whole lines. "manual ended after 1." stops at the decimal point, so
  // any length from 1 up to just under 2 passes and small timing changes do not break the test.
  for (const char* line : {"trick: \"360 \"", "jump: spin reached 3", "trick: \"PIVOT\"", "ground trick pivot (7) started",
                           "trick: \"MANUAL\"", "manual ended after 1.", "trick: \"FRONTFLIP \"", "flip reached 3",
                           "trick zone plaza took the jump", "banked "})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // The line break closes the number: without it a score of 120 would also be found in "score
  // 1200".
  EXPECT_NE(text.find("score " + std::to_string(r.score) + "\n"), std::string::npos) << "the final line carries the banked score";
}

// An air trick whose animation has finished before the wheels touch down is landed, not crashed: the
// trick is safe once its clip ends, and still a crash when the landing comes first.
TEST_F(PlayRunTest, AnAirTrickFinishedBeforeTheLandingIsLanded) {
  // The start is shared by both cases, so they differ only in the frame of the stick push.
  const std::string start =
      "{\"frame\": 20, \"touch\": 0, \"phase\": \"began\", \"x\": 1800, \"y\": 500}\n"
      "{\"frame\": 24, \"touch\": 0, \"phase\": \"ended\", \"x\": 1800, \"y\": 500}\n";
  struct Case {
    int stickFrame;  // the left stick points left then (a barspin); the first landing comes at frame 273
    bool crashes;
  } cases[] = {{229, false}, {255, true}};
  // The push itself comes one frame after stickFrame. At 230 it leaves 43 frames until the landing
  // at 273, enough for the clip to finish; at 256 it leaves 17, and the bike lands in the middle
  // of the trick. The stick is let go at 237 or 263, before the landing in both cases.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stickFrame);
    const std::string f = std::to_string(c.stickFrame);
    options.script = Write("barspin.jsonl", start +
                               "{\"frame\": " + f + ", \"touch\": 1, \"phase\": \"began\", \"x\": 300, \"y\": 500}\n"
                               "{\"frame\": " + std::to_string(c.stickFrame + 1) +
                               ", \"touch\": 1, \"phase\": \"moved\", \"x\": 100, \"y\": 500}\n"
                               "{\"frame\": " + std::to_string(c.stickFrame + 8) +
                               ", \"touch\": 1, \"phase\": \"ended\", \"x\": 100, \"y\": 500}\n");
    // Stops 27 frames after the landing at 273, so the single landing expected below is the one
    // under test.
    options.frames = 300;
    // A stream for each case keeps the first ride's log out of the second's checks.
    std::ostringstream run;
    const PlayResult r = PlayLevel(options, run);
    ASSERT_EQ(r.exitCode, 0) << run.str();
    EXPECT_NE(run.str().find("trick: \"BARSPIN\""), std::string::npos) << run.str();
    EXPECT_EQ(r.crashes, c.crashes ? 1 : 0) << run.str();
    // Holds in both cases: a touchdown that crashes the bike is counted as a landing too.
    EXPECT_EQ(r.landings, 1) << run.str();
  }
}

// Level 1-8 carries a trick zone ("bowl") and a trick surface ("rail") whose stored references are the plain
// ride's take-offs: both take the jump, and neither crashes the bike at the landing.
TEST_F(PlayRunTest, TheTrickZoneAndSurfaceOfLevel1_8TakeThePlainRidesJumps) {
  // The script stays the fixture's ride_1-1, the plain ride that the stored references belong to.
  options.level = "1-8";
  options.frames = 1600;  // past the level's fourth jump and its obstacle
  const PlayResult r = PlayLevel(options, out);
  ASSERT_EQ(r.exitCode, 0) << out.str();
  EXPECT_TRUE(r.reachedObstacle) << out.str();
  EXPECT_EQ(r.crashes, 0) << out.str();
  const std::string text = out.str();
  // Positions in the log stand for time, as lines are appended in the order they happen. Both must
  // be found before they are compared: npos is the largest value, so a missing rail would
  // otherwise pass as coming after the bowl.
  const auto bowl = text.find("trick zone bowl took the jump");
  const auto rail = text.find("trick zone rail took the jump");
  ASSERT_NE(bowl, std::string::npos) << text;
  ASSERT_NE(rail, std::string::npos) << text;
  EXPECT_LT(bowl, rail) << "the zone stands at the first ramp, the surface at the second";
  EXPECT_EQ(text.find("recorded its reference"), std::string::npos) << "the shipped pieces carry their references";
}

TEST_F(PlayRunTest, ACrashLosesTheOpenCombo) {
  // The touch that starts at frame 228 makes a push to the right shortly before the landing, which
  // leaves a trick open when the bike comes down. R at frame 300 then restarts the crashed run.
  options.script = Write("crash.jsonl",
                         "{\"frame\": 20, \"touch\": 0, \"phase\": \"began\", \"x\": 1800, \"y\": 500}\n"
                         "{\"frame\": 24, \"touch\": 0, \"phase\": \"ended\", \"x\": 1800, \"y\": 500}\n"
                         "{\"frame\": 228, \"touch\": 1, \"phase\": \"began\", \"x\": 1800, \"y\": 500}\n"
                         "{\"frame\": 229, \"touch\": 1, \"phase\": \"moved\", \"x\": 2000, \"y\": 500}\n"
                         "{\"frame\": 230, \"touch\": 1, \"phase\": \"ended\", \"x\": 2000, \"y\": 500}\n"
                         "{\"frame\": 300, \"key\": \"R\", \"action\": \"down\"}\n"
                         "{\"frame\": 302, \"key\": \"R\", \"action\": \"up\"}\n");
  // Ends 18 frames after R is released, with no further touch in the script, so the score of 0 is
  // what the restart left and not the result of a second ride.
  options.frames = 320;
  const PlayResult r = PlayLevel(options, out);
  ASSERT_EQ(r.exitCode, 0) << out.str();
  EXPECT_EQ(r.crashes, 1) << out.str();
  EXPECT_NE(out.str().find("crash with an open combo: "), std::string::npos) << out.str();
  EXPECT_EQ(r.restarts, 1) << out.str();
  EXPECT_EQ(r.score, 0) << "the restart drops what the crashed run banked\n" << out.str();
}

TEST_F(PlayRunTest, ShippedRiderRigIsWhatTheRiderToolWrites) {
  const fs::path root = fs::path(STUNTBIKE_SOURCE_DIR);
  const std::string command = "python3 " + (root / "tools" / "make_rider.py").string() + " --check";
  // Tested apart from the check itself, because a missing interpreter and an outdated rig would
  // both show up as a non-zero result.
  ASSERT_EQ(std::system("python3 --version > /dev/null 2>&1"), 0) << "python3 is needed to check the rider tool's output";
  // Fails when the rig was edited by hand, or the tool was changed and its output not written
  // again. The remedy is to run the tool, not to adjust the data.
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// Every description in tools/levels: its scene and the tier scripts it plans.
TEST_F(PlayRunTest, ShippedLevelScenesAreWhatTheLevelToolWrites) {
  const fs::path root = fs::path(STUNTBIKE_SOURCE_DIR);
  const std::string command = "python3 " + (root / "tools" / "make_level.py").string() + " --check --all";
  ASSERT_EQ(std::system("python3 --version > /dev/null 2>&1"), 0) << "python3 is needed to check the level tool's output";
  // One result covers all levels, so a single outdated scene or tier script fails the test; the
  // tool's own output tells which one.
  EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace

namespace {

// The world script rides 1-1 twice: the flock on the track takes flight on each pass, creatures come and go
// around the creature camera, flee when the rider comes through, and the second start sweeps one.
TEST_F(PlayRunTest, WorldScriptShowsFlocksCreaturesAndPropsReacting) {
  options.script = fs::path(STUNTBIKE_DATA_DIR) / "scripts" / "world_1-1.jsonl";
  // Long enough for both passes; a shorter run would miss the events that need the second start.
  options.frames = 2700;
  const PlayResult r = PlayLevel(options, out);
  ASSERT_EQ(r.exitCode, 0) << out.str();
  const std::string text = out.str();
  EXPECT_NE(text.find("flock Flock1 takes flight"), std::string::npos);
  EXPECT_EQ(text.find("flock Flock2 takes flight"), std::string::npos) << "it sits well beside the track";
  EXPECT_NE(text.find("flock Flock1 settles back"), std::string::npos);
  EXPECT_TRUE(HasEventStartingWith(r, "creature")) << text;
  EXPECT_NE(text.find("spawned behind the camera"), std::string::npos);
  EXPECT_NE(text.find("travels to a landing spot"), std::string::npos);
  EXPECT_NE(text.find("settles on a spot"), std::string::npos);
  EXPECT_NE(text.find("creature(s) flee"), std::string::npos);
  EXPECT_NE(text.find("back in the pool"), std::string::npos);
  EXPECT_NE(text.find("knocked down"), std::string::npos);
  EXPECT_NE(text.find("prop Gate2 swings open"), std::string::npos);
  EXPECT_NE(text.find("prop Pickup3 pops and vanishes"), std::string::npos);
  EXPECT_NE(text.find("errors: 0"), std::string::npos);
}

// World 1 as shipped, ridden straight through: every flock on the track takes flight once, ground
// animals run off, a flock well beside the track stays, and a scare challenge completes with the scare.
TEST_F(PlayRunTest, FlocksOfWorldOneTakeFlightWhereTheTrackPassesThem) {
  struct Case {
    const char* level;
    std::vector<std::string> expected;
    std::vector<std::string> absent;
  };
  // The two lines of 1-3 pin place, size and count: Flock1 at z 20 brings the count to 1, Flock2
  // at z 85 brings it to 2, and that completes "Scare 2 flocks". Moving a flock or changing its
  // size in the level means updating these texts.
  const std::vector<Case> cases = {
      {"1-2", {}, {"flock Flock1 takes flight"}},
      {"1-3",
       {"flock Flock1 takes flight at (0.00, 0.00, 20.00) (5 birds), flocks scared this run: 1",
        "challenge 3 completed: type 15 (flocks), \"Scare 2 flocks\"",
        "flock Flock2 takes flight at (0.00, -1.48, 85.00) (4 animals run off), flocks scared this run: 2"},
       {}},
      // 1-6's second herd grazes beside the track: only a rider who steers over to it scares it.
      {"1-6", {"flock Flock1 takes flight", "flock Flock1 settles back"}, {"flock Flock2 takes flight"}},
      {"1-8", {"flock Flock2 takes flight", "challenge 3 completed: type 15 (flocks), \"Scare 2 flocks\""}, {}},
  };
  for (const Case& c : cases) {
    // Has to be fresh for each level because of the absent lines: 1-3 logs "flock Flock2 takes
    // flight", which 1-6 must not contain.
    std::ostringstream text;
    options.level = c.level;
    options.frames = 900;
    const PlayResult r = PlayLevel(options, text);
    ASSERT_EQ(r.exitCode, 0) << text.str();
    // Looks for presence only; the order of the lines and how often they appear are not checked.
    for (const std::string& line : c.expected) EXPECT_NE(text.str().find(line), std::string::npos) << c.level << ": " << line;
    for (const std::string& line : c.absent) EXPECT_EQ(text.str().find(line), std::string::npos) << c.level << ": " << line;
  }
}

// A plain TEST, as it needs neither a temporary folder nor play options.
TEST(LevelTool, ShippedCreatureDataMatchesTheTool) {
  const fs::path root = STUNTBIKE_SOURCE_DIR;
  const std::string command = "python3 " + (root / "tools" / "make_creatures.py").string() + " --check";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// Riding 1-3 to its finish completes the jump limit and the flocks; the level menu's end of the run
// stores them, and a new process finds them stored.
TEST_F(PlayRunTest, CompletionsAreStoredAtTheEndOfTheRunAndSurviveANewProcess) {
  options.level = "1-3";
  // The stores have to be real files here, since the second ride can learn of the first only
  // through dir/user. The new process is played by a second PlayLevel call on the same folder.
  options.inMemoryStores = false;
  options.userDir = dir / "user";
  options.script = Write("finish.jsonl",
                         "{\"frame\": 20, \"touch\": 0, \"phase\": \"began\", \"x\": 1800, \"y\": 500}\n"
                         "{\"frame\": 24, \"touch\": 0, \"phase\": \"ended\", \"x\": 1800, \"y\": 500}\n"
                         "{\"frame\": 1400, \"ui\": \"click\", \"object\": \"LevelBase/LevelMenu/EndRunButton\"}\n");
  options.frames = 1460;
  const PlayResult first = PlayLevel(options, out);
  ASSERT_EQ(first.exitCode, 0) << out.str();
  // Each entry is the challenge number and its type, in order of completion: challenge 3 of type
  // 15, the flocks, is done during the ride, before challenge 1 of type 7, the jump limit that
  // needs the finish.
  EXPECT_EQ(first.completions, (std::vector<std::string>{"3 15", "1 7"})) << out.str();
  // A stored key is the level followed by the challenge number, so 1-3-1 is challenge 1 of level
  // 1-3. These come in order of number, not of completion.
  EXPECT_EQ(first.storedKeys, (std::vector<std::string>{"1-3-1", "1-3-3"})) << out.str();
  EXPECT_NE(out.str().find("challenge 3 completed: type 15 (flocks), \"Scare 2 flocks\""), std::string::npos);

  std::ostringstream second;
  // The script is still set, but 30 frames stop long before its click at frame 1400. The marks
  // found below can therefore come only from what the first run stored.
  options.frames = 30;
  const PlayResult again = PlayLevel(options, second);
  ASSERT_EQ(again.exitCode, 0) << second.str();
  EXPECT_NE(second.str().find("1 \"Finish with at most 5 jumps\" (done)"), std::string::npos) << second.str();
  EXPECT_NE(second.str().find("3 \"Scare 2 flocks\" (done)"), std::string::npos) << second.str();
  EXPECT_NE(second.str().find("completed this level 2 of 9"), std::string::npos) << second.str();
}

}  // namespace

// The ragdoll samples its pose sources in the marker's order: the bike prefab must list the rig's sources
// in the order the rider tool numbers them.
TEST(RagdollToolTest, BikeMarkerListsTheRigsPoseSourcesInToolOrder) {
  const std::string command = std::string("python3 ") + STUNTBIKE_SOURCE_DIR + "/tools/make_rider.py --pose-paths";
  // The deleter closes the pipe on every way out of the test, including a failed assertion; a null
  // pipe is not passed to pclose.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  std::string printed;
  // The size does not limit the length of a line: fgets hands over a longer one in pieces, and
  // they are joined in printed before it is split into lines.
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe.get())) printed += buffer;
  std::vector<std::string> expected;
  std::istringstream lines(printed);
  for (std::string line; std::getline(lines, line);) expected.push_back(line);
  // Rules out a hollow match: a tool that failed would print nothing, and an empty list would
  // equal a marker without sources. A rig with more or fewer pose sources needs a new number here.
  ASSERT_EQ(expected.size(), 14u) << printed;

  std::ifstream file(fs::path(STUNTBIKE_DATA_DIR) / "prefabs" / "bike.prefab.json");
  const nlohmann::json bike = nlohmann::json::parse(file);
  std::vector<std::string> listed;
  // Only components on the prefab's root are looked at. The paths keep the order of the file,
  // which is the order under test.
  for (const auto& component : bike["root"]["components"])
    if (component["type"] == "EmptyMarkerA")
      for (const auto& ref : component["fields"]["PoseSources"]) listed.push_back(ref["path"].get<std::string>());
  // Comparing vectors checks length and order as well as content, so two swapped paths fail.
  EXPECT_EQ(listed, expected);
}
