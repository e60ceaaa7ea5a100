#pragma once
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// The main menu's snap list, as far as the widgets that follow its selection read it.
class ScrollSnap : public engine::MonoBehaviour {
public:
  int CurrentIndex = 0;  // counted from 0

  static void Reflect(engine::TypeBuilder<ScrollSnap>& type) { type.Field("CurrentIndex", &ScrollSnap::CurrentIndex); }
};
