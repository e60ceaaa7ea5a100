#pragma once
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// The world-map menu, as far as its level items call it: selecting a level of a world.
class MenuNavigator : public engine::MonoBehaviour {
public:
  int enterRequests = 0;  // repeated selections of the current level, each a request to enter it

  void Select(int world, int level, bool enter);

  static void Reflect(engine::TypeBuilder<MenuNavigator>& type) { (void)type; }
};
