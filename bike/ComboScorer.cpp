#include "bike/ComboScorer.h"

#include <algorithm>

void ComboScorer::AddContact() { contactCount += 1; }

int ComboScorer::GetComboPoints() const { return contactCount; }

void ComboScorer::ResetScore() {
  std::fill(trickCounts.begin(), trickCounts.end(), 0);
  std::fill(trickTimes.begin(), trickTimes.end(), 0.0f);
  contactCount = 0;
}

void ComboScorer::Reflect(engine::TypeBuilder<ComboScorer>& type) {
  type.Method("AddContact", &ComboScorer::AddContact).Method("ResetScore", &ComboScorer::ResetScore);
}
