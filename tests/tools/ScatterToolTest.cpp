// The scatter painter (tools/scatter.py) run as a level designer runs it: placements from a definition,
// its seed, its limits and its refusals.
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The outcome of one run of the tool. status is what pclose returns, 0 for success; text holds
// stdout and stderr together; placements is filled only on success.
struct PaintRun {
  int status = -1;
  std::vector<json> placements;
  std::string text;
};

// Gives each test its own directory under the system's temporary one, named after the test, so
// tests with different names do not share a definition file. A test writes records with Definition
// and hands the path to Paint, which runs the real script in a shell.
class ScatterToolTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a machine without python3 gets
    // this one message.
    ASSERT_EQ(std::system("python3 --version > /dev/null 2>&1"), 0) << "python3 is needed to run the scatter tool";
    dir = fs::temp_directory_path() / ("stuntbike-scatter-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left, as TearDown does not run then.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Each call overwrites the same file, so a definition must be painted before the next one is
  // written. The temporary stream closes at the end of its statement, so the file is complete when
  // the path is returned.
  fs::path Definition(const json& records) {
    const fs::path p = dir / "definition.data.json";
    std::ofstream(p) << json{{"format", 1}, {"type", "ScatterWorldDefinition"}, {"data", {{"scatterObjects", records}}}}.dump(2);
    return p;
  }

  PaintRun Paint(const fs::path& definition, const std::string& args) {
    // Standard error joins the pipe so that refusal messages end up in text, where the tests look
    // for them.
    const std::string command = "python3 " + (fs::path(STUNTBIKE_SOURCE_DIR) / "tools" / "scatter.py").string() + " " +
                                definition.string() + " " + args + " 2>&1";
    PaintRun r;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    // A line longer than the buffer arrives in several pieces, which appending joins again.
    std::array<char, 4096> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe.get())) r.text += buffer.data();
    // release takes the stream from the unique_ptr, so it is closed once and the exit status can
    // be kept.
    r.status = pclose(pipe.release());
    std::size_t start = 0;
    // The tool prints one JSON object per line. After a failure the text is an error message, so
    // nothing is parsed.
    while (r.status == 0 && start < r.text.size()) {
      const std::size_t end = r.text.find('\n', start);
      r.placements.push_back(json::parse(r.text.substr(start, end - start)));
      start = end + 1;
    }
    return r;
  }

  // The given fields replace or extend these defaults, so a test names only what it is about. The
  // spacing of 5 sets the cell counts the tests expect.
  static json Record(json fields) {
    json r = {{"hierarchyName", "Tree"}, {"prefab", "prefabs/scatter_rock"}, {"spacing", 5}};
    r.update(fields);
    return r;
  }

  fs::path dir;
};

TEST_F(ScatterToolTest, OneObjectPerCellWithinItsRangesAndTheSameForTheSameSeed) {
  const fs::path def = Definition(json::array({Record({{"minScale", 0.5}, {"maxScale", 2.0}, {"minYOffset", -1},
                                                       {"maxYOffset", 1}, {"rotation", 90}, {"yRotationOffset", 180}})}));
  const PaintRun a = Paint(def, "--area 0 0 50 50 --height 3 --seed 4");
  ASSERT_EQ(a.status, 0) << a.text;
  ASSERT_EQ(a.placements.size(), 100u) << "a 10 x 10 grid of 5-unit cells, the noise not limited";
  for (const json& p : a.placements) {
    const double x = p["position"][0], y = p["position"][1], z = p["position"][2], s = p["scale"], yaw = p["euler"][1];
    EXPECT_TRUE(x >= 0 && x <= 50 && z >= 0 && z <= 50) << p.dump();
    // Height 3 with an offset from -1 to 1 gives 2 to 4.
    EXPECT_TRUE(y >= 2 && y <= 4) << p.dump();
    EXPECT_TRUE(s >= 0.5 && s <= 2.0) << p.dump();
    // The yaw offset of 180 plus a random turn of up to 90 gives 180 to 270.
    EXPECT_TRUE(yaw >= 180 && yaw <= 270) << p.dump();
    EXPECT_NEAR(static_cast<double>(p["euler"][0]), 0.0, 1e-9) << "no tilt, no alignment";
    EXPECT_EQ(p["prefab"], "prefabs/scatter_rock");
  }
  EXPECT_EQ(a.placements[0]["name"], "Tree1");
  EXPECT_EQ(a.placements.back()["name"], "Tree100");
  const PaintRun again = Paint(def, "--area 0 0 50 50 --height 3 --seed 4");
  EXPECT_EQ(again.placements, a.placements) << "the same seed, the same objects";
  const PaintRun other = Paint(def, "--area 0 0 50 50 --height 3 --seed 5");
  EXPECT_NE(other.placements, a.placements);
}

