/*
 * Stores typed values in the device preferences and reads them back, checking the stored text as
 * well as the values. Setters for encoded values report success, while getters answer with a
 * fallback when the key is missing or the content doesn't fit the requested type. Tests that write
 * through PlayerPrefs directly do so to create content that the setters would not produce.
 */
#include "core/PlayerPrefsExtensions.h"

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/GameTexts.h"
#include "engine/PlayerPrefs.h"

namespace {

using engine::Color;
using engine::LogLevel;
using engine::PlayerPrefs;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using PPE = PlayerPrefsExtensions;

class PlayerPrefsExtensionsTest : public CoreFixture {};

TEST_F(PlayerPrefsExtensionsTest, ValuesRoundTripInTheirByteForm) {
  EXPECT_TRUE(PPE::SetColor("paint.frame", Color(0.25f, 0.5f, 1.0f, 0.75f)));
  // The exact text is pinned, because a change of layout could still pass a round trip while
  // making values already stored unreadable.
  EXPECT_EQ(PlayerPrefs::GetString("paint.frame"), "AAAAgD4AAAA/AACAPwAAQD8=");
  Color c = PPE::GetColor("paint.frame");
  EXPECT_EQ(c.r, 0.25f);
  EXPECT_EQ(c.a, 0.75f);

  EXPECT_TRUE(PPE::SetIntArray("ints", {300, -1}));
  EXPECT_EQ(PlayerPrefs::GetString("ints"), "ASwBAAD/////");
  EXPECT_EQ(PPE::GetIntArray("ints"), (std::vector<int>{300, -1}));

  EXPECT_TRUE(PPE::SetVector3Array("v3", {Vector3(1, 2, 3), Vector3(-4, 5.5f, 0)}));
  auto v3 = PPE::GetVector3Array("v3");
  ASSERT_EQ(v3.size(), 2u);
  EXPECT_EQ(v3[1].y, 5.5f);

  EXPECT_TRUE(PPE::SetQuaternion("q", Quaternion(0, 0.6f, 0, 0.8f)));
  // Exact comparison is right here: the float itself is stored, so 0.8f has to come back without
  // rounding.
  EXPECT_EQ(PPE::GetQuaternion("q").w, 0.8f);
  EXPECT_TRUE(PPE::SetBoolArray("bools", {true, false, true}));
  EXPECT_EQ(PPE::GetBoolArray("bools"), (std::vector<bool>{true, false, true}));
  // The empty string must survive as an element of its own, not vanish from the array.
  EXPECT_TRUE(PPE::SetStringArray("strings", {"ab", ""}));
  EXPECT_EQ(PPE::GetStringArray("strings"), (std::vector<std::string>{"ab", ""}));
}

TEST_F(PlayerPrefsExtensionsTest, BoolsAndLongs) {
  PlayerPrefs::SetInt("b", 2);
  // Only a stored 1 reads as true, so 2 is false.
  EXPECT_FALSE(PPE::GetBool("b"));
  EXPECT_TRUE(PPE::GetBool("missing", true));
  EXPECT_TRUE(PPE::SetBool("b", true));
  EXPECT_TRUE(PPE::GetBool("b"));

  PPE::SetLong("big", -5000000000LL);
  EXPECT_EQ(PPE::GetLong("big"), -5000000000LL);
  // A long is kept in two 32-bit halves. With only the low half present, -1 is read as unsigned
  // and the missing high half as 0, giving 4294967295. With neither half the fallback is returned.
  PlayerPrefs::SetInt("low.lo", -1);
  EXPECT_EQ(PPE::GetLong("low"), 4294967295LL);
  EXPECT_EQ(PPE::GetLong("none", 1LL << 40), 1LL << 40);
}

TEST_F(PlayerPrefsExtensionsTest, ShorterOrOtherTypedValuesGiveFallbacks) {
  // Two floats where a colour needs four: the type matches but the value is too short, so the
  // fallback of all zeros comes back.
  PPE::SetVector2("colour", Vector2(1, 1));
  Color c = PPE::GetColor("colour");
  EXPECT_EQ(c.r + c.g + c.b + c.a, 0.0f);
  EXPECT_TRUE(PPE::GetColor("missing", Color(1, 0, 0, 1)).r == 1.0f);
  // The fallback is repeated to the requested length, here three times 2.0.
  EXPECT_EQ(PPE::GetFloatArray("missing", 2.0f, 3), (std::vector<float>{2.0f, 2.0f, 2.0f}));

  PPE::SetVector3Array("vectors", {Vector3(1, 2, 3)});
  // An array of vectors has another type tag than a single vector, and this mismatch is logged as
  // an error.
  Vector3 v = PPE::GetVector3("vectors");
  EXPECT_EQ(v.x + v.y + v.z, 0.0f);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "vectors is not of type Float."));
  ExpectErrors(1);
}

TEST_F(PlayerPrefsExtensionsTest, CorruptValuesLogOneErrorAndStayStored) {
  // The character @ is outside the Base64 alphabet, so decoding fails. The stored text is left as
  // it was, and a read never destroys data.
  PlayerPrefs::SetString("paint.bad", "@@");
  Color c = PPE::GetColor("paint.bad");
  EXPECT_EQ(c.r + c.g + c.b + c.a, 0.0f);
  EXPECT_EQ(PlayerPrefs::GetString("paint.bad"), "@@");
  EXPECT_EQ(log().Count(LogLevel::Error), 1);
  EXPECT_TRUE(log().Contains(LogLevel::Error, std::string(texts::stored::kCorrupt) + "paint.bad"));

  PlayerPrefs::SetString("bools.bad", "Av////8=");
  EXPECT_TRUE(PPE::GetBoolArray("bools.bad").empty());
  PlayerPrefs::SetString("bools.short", "AgkAAAD/");
  EXPECT_EQ(PPE::GetBoolArray("bools.short").size(), 9u);
  ExpectErrors(2);
}

TEST_F(PlayerPrefsExtensionsTest, TooLongStringIsRefusedAndTheOldValueKept) {
  EXPECT_TRUE(PPE::SetStringArray("names", {std::string(255, 'a')}));
  // 255 characters are accepted and 256 are not. One element that is too long refuses the whole
  // array, including the valid "ok", and the earlier array stays in place.
  EXPECT_FALSE(PPE::SetStringArray("names", {"ok", std::string(256, 'b')}));
  EXPECT_EQ(PPE::GetStringArray("names"), (std::vector<std::string>{std::string(255, 'a')}));
  EXPECT_TRUE(log().Contains(LogLevel::Error, std::string(texts::stored::kElementTooLong) + "names"));
  ExpectErrors(1);
}

TEST_F(PlayerPrefsExtensionsTest, LogArrayTypeNamesTheStoredTag) {
  PPE::SetStringArray("s", {"x"});
  // The call has no result to test, so its log line is checked instead.
  PPE::LogArrayType("s");
  PPE::LogArrayType("missing");
  EXPECT_TRUE(log().Contains(LogLevel::Log, "s is of type String."));
}

}  // namespace
