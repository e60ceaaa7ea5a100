/*
 * Turns a float into text, either in a general form that switches to an exponent for very large or
 * small values, or with a fixed count of decimals. Both public functions answer non-finite values
 * first, then take seven rounded digits and a decimal exponent from one shared helper. From there
 * they only move, pad or round characters, with no further float arithmetic.
 */
#include "engine/MathText.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

// Every math header once, compiled against this module alone: the module must not lean on another.
#include "engine/AnimationCurve.h"
#include "engine/Bounds.h"
#include "engine/Color.h"
#include "engine/Color32.h"
#include "engine/Conversions.h"
#include "engine/Errors.h"
#include "engine/Geometry.h"
#include "engine/GeometryUtility.h"
#include "engine/Gradient.h"
#include "engine/Keyframe.h"
#include "engine/Math.h"
#include "engine/Mathf.h"
#include "engine/Matrix4x4.h"
#include "engine/Plane.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "engine/Ray.h"
#include "engine/Rect.h"
#include "engine/Vector.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"

namespace engine {

namespace {

// Seven significant digits of the float, correctly rounded, and the decimal exponent of the first one.
struct Digits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// Needs a finite value, so callers filter NaN and infinity first. Zero gives seven '0' digits with
// exponent 0.
Digits SevenDigits(float value) {
  char buf[32];
  // Six places after the point plus the digit before it make seven, as in "-1.234560e+03".
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 6);
  const std::string_view text(buf, static_cast<std::size_t>(result.ptr - buf));
  Digits d;
  d.negative = text.front() == '-';
  const std::size_t start = d.negative ? 1 : 0;
  d.digits += text[start];
  d.digits += text.substr(start + 2, 6);
  const std::string_view exponent = text.substr(text.find('e') + 1);
  const bool negativeExponent = exponent.front() == '-';
  // Starts past the sign because from_chars rejects a leading '+'; the sign is applied afterwards.
  std::from_chars(exponent.data() + 1, exponent.data() + exponent.size(), d.exponent);
  if (negativeExponent) d.exponent = -d.exponent;
  return d;
}

std::string NonFiniteText(float value) {
  // Must come first: NaN > 0 is false, so it would otherwise read "-Infinity".
  if (std::isnan(value)) return "NaN";
  return value > 0.0f ? "Infinity" : "-Infinity";
}

}  // namespace

std::string ToStringG(float value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  // Also catches negative zero, which prints without a sign.
  if (value == 0.0f) return "0";
  Digits d = SevenDigits(value);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();

  std::string out = d.negative ? "-" : "";
  // 1e7 gives "1E+07", while 0.0001 (exponent -4) still prints in plain form.
  if (d.exponent >= 7 || d.exponent < -4) {
    out += d.digits[0];
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    const int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
    out += d.exponent < 0 ? "E-" : "E+";
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  } else if (d.exponent >= 0) {
    const auto integerDigits = static_cast<std::size_t>(d.exponent) + 1;
    // 1200 has digits "12" and exponent 3, so two zeros pad it to four places.
    if (d.digits.size() <= integerDigits) {
      out += d.digits + std::string(integerDigits - d.digits.size(), '0');
    } else {
      out += d.digits.substr(0, integerDigits) + "." + d.digits.substr(integerDigits);
    }
  } else {
    out += "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
  }
  return out;
}

std::string ToStringFixed(float value, int decimals) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  if (decimals < 0) decimals = 0;
  Digits d = SevenDigits(value);
  int pointPos = d.exponent + 1;

  // Count of leading digits that survive; negative when even the first digit lies beyond the
  // rounding place.
  const int keep = pointPos + decimals;
  if (keep < 0) {
    d.digits.clear();
  } else if (keep < static_cast<int>(d.digits.size())) {
    const bool roundUp = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (roundUp) {
      int i = keep - 1;
      while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') d.digits[static_cast<std::size_t>(i--)] = '0';
      if (i >= 0) {
        ++d.digits[static_cast<std::size_t>(i)];
      } else {
        // The carry ran off the front: 9.96 to one decimal goes "99" to "00" to "100", and the
        // point moves right, giving "10.0".
        d.digits.insert(d.digits.begin(), '1');
        ++pointPos;
      }
    }
  }

  // Positions before the first digit or past the last read as '0', so 0.05 to two decimals gets
  // its leading zero.
  const auto digitAt = [&](int position) {
    return position >= 0 && position < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(position)]
                                                                          : '0';
  };
  std::string out;
  if (pointPos <= 0) {
    out += '0';
  } else {
    for (int i = 0; i < pointPos; ++i) out += digitAt(i);
  }
  if (decimals > 0) {
    out += '.';
    for (int i = 0; i < decimals; ++i) out += digitAt(pointPos + i);
  }
  // Drops the minus when everything rounded away: -0.04 to one decimal is "0.0".
  if (d.negative && out.find_first_not_of("0.") != std::string::npos) out.insert(out.begin(), '-');
  return out;
}

}  // namespace engine
