// Inputs found by the fuzz targets in fuzz/, kept so that they stay harmless.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ChallengeParser.h"
#include "core/StoredFormat.h"
#include "engine/Errors.h"

namespace {

// A string array whose elements hold invalid UTF-8 (truncated and stray lead bytes): writer and
// reader must count their UTF-16 units alike.
TEST(FuzzRegression, StringArrayWithInvalidUtf8RoundTrips) {
  const std::vector<std::string> values = {std::string("g2\x01\x00|\xff\xff,", 8), "\xd3\xd3\xd3" "33\xf0\x9f\x41\xe0\x80",
                                           "\xf0\x9f\x9a"};
  auto encoded = storedformat::EncodeStringArray(values);
  ASSERT_EQ(encoded.problem, storedformat::Problem::None);
  auto decoded = storedformat::DecodeStringArray(encoded.text);
  EXPECT_EQ(decoded.problem, storedformat::Problem::None);
  EXPECT_EQ(decoded.values, values);
}

// A number too large for 32 bits in a trick step is a format error, never a crash.
TEST(FuzzRegression, HugeNumberInATrickStepIsAFormatError) {
  EXPECT_THROW(ChallengeParser::ParseSegments("<999999999999999999993Cch\r"), engine::FormatError);
  EXPECT_THROW(ChallengeParser::Parse("Land exactly a 99999999999"), engine::FormatError);
}

}  // namespace
