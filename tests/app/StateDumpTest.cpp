/*
 * Plays the shipped levels through PlayLevel or RunGame, has each run write a dump of JSON lines,
 * and judges the game by reading that file back. The fixture prepares options for the 1-1 ride,
 * and a test changes what it needs before starting the run. The longer tests then walk the dump in
 * file order, carrying flags from line to line to find when something first happened. Refused
 * options are checked by exit code, and the help text by starting the runner as a child process.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/PlayRun.h"
#include "app/Runner.h"
#include "engine/Application.h"
#include "engine/CloudPrefs.h"
#include "engine/GUI.h"
#include "engine/GameCenterKit.h"
#include "engine/Services.h"
#include "TempFolderTest.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A file that cannot be opened gives an empty vector, so callers assert on the contents before
// they index. A line that is not valid JSON throws out of the parse and fails the test.
std::vector<json> ReadLines(const fs::path& file) {
  std::vector<json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

class StateDumpTest : public TempFolderTest {
protected:
  void SetUp() override {
    // The base creates dir, from which the dump path below is built, so it has to run first.
    TempFolderTest::SetUp();
    play.dataDir = STUNTBIKE_DATA_DIR;
    play.level = "1-1";
    play.script = fs::path(STUNTBIKE_DATA_DIR) / "scripts" / "ride_1-1.jsonl";
    play.frames = 1200;
    play.dumpFile = dir / "d.jsonl";
  }
  PlayOptions play;
};

// The take-off, the landing and the end of the run, read from the run record in the dump alone.
TEST_F(StateDumpTest, TheShippedRideShowsTakeOffLandingAndTheObstacleEnd) {
  ASSERT_EQ(PlayLevel(play, out).exitCode, 0) << out.str();
  const std::vector<json> lines = ReadLines(play.dumpFile);
  ASSERT_GT(lines.size(), 100u);
  // Zero means "not seen yet" for all of these. That works because frame numbers start above zero,
  // which the first pass of the loop checks against previous.
  long takeOff = 0, landing = 0, obstacle = 0, previous = 0;
  bool airborne = false;
  bool inLevel = false;
  for (const json& line : lines) {
    // Pins the number of top-level keys, so a key added to the dump fails here until the count and
    // the key-order test below are brought along.
    EXPECT_EQ(line.size(), 15u);
    EXPECT_GT(line["frame"].get<long>(), previous);
    previous = line["frame"].get<long>();
    // The persistent objects come up in the first scene; the level follows and stays.
    inLevel = inLevel || line["scene"] == "1-1";
    if (!inLevel) continue;
    EXPECT_EQ(line["scene"], "1-1");
    const json& run = line["run"];
    ASSERT_TRUE(run.is_object());
    const bool nowAirborne = run["IsAirborne"].get<bool>();
    // Both edges compare this line with the one before. Airborne values false, true, true, false
    // at frames 10 to 13 give takeOff 11 and landing 13; later jumps change neither, as both are
    // then non-zero. The stored flag may be updated only after both comparisons.
    if (nowAirborne && !airborne && !takeOff) takeOff = previous;
    if (!nowAirborne && airborne && takeOff && !landing) landing = previous;
    airborne = nowAirborne;
    if (run["IsObstacleCrashed"].get<bool>() && !obstacle) obstacle = previous;
  }
  EXPECT_GT(takeOff, 0);
  EXPECT_GT(landing, takeOff);
  EXPECT_GT(obstacle, landing);
  // Running into the obstacle is told apart from a crash: IsObstacleCrashed was seen above, yet
  // the last line must not report IsCrashed.
  EXPECT_FALSE(lines.back()["run"]["IsCrashed"].get<bool>());
  EXPECT_TRUE(lines.back()["camera"].is_string() || lines.back()["camera"].is_null());
}

// The shipped crash: the rider goes over to the ragdoll, which falls under physics while the live camera
// moves from the riding camera to the crash camera; the restart parks the ragdoll and cuts back at once.
TEST_F(StateDumpTest, TheShippedCrashHandsTheRiderToTheRagdollAndTheRestartCutsBack) {
  play.script = fs::path(STUNTBIKE_DATA_DIR) / "scripts" / "crash_1-1.jsonl";
  play.frames = 330;
  ASSERT_EQ(PlayLevel(play, out).exitCode, 0) << out.str();
  const std::vector<json> lines = ReadLines(play.dumpFile);
  const std::string ride = "LevelBase/CameraRig/RideCamera", crash = "LevelBase/RagdollCamera",
                    first = "LevelBase/CameraRig/FirstCamera";
  // Parked means that every part sits exactly at the parking place, with no tolerance, and that
  // the bodies are not dynamic.
  auto parked = [](const json& ragdoll) {
    for (const json& part : ragdoll["parts"])
      if (part["position"] != json::array({-1000, 1000, 0})) return false;
    return !ragdoll["dynamic"].get<bool>();
  };
  std::size_t crashed = 0, restarted = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const json& run = lines[i]["run"];
    if (!run.is_object()) continue;
    // Both indices keep the first match only. The line that sets crashed cannot also set
    // restarted, since its IsCrashed is true.
    if (!crashed && run["IsCrashed"].get<bool>()) crashed = i;
    if (crashed && !restarted && !run["IsCrashed"].get<bool>()) restarted = i;
  }
  // Has to stop the test on failure: the line before the crash is read below, and index 0 minus
  // one would wrap around.
  ASSERT_GT(crashed, 0u) << "the script's spin ends in a crash";
  ASSERT_GT(restarted, crashed) << "the R key restarts the run";

  const json& before = lines[crashed - 1];
  EXPECT_EQ(before["camera"], ride);
  EXPECT_TRUE(parked(before["ragdoll"])) << before["ragdoll"];

  // The crash frame's late step hands over: the bodies take the rider's pose beside the bike.
  const json& over = lines[crashed]["ragdoll"];
  ASSERT_TRUE(over["dynamic"].get<bool>()) << over;
  const json& chest = over["parts"][2]["position"];
  // Each axis is compared with the chest on its own, so a part 1.4 off on all three axes passes
  // although it is about 2.4 away.
  for (const json& part : over["parts"])
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_LT(std::abs(part["position"][axis].get<double>() - chest[axis].get<double>()), 1.5) << part;
  // Parts still parked together would pass the closeness check too; their height of 1000 fails
  // this one.
  EXPECT_LT(chest[1].get<double>(), 100.0) << "out of the parking place";
  const double chestY = chest[1].get<double>();

  bool blended = false, atCrashCamera = false;
  double lowest = chestY;
  for (std::size_t i = crashed; i < restarted; ++i) {
    EXPECT_TRUE(lines[i]["ragdoll"]["dynamic"].get<bool>()) << lines[i]["frame"];
    lowest = std::min(lowest, lines[i]["ragdoll"]["parts"][2]["position"][1].get<double>());
    if (lines[i]["camera"] == crash) {
      atCrashCamera = true;
      // Counts a blend only while the crash camera is already the live one, so a blend on a line
      // naming another camera does not satisfy the test.
      blended = blended || lines[i]["camera_blend"].is_number();
    }
  }
  EXPECT_TRUE(atCrashCamera);
  EXPECT_TRUE(blended) << "the brain blends from the riding camera into the crash camera";
  EXPECT_LT(lowest, chestY - 0.2) << "the ragdoll falls";
  EXPECT_EQ(lines[restarted - 1]["camera"], crash);

  const json& back = lines[restarted];
  EXPECT_EQ(back["camera"], first);
  EXPECT_TRUE(back["camera_blend"].is_null()) << "the restart cuts, no blend";
  EXPECT_TRUE(parked(back["ragdoll"])) << back["ragdoll"];
  // Checks every line to the end, so a blend that began some frames after the restart would fail
  // as well.
  for (std::size_t i = restarted; i < lines.size(); ++i) EXPECT_TRUE(lines[i]["camera_blend"].is_null());
}

TEST_F(StateDumpTest, EveryNthFrameAndTheKeysInTheirOrder) {
  play.frames = 60;
  play.dumpEvery = 20;
  ASSERT_EQ(PlayLevel(play, out).exitCode, 0) << out.str();
  // Reads the raw text instead of using ReadLines, because a parsed json object sorts its keys and
  // the written order would be lost.
  std::ifstream in(play.dumpFile);
  std::vector<long> frames;
  for (std::string line; std::getline(in, line);) {
    frames.push_back(json::parse(line)["frame"].get<long>());
    EXPECT_TRUE(std::regex_search(
        line, std::regex("^\\{\"frame\":\\d+,\"scene\":.*,\"time_scale\":.*,\"labels\":\\[.*,\"panels\":\\[.*,"
                         "\"camera\":.*,\"camera_blend\":.*,\"run\":.*,\"ragdoll\":.*,\"stored\":\\{.*\\},\"sounds\":\\[.*,"
                         "\"sound_events\":\\[.*,\"mix\":\\{.*,\"haptics\":\\[.*,\"shared\":\\[.*\\]\\}$")))
        << line;
  }
  EXPECT_EQ(frames, (std::vector<long>{20, 40, 60}));
}

TEST_F(StateDumpTest, WithoutChangesNoLineIsWritten) {
  // The splash scene stands still once shown: far fewer lines than frames.
  RunnerOptions run;
  run.dataDir = STUNTBIKE_DATA_DIR;
  run.inMemoryStores = true;
  run.scene = "splash";
  run.frames = 40;
  run.seed = 1;
  run.dumpFile = dir / "splash.jsonl";
  ASSERT_EQ(RunGame(run, out), kExitOk) << out.str();
  const std::vector<json> lines = ReadLines(run.dumpFile);
  ASSERT_FALSE(lines.empty());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Compares copies without the frame number, which differs anyway; the originals keep it for
    // the failure message.
    json a = lines[i - 1], b = lines[i];
    a.erase("frame");
    b.erase("frame");
    EXPECT_NE(a, b) << "frames " << lines[i - 1]["frame"] << " and " << lines[i]["frame"] << " are alike";
  }
}

TEST_F(StateDumpTest, AnUnwritableDumpIsABadSetup) {
  // The temporary folder exists but this subfolder does not, so the file cannot be opened and the
  // run must report that instead of going ahead.
  play.dumpFile = dir / "no-such-folder" / "d.jsonl";
  EXPECT_EQ(PlayLevel(play, out).exitCode, kExitBadSetup);
  EXPECT_NE(out.str().find("cannot write the dump file"), std::string::npos) << out.str();
}

// The device switches take effect before frame 1.
TEST_F(StateDumpTest, DeviceSwitchesReachTheStandIns) {
  play.frames = 2;
  play.idiom = "pad";
  play.screen = "2048x1536";
  play.signedIn = true;
  play.cloud = "off";
  play.shareDir = dir / "shared";
  play.gui = true;
  play.afterFrame = [&](long) {
    EXPECT_EQ(engine::services::CurrentIdiom(), engine::services::Idiom::Pad);
    EXPECT_EQ(engine::Screen::width(), 2048);
    EXPECT_EQ(engine::Screen::height(), 1536);
    EXPECT_FALSE(engine::services::CloudPrefs::isAvailable());
    EXPECT_TRUE(engine::GUI::enabled());
    engine::services::GameCenterKit::Authenticate(false);
  };
  ASSERT_EQ(PlayLevel(play, out).exitCode, 0) << out.str();
}

TEST_F(StateDumpTest, BadDeviceSwitchesAreRefused) {
  // Each case spoils one field of otherwise good options, so a refusal points to that field.
  // "0x100" has the right form but a width of zero.
  for (auto set : std::vector<std::function<void(PlayOptions&)>>{[](PlayOptions& o) { o.screen = "wide"; },
                                                                 [](PlayOptions& o) { o.screen = "0x100"; },
                                                                 [](PlayOptions& o) { o.idiom = "watch"; },
                                                                 [](PlayOptions& o) { o.cloud = "maybe"; }}) {
    PlayOptions o = play;
    set(o);
    std::ostringstream said;
    EXPECT_EQ(PlayLevel(o, said).exitCode, kExitBadSetup) << said.str();
  }
}

#ifdef STUNTBIKE_RUNNER
std::string RunnerOutput(const std::string& args) {
  std::string text;
  // Standard error is merged in, so help printed there is caught too. The pointer closes the pipe
  // on return; if the pipe could not be opened, the text stays empty and the option checks fail.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((std::string(STUNTBIKE_RUNNER) + " " + args + " 2>&1").c_str(), "r"),
                                              &pclose);
  char buffer[4096];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get())) text += buffer;
  return text;
}

// Every option of both commands is in their --help and in the README.
TEST_F(StateDumpTest, EveryRunnerOptionIsInTheHelpAndTheReadme) {
  std::ifstream in(fs::path(STUNTBIKE_SOURCE_DIR) / "README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::set<std::string> expected = {"--data", "--user-dir", "--cache-dir", "--in-memory-stores", "--dt",
                                          "--editor", "--device-generation", "--idiom", "--screen", "--signed-in",
                                          "--cloud", "--share-dir", "--dump", "--dump-every", "--gui", "--frames"};
  for (const char* command : {"run", "play"}) {
    const std::string help = RunnerOutput(std::string(command) + " --help");
    std::set<std::string> listed;
    // Hyphens belong to the name, so "--dump-every" is one match and does not count as "--dump".
    // Other characters end it: "--dt=0.02" would give "--dt".
    const std::regex option("(--[a-z][a-z-]*)");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it)
      listed.insert((*it)[1]);
    listed.erase("--help");
    for (const std::string& o : expected) EXPECT_TRUE(listed.count(o)) << command << " --help lacks " << o << ":\n" << help;
    // Goes through what the help lists, so options outside the expected set need a README entry
    // too. Only the opening backtick is matched, which lets the README show an option together
    // with its value.
    for (const std::string& o : listed) EXPECT_NE(readme.find("`" + o), std::string::npos) << "README lacks " << o;
  }
}
#endif

}  // namespace
