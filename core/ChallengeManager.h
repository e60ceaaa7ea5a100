#pragma once
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// The level's challenge tracking, as far as the crash results screen calls it.
class ChallengeManager : public engine::MonoBehaviour {
public:
  int reloads = 0;
  int saves = 0;
  int evaluations = 0;

  void ReloadChallenges() { ++reloads; }
  void SaveCompletions() { ++saves; }
  void EvaluateRun() { ++evaluations; }

  static void Reflect(engine::TypeBuilder<ChallengeManager>& type) {
    type.Method("ReloadChallenges", &ChallengeManager::ReloadChallenges)
        .Method("SaveCompletions", &ChallengeManager::SaveCompletions)
        .Method("EvaluateRun", &ChallengeManager::EvaluateRun);
  }
};
