/*
 * Provides a float colour and an 8-bit colour that convert into each other implicitly, plus
 * blending, text output and conversion between RGB and HSV. Color arithmetic works on all four
 * channels without clamping, so results may leave 0 to 1; clamping happens in Lerp's factor and on
 * the way into Color32. Hue, saturation and value are fractions, with hue 1 meaning the same as
 * hue 0.
 */
#pragma once
#include <cstdint>
#include <string>

#include "engine/Errors.h"
#include "engine/MathText.h"
#include "engine/Mathf.h"
#include "engine/Vector.h"

namespace engine {

// Floating-point RGBA colour.
struct Color {
  // The default is transparent black, alpha 0, whereas the three-value constructor sets alpha to
  // 1.
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_), a(1.0f) {}

  static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
  static constexpr Color grey() { return gray(); }
  static constexpr Color red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
  static constexpr Color green() { return {0.0f, 1.0f, 0.0f, 1.0f}; }
  static constexpr Color blue() { return {0.0f, 0.0f, 1.0f, 1.0f}; }
  static constexpr Color cyan() { return {0.0f, 1.0f, 1.0f, 1.0f}; }
  static constexpr Color magenta() { return {1.0f, 0.0f, 1.0f, 1.0f}; }
  // Not pure red plus green: the channels are 255, 235 and 4 out of 255.
  static constexpr Color yellow() { return {1.0f, 0.921568632f, 0.0156862754f, 1.0f}; }
  static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

  float& operator[](int i) {
    if (i == 0) return r;
    if (i == 1) return g;
    if (i == 2) return b;
    if (i == 3) return a;
    throw IndexOutOfRange("Invalid Color index " + std::to_string(i));
  }
  // Borrows the range check of the other overload; the cast does no harm because the channel is
  // only read and returned by value.
  float operator[](int i) const { return const_cast<Color&>(*this)[i]; }

  // The weights add up to 1, so white gives 1; alpha plays no part.
  constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  constexpr float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }
  std::string ToString() const {
    return "RGBA(" + ToStringFixed(r, 3) + ", " + ToStringFixed(g, 3) + ", " + ToStringFixed(b, 3) +
           ", " + ToStringFixed(a, 3) + ")";
  }

  static constexpr Color Lerp(Color a, Color b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static constexpr Color LerpUnclamped(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
  }
  static void RGBToHSV(Color rgb, float& h, float& s, float& v);
  static Color HSVToRGB(float h, float s, float v);

  constexpr explicit operator Vector4() const { return {r, g, b, a}; }
  static constexpr Color FromVector4(Vector4 v) { return {v.x, v.y, v.z, v.w}; }

  friend constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
  friend constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
  friend constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
  friend constexpr Color operator*(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a * f}; }
  friend constexpr Color operator*(float f, Color c) { return {c.r * f, c.g * f, c.b * f, c.a * f}; }
  friend constexpr Color operator/(Color c, float f) { return {c.r / f, c.g / f, c.b / f, c.a / f}; }
  // Approximate: the squared distance over all four channels must be below a threshold. Two
  // colours can each equal a third without equalling each other, and a NaN channel makes a colour
  // unequal even to itself.
  friend constexpr bool operator==(Color x, Color y) {
    return Vector4(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a).sqrMagnitude() < detail::kVectorEqualSqr;
  }
  friend constexpr bool operator!=(Color x, Color y) { return !(x == y); }
};

