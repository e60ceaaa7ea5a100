#pragma once
// Trick ids and the stick direction codes that the trick components share. Ids run 1 to 48 (0 is
// none); per-id tables have kTrickSlots entries so that every valid id indexes them directly.

namespace trick {
inline constexpr int kNone = 0;
inline constexpr int kFirstId = 1;
inline constexpr int kLastId = 48;
inline constexpr int kTrickSlots = 50;
// The quick-press ground trick, while it runs, holds its side's direction in the run record.
inline constexpr int kGroundTrick = 39;
inline constexpr int kManual = 40;
inline constexpr int kNoseManual = 48;
inline constexpr int kLeftGroundTrick = 7;
inline constexpr int kRightGroundTrick = 3;
}  // namespace trick

// Direction codes of the touch sticks (0 none; 2, 4, 6, 8 are the diagonals).
enum StickCode : int {
  kCodeNone = 0,
  kCodeUp = 1,
  kCodeUpRight = 2,
  kCodeRight = 3,
  kCodeDownRight = 4,
  kCodeDown = 5,
  kCodeDownLeft = 6,
  kCodeLeft = 7,
  kCodeUpLeft = 8,
};
