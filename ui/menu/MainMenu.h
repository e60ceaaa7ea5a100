#pragma once
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class BlurSlidePanel;

// The main menu, as far as the settings switches and the unlock-all button call it: its reload.
class MainMenu : public engine::MonoBehaviour {
public:
  engine::Ref<BlurSlidePanel> blurBackdrop;

  void ReloadMenu();
  engine::Coroutine ReloadRoutine();

  static void Reflect(engine::TypeBuilder<MainMenu>& type);
};
