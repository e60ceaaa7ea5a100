/*
 * Calls ShareSheetNative with C arrays and strings, then reads what it presented from ShareSheet's
 * record: an optional text item, then the files, with the subject kept apart.
 */
#include <fstream>

#include "engine/ShareSheet.h"
#include "native/ShareSheetNative.h"
#include "support/EngineFixture.h"

namespace {

namespace services = engine::services;

class ShareSheetNativeTest : public engine::test::EngineFixture {};

TEST_F(ShareSheetNativeTest, TextFirstThenOneItemPerFileAndTheSubject) {
  const std::string note = (tempDir / "note.txt").string();
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // call.
  std::ofstream(note) << "hello";
  const char* files[] = {note.c_str(), nullptr};
  ShareSheetNative(files, 1, "My subject", "My text");
  ASSERT_EQ(services::ShareSheet::record().size(), 1u);
  const services::SharePresentation& p = services::ShareSheet::record().back();
  ASSERT_EQ(p.items.size(), 2u);
  EXPECT_EQ(p.items[0].kind, services::ShareItemKind::Text);
  EXPECT_EQ(p.items[1].kind, services::ShareItemKind::File);
  EXPECT_EQ(p.items[1].value, note);
  EXPECT_EQ(p.subject, "My subject");
}

TEST_F(ShareSheetNativeTest, StringsThatAreNotUtf8AreLeftOutAndTheArrayEndsAtItsNull) {
  const std::string note = (tempDir / "note.txt").string();
  std::ofstream(note) << "hello";
  // The count passed is 3, but reading stops at the null in slot 1, so one file remains.
  const char* files[] = {note.c_str(), nullptr, "never read"};
  // \xC3 starts a two-byte sequence that never continues and \xFF occurs nowhere in UTF-8; each
  // string is dropped with one warning, hence the 2 below.
  ShareSheetNative(files, 3, "bad \xC3", "\xFF text");
  ASSERT_EQ(services::ShareSheet::record().size(), 1u);
  const services::SharePresentation& p = services::ShareSheet::record().back();
  ASSERT_EQ(p.items.size(), 1u) << "no text item, one file";
  EXPECT_TRUE(p.subject.empty());
  EXPECT_EQ(log().Count(engine::LogLevel::Warning), 2);
  ShareSheetNative(nullptr, 0, "", "");
  EXPECT_TRUE(services::ShareSheet::record().back().items.empty()) << "nothing given, nothing presented but no crash";
}

}  // namespace
