#pragma once
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// Impact haptics for a tap and for a crash, while the stored vibration setting (read at start) allows.
class HapticFeedback : public engine::MonoBehaviour {
public:
  int TapStyle = 0;
  int CrashStyle = 1;
  bool IsVibrationOn = true;

  void Start() override;
  void CrashImpact();
  void Tap();

  static void Reflect(engine::TypeBuilder<HapticFeedback>& type);
};
