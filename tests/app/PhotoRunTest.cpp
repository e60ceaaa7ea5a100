/*
 * Plays the photo script of level 1-1 and follows the picture from the shutter sound to the shared
 * PNG. One PlayLevel call feeds three sources of evidence: the events and counters in its result,
 * the image in the share folder, and the frame dump with one JSON object per line. The image and
 * the dump are read only after the run has returned.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/PlayRun.h"
#include "TempFolderTest.h"

namespace {

namespace fs = std::filesystem;

// Matches the text anywhere in an event, so callers can leave out what comes before or after it.
bool Has(const PlayResult& r, const std::string& text) {
  return std::any_of(r.events.begin(), r.events.end(), [&](const std::string& e) { return e.find(text) != std::string::npos; });
}

class PhotoRunTest : public TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    options.dataDir = STUNTBIKE_DATA_DIR;
    options.inMemoryStores = true;
    options.level = "1-1";
    options.script = fs::path(STUNTBIKE_DATA_DIR) / "scripts" / "photo_1-1.jsonl";
    options.frames = 420;
    options.cacheDir = dir / "cache";
    options.shareDir = dir / "shared";
    options.dumpFile = dir / "dump.jsonl";
  }
  PlayOptions options;
};

TEST_F(PhotoRunTest, ThePhotoSpotOf11TakesAPhotoThatTheShareButtonHandsOut) {
  const PlayResult r = PlayLevel(options, out);
  ASSERT_EQ(r.exitCode, 0) << out.str();
  EXPECT_TRUE(Has(r, "sound: shutter once")) << out.str();
  EXPECT_EQ(r.shares, 1) << out.str();
  const fs::path shared = dir / "shared" / "photo.png";
  ASSERT_TRUE(fs::exists(shared)) << out.str();
  // A PNG starts with 8 signature bytes and the header chunk's length and type, 4 bytes each.
  // Width is therefore at byte 16, height at 20 and colour type at 25, the last of the 26 bytes
  // read. A shorter file leaves zeros here and fails below.
  std::ifstream in(shared, std::ios::binary);
  unsigned char head[26] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  // PNG stores numbers with the high byte first: 0, 0, 15, 0 is 15 * 256 = 3840.
  auto be = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
  EXPECT_EQ(be(16), 3840);
  EXPECT_EQ(be(20), 2160);
  EXPECT_EQ(head[25], 2) << "RGB";

  // The loops follow the ride in the log and in the dump.
  EXPECT_TRUE(Has(r, "sound: wind_loop starts")) << out.str();
  EXPECT_TRUE(Has(r, "sound: rolling_track starts") || Has(r, "sound: rolling_ground starts")) << out.str();
  EXPECT_TRUE(Has(r, "mix: Normal over 1.00 s")) << out.str();
  std::ifstream dump(options.dumpFile);
  std::string line;
  // Each flag stays set once a frame has shown it, since the three facts need not hold in the same
  // frame or in the last one.
  bool photoFlag = false, sharedLine = false, windHeard = false;
  while (std::getline(dump, line)) {
    const auto j = nlohmann::json::parse(line);
    // "run" is not an object in every frame, so its type is tested before the field is looked up.
    if (j["run"].is_object() && j["run"]["PhotoTakenThisRun"] == true) photoFlag = true;
    for (const auto& s : j["sounds"]) windHeard = windHeard || s["clip"] == "wind_loop";
    for (const auto& s : j["shared"])
      sharedLine = sharedLine || (s["items"].size() == 1 && s["items"][0]["kind"] == "image" && s["copies"].size() == 1);
  }
  EXPECT_TRUE(photoFlag);
  EXPECT_TRUE(windHeard);
  EXPECT_TRUE(sharedLine);
}

}  // namespace
