#include "ui/MenuNavigator.h"

#include "core/GameManager.h"

void MenuNavigator::Select(int world, int level, bool enter) {
  auto game = GameManager::Instance();
  if (enter && game->CurrentWorld == world && game->CurrentLevel == level) {
    ++enterRequests;
    return;
  }
  game->CurrentWorld = world;
  game->CurrentLevel = level;
}
