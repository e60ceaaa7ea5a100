#pragma once
#include <string>

namespace engine {

// Number text of the original language, never of the process locale. Every float-to-text of the engine and the
// game goes through these two.

// The default float text: up to 7 significant digits, trailing zeros dropped, exponent form ("1E+07", "1E-05")
// outside 1e-4 <= |x| < 1e7; "NaN", "Infinity", "-Infinity".
std::string ToStringG(float value);
// Fixed text with the given number of decimals ("F1" is decimals = 1): the float's 7 significant digits, rounded
// half away from zero at the last decimal; a result of zero carries no minus sign.
std::string ToStringFixed(float value, int decimals);

}  // namespace engine
