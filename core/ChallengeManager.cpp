#include "core/ChallengeManager.h"

void ChallengeManager::OnFlockScared() { flocksScared += 1; }
