#pragma once
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// The persistent achievement counters, reached through the static instance. Here only the per-level
// spin and flip counts that the combo scorer feeds.
class AchievementManager : public engine::MonoBehaviour {
public:
  int levelSpins = 0;
  int levelFlips = 0;

  static engine::Ref<AchievementManager> Instance();
  static void set_Instance(engine::Ref<AchievementManager> instance);

  void Awake() override;
  void AddSpin();
  void AddFlip();

  static void Reflect(engine::TypeBuilder<AchievementManager>& type);
};
