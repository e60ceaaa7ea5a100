/*
 * Checks the engine's text conversions: Base64, number formatting and parsing, ASCII case mapping
 * and UTF-8 helpers. Nearly all of the work is table-driven: a local Case array pairs an input
 * with its exact expected result, and one loop feeds the rows through the function under test.
 * Many checks stream the row's text into the failure message, so a broken row can be told from its
 * neighbours. Bad input shows up in two ways, as a thrown FormatError or as a false return that
 * leaves the output argument alone. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/Errors.h"
#include "engine/Strings.h"

namespace engine {
namespace {

// The braces pick the iterator-range constructor, because iterators cannot convert to uint8_t
// elements. A literal passed in ends at its first NUL, so rows cannot hold zero bytes.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(StringsTest, Base64KnownVectorsAndRoundTrips) {
  struct Case {
    const char* plain;
    const char* encoded;
  };
  // The prefixes of "foobar" reach every remainder of length modulo 3: one byte left over gives
  // "==", two give "=", none gives no padding. "foob" is 3 + 1 bytes, hence "Zm9v" followed by
  // "Yg==".
  const Case cases[] = {{"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
                        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Convert::ToBase64String(Bytes(c.plain)), c.encoded);
    EXPECT_EQ(Convert::FromBase64String(c.encoded), Bytes(c.plain));
  }

  std::vector<std::uint8_t> all;
  // Descending values put the bytes above 0x7F first, so even the shortest non-empty slice covers
  // bytes that are negative as signed char.
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(255 - i));
  // 37 leaves remainder 1 when divided by 3, so the lengths 0, 37, 74, 111 and on to 222 keep
  // cycling through the three padding cases.
  for (std::size_t length = 0; length <= all.size(); length += 37) {
    const std::vector<std::uint8_t> part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(length));
    const std::string text = Convert::ToBase64String(part);
    // The longest slice, 222 bytes, encodes to 296 characters, well past the 76-column limit at
    // which MIME encoders break lines. The output must stay on one line.
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Convert::FromBase64String(text), part) << length;
  }
  // The bits 111110 111111 1111(00) are the values 62, 63 and 60, so this short input reaches both
  // non-alphanumeric symbols, '+' and '/'.
  EXPECT_EQ(Convert::ToBase64String(std::vector<std::uint8_t>{0xFB, 0xFF}), "+/8=");
}

TEST(StringsTest, Base64RejectsMalformedText) {
  struct Case {
    const char* text;
    const char* mentions;
  };
  // A length that is not a multiple of 4 is reported ahead of a bad character: the row with the
  // newline has 9 characters and must mention the length. Positions count from zero. Padding is
  // accepted at the very end alone, so "Zg=a" and "Zg==Zm8=" both fail at their first '='. The
  // URL-safe '-' is refused, and space and 0xC3 are named by hex value.
  const Case cases[] = {
      {"Zm9", "length 3"},         {"Zm9vY", "length 5"},        {"Zm9v!A==", "'!' at position 4"},
      {"Zm 9", "byte 0x20"},        {"Zm9v\nZm9v", "length 9"},    {"Z===", "position 1"},
      {"====", "position 0"},      {"Zg=a", "'=' at position 2"}, {"Zg==Zm8=", "'=' at position 2"},
      {"Zm-_", "'-' at position 2"}, {"Zm9\xC3", "byte 0xC3"},
  };
  for (const Case& c : cases) {
    try {
      Convert::FromBase64String(c.text);
      // Reached when nothing was thrown; it records the failure and lets the remaining rows run.
      // An exception of another type would pass the catch below and fail the test.
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
}

TEST(StringsTest, ToStringGMatchesTheOriginalDefaultText) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    const char* text;
  };
  // The general format keeps seven significant digits, so 12345678 becomes 1.234568E+07. Plain
  // notation holds from 0.0001 up to just below 1e7; outside that range the exponent appears with
  // a sign and at least two digits. Negative zero loses its sign.
  const Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "0"},
      {1.0f, "1"},
      {0.1f, "0.1"},
      {1.5f, "1.5"},
      {-2.25f, "-2.25"},
      {1.0f / 3.0f, "0.3333333"},
      {123456.7f, "123456.7"},
      {1234567.0f, "1234567"},
      {9999999.0f, "9999999"},
      {1e7f, "1E+07"},
      {1.5e7f, "1.5E+07"},
      {12345678.0f, "1.234568E+07"},
      {0.0001f, "0.0001"},
      {0.00012345f, "0.00012345"},
      {1e-5f, "1E-05"},
      {-1.25e-5f, "-1.25E-05"},
      {3.4028235e38f, "3.402823E+38"},
      {1.401298e-45f, "1.401298E-45"},
      {100.0f, "100"},
      {0.3f, "0.3"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {inf, "Infinity"},
      {-inf, "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToStringG(c.value), c.text) << c.text;
}

TEST(StringsTest, FixedFormatsRoundTheDecimalTextHalfAwayFromZero) {
  struct Case {
    float value;
    int decimals;
    const char* text;
  };
  // Rounding works on the short decimal text, not on the binary value. 0.35f is stored slightly
  // below 0.35, so rounding the stored value would give 0.3, while the text "0.35" gives 0.4.
  // Likewise a third yields seven digits and is then padded with zeros to nine places. A result
  // that rounds to zero drops its minus sign, and 9.96 carries over to 10.0.
  const Case cases[] = {
      {0.0f, 1, "0.0"},       {1.25f, 1, "1.3"},     {-1.25f, 1, "-1.3"},      {0.35f, 1, "0.4"},
      {0.05f, 1, "0.1"},      {-0.04f, 1, "0.0"},    {9.96f, 1, "10.0"},       {123456.7f, 1, "123456.7"},
      {123.45f, 1, "123.5"},  {1e7f, 1, "10000000.0"}, {2.5f, 0, "3"},        {-2.5f, 0, "-3"},
      {0.125f, 2, "0.13"},    {3.14159f, 3, "3.142"}, {1.0f / 3.0f, 9, "0.333333300"},
      {std::numeric_limits<float>::quiet_NaN(), 1, "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToStringFixed(c.value, c.decimals), c.text) << c.text;

  EXPECT_EQ(ToString(1.25f, "F1"), "1.3");
  // "F" without a digit count means two decimals, and an empty format below acts like "G".
  EXPECT_EQ(ToString(1.0f, "F"), "1.00");
  EXPECT_EQ(ToString(0.5f, "G"), "0.5");
  EXPECT_EQ(ToString(0.5f, ""), "0.5");
  EXPECT_THROW(ToString(0.5f, "X2"), FormatError);
  EXPECT_THROW(ToString(0.5f, "Fx"), FormatError);
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so the direct literal
  // would have a wider type.
  EXPECT_EQ(ToString(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(ToString(7, "D3"), "007");
  // The precision of "D" counts digits and leaves out the sign, so -7 gets three digits after its
  // minus.
  EXPECT_EQ(ToString(-7, "D3"), "-007");
  EXPECT_THROW(ToString(7, "N2"), FormatError);
}

TEST(StringsTest, TryParseIntIsInvariantAndStrict) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // Whitespace is allowed around the number but not within it, and one sign may come first. A
  // value one past the int maximum fails instead of wrapping.
  const Case cases[] = {
      {"42", true, 42},          {"  -17\t", true, -17},  {"+8", true, 8},         {"007", true, 7},
      {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1}, {"2147483648", false, 0},
      {"", false, 0},            {"   ", false, 0},       {"-", false, 0},         {"1.0", false, 0},
      {"1,000", false, 0},       {"12a", false, 0},       {"+-1", false, 0},       {"1 2", false, 0},
  };
  for (const Case& c : cases) {
    // No row expects -999, so finding it afterwards proves that a failed parse did not write to
    // the output.
    int value = -999;
    EXPECT_EQ(TryParseInt(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : -999) << c.text;
  }
  EXPECT_EQ(ParseInt(" 5 "), 5);
  EXPECT_THROW(ParseInt("five"), FormatError);
}

TEST(StringsTest, TryParseFloatIsInvariantAndStrict) {
  struct Case {
    const char* text;
    bool ok;
    float value;
  };
  // Digits may be missing on one side of the point but not on both. Too small a value succeeds as
  // zero (1e-50), while too large a value fails (1e39). Words such as "inf" and hex text are
  // refused, although the C library's strtof takes them.
  const Case cases[] = {
      {"2.5", true, 2.5f},      {" -0.125 ", true, -0.125f}, {"+3", true, 3.0f},     {".5", true, 0.5f},
      {"5.", true, 5.0f},       {"1e3", true, 1000.0f},      {"1.5E-2", true, 0.015f}, {"-2e+1", true, -20.0f},
      {"0.1", true, 0.1f},      {"1e-50", true, 0.0f},       {"3.4028235e38", true, 3.4028235e38f},
      {"1e39", false, 0.0f},    {"2,5", false, 0.0f},        {"", false, 0.0f},      {".", false, 0.0f},
      {"e5", false, 0.0f},      {"1e", false, 0.0f},         {"inf", false, 0.0f},   {"NaN", false, 0.0f},
      {"Infinity", false, 0.0f}, {"0x10", false, 0.0f},      {"1.2.3", false, 0.0f}, {"- 1", false, 0.0f},
  };
  for (const Case& c : cases) {
    float value = -999.0f;
    EXPECT_EQ(TryParseFloat(c.text, value), c.ok) << c.text;
    // Exact comparison is intended: the parser must arrive at the same float as the compiler does
    // for the literal.
    EXPECT_EQ(value, c.ok ? c.value : -999.0f) << c.text;
  }
  EXPECT_EQ(ParseFloat("0.25"), 0.25f);
  EXPECT_THROW(ParseFloat("1,5"), FormatError);
}

TEST(StringsTest, TextHelpers) {
  // Bytes outside ASCII pass through unchanged, so the two-byte e-acute stays lower case, and 'i'
  // maps to a plain 'I' whatever the locale.
  EXPECT_EQ(text::ToUpperInvariant("istanbul \xC3\xA9t\xC3\xA9 a-z"), "ISTANBUL \xC3\xA9T\xC3\xA9 A-Z");
  EXPECT_EQ(text::ToLowerInvariant("I\xC4\xB0Z"), "i\xC4\xB0z");

  EXPECT_EQ(text::Utf16Length(""), 0u);
  EXPECT_EQ(text::Utf16Length("ab"), 2u);
  EXPECT_EQ(text::Utf16Length("\xC3\xA9"), 1u);              // U+00E9
  EXPECT_EQ(text::Utf16Length("\xE2\x82\xAC"), 1u);          // U+20AC
  // The literal is split because a hex escape would otherwise take the following 'a' as another
  // digit. Two units for the pair plus one make 3.
  EXPECT_EQ(text::Utf16Length("\xF0\x9F\x98\x80" "a"), 3u);  // U+1F600 is a surrogate pair
  // An invalid byte counts as one unit.
  EXPECT_EQ(text::Utf16Length("\xFF" "a"), 2u);

  struct Case {
    const char* bytes;
    bool valid;
  };
  // F4 8F BF BF is U+10FFFF, the last code point, and F4 90 80 80 lies just past it. C0 AF and E0
  // 80 AF are overlong forms of '/', ED A0 80 is a surrogate, C3 and E2 82 are cut short, and 80
  // is a continuation byte with no lead.
  const Case cases[] = {
      {"plain", true},          {"\xC3\xA9", true},       {"\xF4\x8F\xBF\xBF", true}, {"\xC3", false},
      {"\xC0\xAF", false},      {"\xE0\x80\xAF", false},  {"\xED\xA0\x80", false},    {"\xF4\x90\x80\x80", false},
      {"\x80", false},          {"\xE2\x82", false},      {"\xFF", false},
  };
  for (const Case& c : cases) EXPECT_EQ(text::IsValidUtf8(c.bytes), c.valid) << c.bytes;
}

}  // namespace
}  // namespace engine
