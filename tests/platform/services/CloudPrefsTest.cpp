/*
 * Checks how CloudPrefs combines two key-value stores, the cloud store and the device's
 * PlayerPrefs. Writes go to both and reads prefer the cloud, falling back to the device when the
 * cloud has no value of that type or is unavailable. Changes from outside go into the cloud store
 * and are announced through an event. The tests look into each store directly to see where a value
 * ended up.
 */
#include "engine/CloudPrefs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/Errors.h"
#include "engine/PlayerPrefs.h"
#include "engine/Services.h"
#include "support/EngineFixture.h"

namespace engine::services {
namespace {

using CloudPrefsTest = test::EngineFixture;

TEST_F(CloudPrefsTest, WritesGoToBothStores) {
  CloudPrefs::SetInt("tier", 2);
  CloudPrefs::SetFloat("best", 1.5f);
  EXPECT_EQ(CloudStore().GetInt("tier"), 2);
  EXPECT_EQ(PlayerPrefs::GetInt("tier"), 2);
  EXPECT_EQ(CloudStore().GetFloat("best"), 1.5f);
  EXPECT_EQ(PlayerPrefs::GetFloat("best"), 1.5f);
}

TEST_F(CloudPrefsTest, ReadsPreferTheCloudValueOfTheSameType) {
  PlayerPrefs::SetInt("k", 1);
  CloudStore().SetInt("k", 2);
  PlayerPrefs::SetInt("typed", 5);
  CloudStore().SetFloat("typed", 9.0f);
  PlayerPrefs::SetInt("deviceOnly", 7);
  EXPECT_EQ(CloudPrefs::GetInt("k"), 2);
  // The cloud holds a float under this key, so the int read passes over it and finds the device's
  // 5, while the float read below gets 9.
  EXPECT_EQ(CloudPrefs::GetInt("typed"), 5);
  EXPECT_EQ(CloudPrefs::GetFloat("typed"), 9.0f);
  EXPECT_EQ(CloudPrefs::GetInt("deviceOnly"), 7);
  EXPECT_EQ(CloudPrefs::GetInt("missing"), 0);
  EXPECT_TRUE(CloudPrefs::HasKey("deviceOnly"));
  CloudStore().SetInt("cloudOnly", 1);
  EXPECT_TRUE(CloudPrefs::HasKey("cloudOnly"));

  // From here reads, key lookups and writes go to the device alone: k falls back from 2 to 1 and
  // the cloud-only key disappears.
  CloudPrefs::SetAvailable(false);
  EXPECT_EQ(CloudPrefs::GetInt("k"), 1);
  EXPECT_FALSE(CloudPrefs::HasKey("cloudOnly"));
  CloudPrefs::SetInt("offline", 3);
  EXPECT_FALSE(CloudStore().HasKey("offline"));
  EXPECT_EQ(PlayerPrefs::GetInt("offline"), 3);
}

TEST_F(CloudPrefsTest, DeviceWriteFailurePropagatesAndCloudFailureIsLogged) {
  prefs::DeviceStore().InjectWriteFailures(1);
  // The failed device write reaches the caller. HasKey looks in both stores, so false afterwards
  // means that the cloud did not get the value either.
  EXPECT_THROW(CloudPrefs::SetInt("k", 1), PlayerPrefsException);
  EXPECT_FALSE(CloudPrefs::HasKey("k"));
  ExpectErrors(1);
  // Now the cloud write fails instead. The caller sees no exception, the device keeps 2 and the
  // failure is left in the log as one error.
  CloudStore().InjectWriteFailures(1);
  EXPECT_NO_THROW(CloudPrefs::SetInt("k", 2));
  EXPECT_EQ(PlayerPrefs::GetInt("k"), 2);
  EXPECT_FALSE(CloudStore().HasKey("k"));
  EXPECT_EQ(log().Count(LogLevel::Error), 1);
}

TEST_F(CloudPrefsTest, DeleteAllClearsCloudSynchronisesThenDevice) {
  CloudPrefs::SetInt("a", 1);
  CloudPrefs::SetFloat("b", 2.0f);
  // Remembers where the record ended, so that calls logged while setting up do not enter the
  // comparison.
  const std::size_t before = CloudPrefs::record().calls.size();
  CloudPrefs::DeleteAll();
  const std::vector<std::string> calls(CloudPrefs::record().calls.begin() + static_cast<std::ptrdiff_t>(before),
                                       CloudPrefs::record().calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"DeleteAll cloud", "Synchronize", "DeleteAll prefs"}));
  EXPECT_EQ(CloudStore().size(), 0u);
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_FALSE(CloudPrefs::HasKey("b"));
}

TEST_F(CloudPrefsTest, ExternalChangeRaisesTheEventAtTheNextFrameStart) {
  std::vector<std::vector<std::string>> seen;
  int accountChanges = 0;
  CloudPrefs::keyValueStoreDidChangeExternally().AddListener([&](std::vector<std::string> keys) { seen.push_back(keys); });
  CloudPrefs::accountChanged().AddListener([&] { ++accountChanges; });
  // The values are in the cloud store at once, but the listeners wait for the next frame. The
  // device store is not touched by an outside change.
  CloudPrefs::SimulateExternalChange({{"1-1tier", 3}, {"volume", 0.5f}});
  CloudPrefs::SimulateAccountChange();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(CloudPrefs::GetInt("1-1tier"), 3);
  EXPECT_FALSE(PlayerPrefs::HasKey("1-1tier"));
  Step();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (std::vector<std::string>{"1-1tier", "volume"}));
  EXPECT_EQ(accountChanges, 1);
  // A second frame shows that the change is announced once and not repeated.
  Step();
  EXPECT_EQ(seen.size(), 1u);
}

TEST(CloudPrefsFiles, CommitByAnotherProcessIsDetected) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side apart, and a leftover folder with the
  // same name is removed first.
  const fs::path dir = fs::temp_directory_path() / ("cloudprefs-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  OpenStores(dir, false);
  // This process's own write must not be among the keys that the poll reports below.
  CloudPrefs::SetInt("seed", 1);
  std::vector<std::string> seen;
  CloudPrefs::keyValueStoreDidChangeExternally().AddListener([&](std::vector<std::string> keys) { seen = keys; });
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child opens the cloud file for itself, as a separate program would. It ends with _exit,
  // which skips the exit handlers and the flushing of buffers copied from the parent.
  if (child == 0) {
    prefs::KeyValueStore::Open(dir / "cloud.sqlite")->SetInt("fromOtherDevice", 9);
    ::_exit(0);
  }
  // Waiting for the child ensures that its write is finished before the poll.
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  // No frames run in this test, so the check for outside changes is called directly.
  CloudPrefs::PollExternalChanges();
  EXPECT_EQ(seen, (std::vector<std::string>{"fromOtherDevice"}));
  EXPECT_EQ(CloudPrefs::GetInt("fromOtherDevice"), 9);
  CloseStores();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine::services
