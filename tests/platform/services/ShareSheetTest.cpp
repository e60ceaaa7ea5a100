/*
 * Tests what a share request turns into: which items are offered, where the sheet is placed and
 * which files are copied. SetUp writes one real PNG and one imitation into a temporary folder, and
 * the tests pass their paths to ShareSheet::Present and examine the result. The haptics tests at
 * the end work the same way with a record of calls.
 */
#include "engine/ShareSheet.h"

#include <fstream>

#include <gtest/gtest.h>

#include "engine/Haptics.h"
#include "engine/Services.h"
#include "support/EngineFixture.h"

namespace engine::services {
namespace {

namespace fs = std::filesystem;

// A 1x1 PNG: signature, IHDR with its CRC, IDAT, IEND.
constexpr unsigned char kTinyPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
    0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF,
    0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

class ShareSheetTest : public test::EngineFixture {
protected:
  void SetUp() override {
    EngineFixture::SetUp();
    fs::create_directories(tempDir / "cache");
    png = (tempDir / "cache" / "photo.png").string();
    std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng);
    fake = (tempDir / "cache" / "fake.png").string();
    // Begins with the PNG signature but has no valid chunks after it, so checking the first bytes
    // alone would wrongly take it for an image.
    std::ofstream(fake, std::ios::binary) << "\x89PNG\r\n\x1a\n but not really a png file at all";
  }
  std::string png, fake;
};

TEST_F(ShareSheetTest, ItemsFollowTheDevicesRules) {
  // Never created, so this path stands for a file that has gone.
  const std::string missing = (tempDir / "nope.png").string();
  struct Case {
    const char* name;
    ShareRequest request;
    std::vector<ShareItemKind> kinds;
    int warnings;
  };
  // Empty text adds no item. A file that exists but is no image is offered as a plain file, while
  // a missing one or a path that is not valid UTF-8 is left out with one warning and the other
  // items stay.
  const Case cases[] = {
      {"text only", {"Look at this", {}, ""}, {ShareItemKind::Text}, 0},
      {"png", {"", {png}, "Photo"}, {ShareItemKind::Image}, 0},
      {"not a png", {"t", {fake}, ""}, {ShareItemKind::Text, ShareItemKind::File}, 0},
      {"missing", {"t", {missing}, ""}, {ShareItemKind::Text}, 1},
      {"bad utf-8", {"", {std::string("\xff\xfe.png")}, ""}, {}, 1},
  };
  for (Idiom idiom : {Idiom::Phone, Idiom::Pad}) {
    SetIdiom(idiom);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Cleared for each case, so the warnings counted below belong to this case alone.
      log().Clear();
      const SharePresentation p = ShareSheet::Present(c.request);
      std::vector<ShareItemKind> kinds;
      for (const ShareItem& item : p.items) kinds.push_back(item.kind);
      EXPECT_EQ(kinds, c.kinds);
      EXPECT_EQ(p.subject, c.request.subject);
      EXPECT_EQ(log().Count(LogLevel::Warning), c.warnings);
      EXPECT_EQ(p.popover, idiom == Idiom::Pad);
      if (p.popover) {
        // The popover points at a spot with no width, halfway across the screen and a quarter of
        // its height. The phone gets no popover.
        EXPECT_EQ(p.anchorX, static_cast<float>(Screen::width()) / 2.0f);
        EXPECT_EQ(p.anchorY, static_cast<float>(Screen::height()) / 4.0f);
        EXPECT_EQ(p.anchorWidth, 0.0f);
      }
    }
  }
  // Six cases on two idioms make 12 records, including the cases that ended with no items.
  EXPECT_EQ(ShareSheet::record().size(), 2 * std::size(cases));
}

TEST_F(ShareSheetTest, SharedFilesAreCopiedToTheShareFolder) {
  ShareSheet::SetShareDir(tempDir / "shared");
  const SharePresentation p = ShareSheet::Present({"", {png, fake}, ""});
  ASSERT_EQ(p.copies.size(), 2u);
  // The copy keeps its file name, and the equal size shows that the whole file was written. The
  // imitation is copied too, since being an image is not required.
  EXPECT_EQ(fs::file_size(tempDir / "shared" / "photo.png"), sizeof kTinyPng);
  EXPECT_TRUE(fs::exists(tempDir / "shared" / "fake.png"));
}

using HapticsTest = test::EngineFixture;

TEST_F(HapticsTest, StylesAreRecordedWithTheirFrame) {
  Haptics::Impact(Haptics::kLight);
  Step();
  Haptics::Impact(Haptics::kMedium);
  Haptics::Impact(Haptics::kHeavy);
  Haptics::Impact(3);
  Haptics::Impact(-1);
  // Five calls but three records: 3 and -1 are outside the styles 0 to 2 and leave a warning each
  // instead.
  ASSERT_EQ(Haptics::record().size(), 3u);
  EXPECT_EQ(Haptics::record()[0].style, 0);
  // One Step() lies between the first two impacts, so their frame numbers differ by exactly one.
  EXPECT_EQ(Haptics::record()[1].frame, Haptics::record()[0].frame + 1);
  EXPECT_EQ(Haptics::record()[2].style, 2);
  EXPECT_EQ(log().Count(LogLevel::Warning), 2);
}

}  // namespace
}  // namespace engine::services
