/*
 * Plays a light or a stronger impact on request, provided vibration is on and the haptics service
 * is available.
 */
#include "world/effects/HapticFeedback.h"

#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/Haptics.h"
#include "engine/Services.h"

namespace {
// The kit's C entry: one prepared impact generator per style, fired on request.
void TapticImpact(int style) {
  if (engine::services::IsAvailable()) engine::services::Haptics::Impact(style);
}
}  // namespace

void HapticFeedback::Start() {
  // Start writes both styles, replacing values set earlier.
  TapStyle = 0;
  CrashStyle = 1;
  // With nothing stored, vibration counts as on. Later calls use this copy and don't read the
  // setting again.
  IsVibrationOn = PrefsBool::GetLocalBoolOrDefault(texts::devicekeys::kVibration, true);
}

void HapticFeedback::CrashImpact() {
  if (IsVibrationOn) TapticImpact(CrashStyle);
}

void HapticFeedback::Tap() {
  if (IsVibrationOn) TapticImpact(TapStyle);
}

void HapticFeedback::Reflect(engine::TypeBuilder<HapticFeedback>& type) {
  type.Method("CrashImpact", &HapticFeedback::CrashImpact).Method("Tap", &HapticFeedback::Tap);
}