// 8-bit RGBA colour; conversion from Color truncates.
struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color32(Color c)  // implicit, as in the engine
      : r(Channel(c.r)), g(Channel(c.g)), b(Channel(c.b)), a(Channel(c.a)) {}
  constexpr operator Color() const {  // implicit, as in the engine
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }

  static constexpr Color32 Lerp(Color32 x, Color32 y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }
  static constexpr Color32 LerpUnclamped(Color32 x, Color32 y, float t) {
    return {LerpChannel(x.r, y.r, t), LerpChannel(x.g, y.g, t), LerpChannel(x.b, y.b, t), LerpChannel(x.a, y.a, t)};
  }
  std::string ToString() const {
    // std::to_string promotes the bytes to int, so they print as numbers and not as characters.
    return "RGBA(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", " +
           std::to_string(a) + ")";
  }

  // Exact, unlike the comparison of Color.
  friend constexpr bool operator==(Color32 x, Color32 y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
  }
  friend constexpr bool operator!=(Color32 x, Color32 y) { return !(x == y); }

private:
  static constexpr std::uint8_t Channel(float f) {
    // Clamping first keeps the product within a byte: 1.5 becomes 255 and -1 becomes 0, while 0.5
    // gives 127.5 and is cut to 127.
    return static_cast<std::uint8_t>(TruncToInt(Mathf::Clamp01(f) * 255.0f));
  }
  static constexpr std::uint8_t LerpChannel(std::uint8_t x, std::uint8_t y, float t) {
    // y - x is computed as int, so falling channels work: 200 to 100 at 0.5 gives 150. With an
    // unclamped t the mask wraps instead of saturating: 200 to 250 at 2 gives 300, stored as 44.
    return static_cast<std::uint8_t>(TruncToInt(static_cast<float>(x) + static_cast<float>(y - x) * t) & 0xFF);
  }
};

// Value is the largest channel and saturation the spread relative to it. Alpha is dropped.
inline void Color::RGBToHSV(Color rgb, float& h, float& s, float& v) {
  v = Mathf::Max(Mathf::Max(rgb.r, rgb.g), rgb.b);
  const float delta = v - Mathf::Min(Mathf::Min(rgb.r, rgb.g), rgb.b);
  s = v != 0.0f ? delta / v : 0.0f;
  // Greys have no hue; 0 is reported and the division by delta below is avoided.
  if (delta == 0.0f) {
    h = 0.0f;
    return;
  }
  float offset = 0.0f, first = 0.0f, second = 0.0f;
  // The largest channel picks the third of the colour circle, counted in sixths. Ties fall through
  // the strict comparisons: yellow (1, 1, 0) with plain channels takes the red branch and gets hue
  // 1/6.
  if (rgb.b > rgb.g && rgb.b > rgb.r) {
    offset = 4.0f; first = rgb.r; second = rgb.g;
  } else if (rgb.g > rgb.r) {
    offset = 2.0f; first = rgb.b; second = rgb.r;
  } else {
    offset = 0.0f; first = rgb.g; second = rgb.b;
  }
  h = (offset + (first - second) / delta) / 6.0f;
  // Hues between magenta and red come out negative: (1, 0, 1) gives -1/6, which becomes 5/6.
  if (h < 0.0f) h += 1.0f;
}

// Reverses RGBToHSV with alpha set to 1. Hue 0.5 at full saturation and value gives sector 3 with
// f = 0, so p = 0, q = 1 and the result is cyan (0, 1, 1).
inline Color Color::HSVToRGB(float h, float s, float v) {
  if (s == 0.0f) return {v, v, v, 1.0f};
  const float scaled = 6.0f * h;
  const float floor = Mathf::Floor(scaled);
  // The % of a negative int is not positive in C++, so 6 is added before the second one: hue -0.25
  // floors to -2 and lands in sector 4.
  const int sector = ((TruncToInt(floor) % 6) + 6) % 6;
  const float f = scaled - floor;
  // p is the lowest channel; q falls and t rises as f crosses the sector.
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  switch (sector) {
    case 0: return {v, t, p, 1.0f};
    case 1: return {q, v, p, 1.0f};
    case 2: return {p, v, t, 1.0f};
    case 3: return {p, q, v, 1.0f};
    case 4: return {t, p, v, 1.0f};
    default: return {v, p, q, 1.0f};
  }
}

}  // namespace engine
