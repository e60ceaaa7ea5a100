#pragma once
#include "engine/MonoBehaviour.h"

// The level's challenge tracker on the level manager object.
class ChallengeManager : public engine::MonoBehaviour {
public:
  int flocksScared = 0;

  void OnFlockScared();
};
