#pragma once
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace engine::detail {

// "F<decimals>" text of the original language: the float's 7 significant digits, rounded half away from zero
// at the last decimal; a result of zero carries no minus sign. Game code uses engine::ToStringFixed instead.
inline std::string FormatFixed(float value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0.0f ? "Infinity" : "-Infinity";
  if (decimals < 0) decimals = 0;

  char buf[32];
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 6);
  const std::string text(buf, result.ptr);
  const bool negative = text[0] == '-';
  const std::size_t start = negative ? 1 : 0;
  std::string digits;
  digits += text[start];
  digits += text.substr(start + 2, 6);
  const std::size_t e = text.find('e');
  int exponent = 0;
  std::from_chars(text.data() + e + 2, text.data() + text.size(), exponent);
  if (text[e + 1] == '-') exponent = -exponent;
  int pointPos = exponent + 1;

  const int keep = pointPos + decimals;
  if (keep < 0) {
    digits.clear();
  } else if (keep < static_cast<int>(digits.size())) {
    const bool roundUp = digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(keep));
    if (roundUp) {
      int i = keep - 1;
      while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
      if (i >= 0) {
        ++digits[static_cast<std::size_t>(i)];
      } else {
        digits.insert(digits.begin(), '1');
        ++pointPos;
      }
    }
  }

  auto digitAt = [&](int position) {
    return position >= 0 && position < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(position)]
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
  if (negative && out.find_first_not_of("0.") != std::string::npos) out.insert(out.begin(), '-');
  return out;
}

}  // namespace engine::detail
