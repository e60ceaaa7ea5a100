/*
 * Exercises PlayerPrefs on a file store in a temporary folder, on a damaged file, and on the store
 * that the engine fixture provides. The device tests open a store by hand, go through the static
 * PlayerPrefs calls and close it before they delete its folder. Opening also fills a report, which
 * tells whether the file had to be replaced.
 */
#include "engine/PlayerPrefs.h"

#include <fstream>

#include <gtest/gtest.h>

#include "engine/Errors.h"
#include "support/EngineFixture.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(PlayerPrefs, DeviceStoreLivesInTheGivenFolder) {
  const fs::path dir = fs::temp_directory_path() / ("playerprefs-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  prefs::OpenDeviceStore(dir, false);
  PlayerPrefs::SetInt("level", 3);
  PlayerPrefs::SetFloat("volume", 0.75f);
  PlayerPrefs::SetString("name", "rider");
  PlayerPrefs::Save();
  prefs::CloseDeviceStore();
  EXPECT_TRUE(fs::exists(dir / "prefs.sqlite"));

  // Opening the folder a second time makes the reads below depend on what the first session left
  // on disk.
  prefs::OpenDeviceStore(dir, false);
  EXPECT_FALSE(prefs::LastOpenReport().recoveredFromCorruption);
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 3);
  EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.75f);
  EXPECT_EQ(PlayerPrefs::GetString("name"), "rider");
  // One write is made to fail. SetInt must throw, and the following read must still give 3, not
  // the refused 4.
  prefs::DeviceStore().InjectWriteFailures(1);
  EXPECT_THROW(PlayerPrefs::SetInt("level", 4), PlayerPrefsException);
  EXPECT_EQ(PlayerPrefs::GetInt("level"), 3);
  PlayerPrefs::DeleteKey("name");
  EXPECT_FALSE(PlayerPrefs::HasKey("name"));
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("level"));
  prefs::CloseDeviceStore();
  fs::remove_all(dir);
}

TEST(PlayerPrefs, DamagedDeviceStoreIsReported) {
  const fs::path dir = fs::temp_directory_path() / ("playerprefs-bad-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The temporary stream closes the file at the end of this statement, so the whole text is on
  // disk before the store opens it.
  std::ofstream(dir / "prefs.sqlite") << "definitely not sqlite, but long enough to have a header........";
  LogCapture log;
  prefs::OpenDeviceStore(dir, false);
  EXPECT_TRUE(prefs::LastOpenReport().recoveredFromCorruption);
  EXPECT_TRUE(fs::exists(prefs::LastOpenReport().movedAside));
  EXPECT_EQ(log.Count(LogLevel::Error), 1);
  EXPECT_FALSE(PlayerPrefs::HasKey("anything"));
  prefs::CloseDeviceStore();
  fs::remove_all(dir);
}

class PlayerPrefsInEngine : public test::EngineFixture {};

TEST_F(PlayerPrefsInEngine, UsesTheEnginesInMemoryStoreAndForgetsItWithTheEngine) {
  PlayerPrefs::SetInt("k", 1);
  EXPECT_TRUE(prefs::DeviceStore().inMemory());
  EXPECT_FALSE(fs::exists(Application::persistentDataPath() / "prefs.sqlite"));
  engine().Reset();
  EXPECT_FALSE(PlayerPrefs::HasKey("k"));
}

}  // namespace
}  // namespace engine