TEST_F(ScatterToolTest, ARecordSeedGivesItsOwnPatternWhateverThePainterSeed) {
  // Records A and B share seed 9, and 20 / 5 = 4 cells a side gives each 16 placements, 32 in all.
  const fs::path def = Definition(json::array({Record({{"include", false}}), Record({{"hierarchyName", "A"}, {"seed", 9}}),
                                               Record({{"hierarchyName", "B"}, {"seed", 9}})}));
  const PaintRun a = Paint(def, "--area 0 0 20 20 --seed 1");
  const PaintRun b = Paint(def, "--area 0 0 20 20 --seed 2");
  ASSERT_EQ(a.status, 0) << a.text;
  ASSERT_EQ(a.placements.size(), 32u) << "the excluded record places nothing";
  EXPECT_EQ(a.placements, b.placements);
  for (std::size_t i = 0; i < 16; ++i) {
    // The record number is the index in the definition, and the excluded record 0 still counts, so
    // A is 1.
    EXPECT_EQ(a.placements[i]["record"], 1);
    // B's placements follow A's, so the same cell of B lies 16 further on. Only positions are
    // compared, since the names differ.
    EXPECT_EQ(a.placements[i]["position"], a.placements[16 + i]["position"]) << "one seed, one pattern";
  }
}

TEST_F(ScatterToolTest, NoiseLimitsThinAndSlopeLimitsRefuseAndAlignmentLeansWithTheGround) {
  const PaintRun all = Paint(Definition(json::array({Record(json::object())})), "--area 0 0 100 100");
  const PaintRun thinned = Paint(Definition(json::array({Record({{"minPerlin", 0.5}, {"perlinScale", 0.05}})})), "--area 0 0 100 100");
  // 100 / 5 = 20 cells a side, so 400 without a noise limit.
  ASSERT_EQ(all.placements.size(), 400u);
  // The bounds are 10% and 90% of 400: noise must remove a good part and leave a good part, with
  // no exact count expected.
  EXPECT_GT(thinned.placements.size(), 40u);
  EXPECT_LT(thinned.placements.size(), 360u);

  // The limit of 20 degrees lies between the two slopes tried, 30 and 15. A rotation of 0 leaves
  // only the lean in the angles.
  const fs::path steep = Definition(json::array({Record({{"slopeLimit", 20}, {"alignment", 1}, {"rotation", 0}})}));
  EXPECT_TRUE(Paint(steep, "--area 0 0 20 20 --slope 30").placements.empty()) << "30 degrees is over the limit";
  const PaintRun leaning = Paint(steep, "--area 0 0 20 20 --slope 15");
  ASSERT_EQ(leaning.placements.size(), 16u);
  for (const json& p : leaning.placements) {
    // The ground rises along +x: full alignment leans the object's up over towards -x, 15 degrees about z.
    EXPECT_NEAR(static_cast<double>(p["euler"][2]), 15.0, 1e-6) << p.dump();
    // The ground passes through height 0 at x = 0, so at x = 10 an object stands at about 2.68.
    EXPECT_NEAR(static_cast<double>(p["position"][1]), std::tan(15.0 * M_PI / 180.0) * static_cast<double>(p["position"][0]), 1e-6);
  }
}

TEST_F(ScatterToolTest, BadDefinitionsAreRefusedWithTheirPlace) {
  struct Case {
    json records;
    std::string says;
  };
  // Each text is looked for as a part of the output. The third case puts the bad record second, to
  // show that the index in the message follows it. In the last, 100 / 0.01 = 10000 cells a side
  // makes 100 million candidates.
  const std::vector<Case> cases = {
      {json::array({Record({{"spacing", 0}})}), "scatterObjects[0]: 'spacing' must be positive"},
      {json::array({Record({{"colour", 1}})}), "scatterObjects[0]: unknown field 'colour'"},
      {json::array({Record(json::object()), Record({{"minScale", 3}, {"maxScale", 1}})}), "scatterObjects[1]: a minimum above its maximum"},
      {json::array({Record({{"seed", 1.5}})}), "'seed' must be a whole number"},
      {json::array({Record({{"spacing", 0.01}})}), "more than 200000 candidates"},
  };
  for (const Case& c : cases) {
    const PaintRun r = Paint(Definition(c.records), "--area 0 0 100 100");
    EXPECT_NE(r.status, 0) << c.says;
    EXPECT_NE(r.text.find(c.says), std::string::npos) << r.text;
  }
}

}  // namespace
