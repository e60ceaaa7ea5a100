/*
 * Checks how flags are kept as 1 and 0 in two stores, the device preferences and the cloud.
 * SetBool writes to both and GetBool reads the cloud, while the local variants use the device
 * alone. GetBoolOrDefault spans the two: the device decides whether the flag exists.
 */
#include "core/PrefsBool.h"

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "engine/CloudPrefs.h"
#include "engine/PlayerPrefs.h"

namespace {

using engine::PlayerPrefs;
using engine::services::CloudPrefs;

class PrefsBoolTest : public CoreFixture {};

TEST_F(PrefsBoolTest, FlagsAreStoredAsOneAndZeroAndReadTrueOnlyAtOne) {
  PrefsBool::SetBool("flag.cloud", true);
  EXPECT_EQ(CloudPrefs::GetInt("flag.cloud"), 1);
  EXPECT_TRUE(PrefsBool::GetBool("flag.cloud"));
  PrefsBool::SetBool("flag.cloud", false);
  EXPECT_EQ(CloudPrefs::GetInt("flag.cloud"), 0);
  EXPECT_FALSE(PrefsBool::GetBool("flag.cloud"));

  PrefsBool::SetLocalBool("flag.local", true);
  EXPECT_EQ(PlayerPrefs::GetInt("flag.local"), 1);
  EXPECT_TRUE(PrefsBool::GetLocalBool("flag.local"));
  PrefsBool::SetLocalBool("flag.local", false);
  EXPECT_EQ(PlayerPrefs::GetInt("flag.local"), 0);

  // Any number other than 1 reads as false. The default of true doesn't help either, since it
  // applies only when the key is absent.
  for (int stored : {2, -1, 100}) {
    CloudPrefs::SetInt("flag.other", stored);
    PlayerPrefs::SetInt("flag.other.local", stored);
    EXPECT_FALSE(PrefsBool::GetBool("flag.other")) << stored;
    EXPECT_FALSE(PrefsBool::GetLocalBool("flag.other.local")) << stored;
    EXPECT_FALSE(PrefsBool::GetLocalBoolOrDefault("flag.other.local", true)) << stored;
  }
  EXPECT_FALSE(PrefsBool::GetBool("never.written"));
  EXPECT_FALSE(PrefsBool::GetLocalBool("never.written"));
}

TEST_F(PrefsBoolTest, DefaultsFollowPresenceInTheDevicePreferences) {
  EXPECT_TRUE(PrefsBool::GetLocalBoolOrDefault("missing", true));
  EXPECT_FALSE(PrefsBool::GetBoolOrDefault("missing", false));
  PrefsBool::SetBool("both", true);
  EXPECT_TRUE(PrefsBool::GetBoolOrDefault("both", false));
  // Removes just the device copy, so that the two stores disagree.
  PlayerPrefs::DeleteKey("both");
  // The cloud still holds the flag, but presence is tested on the device.
  EXPECT_FALSE(PrefsBool::GetBoolOrDefault("both", false));
  EXPECT_TRUE(PrefsBool::GetBool("both"));
}

TEST_F(PrefsBoolTest, LocalFlagsStayOnTheDevice) {
  PrefsBool::SetLocalBool("local.only", true);
  // With the device emptied first, a key that is still found could only have come from the cloud.
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(CloudPrefs::HasKey("local.only"));
}

}  // namespace
