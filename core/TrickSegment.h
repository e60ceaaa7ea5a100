#pragma once
#include <memory>
#include <vector>

// One step of a combo or of a challenge's trick sequence: signed whole spins (positive to the
// right), signed whole flips (positive up) and the trick ids in the order they were added.
struct TrickSegment {
  int spins = 0;
  int flips = 0;
  // Shared, so that a listener keeping a segment sees the scorer's later changes to its live list.
  std::shared_ptr<std::vector<int>> trickList = std::make_shared<std::vector<int>>();

  TrickSegment() = default;
  TrickSegment(int spins_, int flips_, std::vector<int> tricks)
      : spins(spins_), flips(flips_), trickList(std::make_shared<std::vector<int>>(std::move(tricks))) {}

  const std::vector<int>& tricks() const {
    static const std::vector<int> kEmpty;
    return trickList ? *trickList : kEmpty;
  }

  // Equal when both counts are equal and both lists hold the same ids in the same order.
  friend bool operator==(const TrickSegment& a, const TrickSegment& b) {
    return a.spins == b.spins && a.flips == b.flips && a.tricks() == b.tricks();
  }
};
