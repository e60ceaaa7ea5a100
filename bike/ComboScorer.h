#pragma once
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// The combo scorer's per-run tables that the challenge checks and the run hub read.
class ComboScorer : public engine::MonoBehaviour {
public:
  static constexpr int trickSlots = 50;

  std::vector<int> trickCounts = std::vector<int>(trickSlots, 0);
  std::vector<float> trickTimes = std::vector<float>(trickSlots, 0.0f);
  int contactCount = 0;

  void AddContact();
  int GetComboPoints() const;
  virtual void ResetScore();

  static void Reflect(engine::TypeBuilder<ComboScorer>& type);
};
