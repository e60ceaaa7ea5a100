#include "ui/menu/MainMenu.h"

#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/SceneManager.h"
#include "engine/tween/Tween.h"
#include "ui/MotionWidgets.h"

void MainMenu::Reflect(engine::TypeBuilder<MainMenu>& type) {
  type.Field("blurBackdrop", &MainMenu::blurBackdrop)
      .Method("ReloadMenu", &MainMenu::ReloadMenu)
      .CoroutineMethod("ReloadRoutine", &MainMenu::ReloadRoutine);
}

void MainMenu::ReloadMenu() {
  auto game = GameManager::Instance();
  game->MenuReturnX = 0.0f;
  game->MenuReturnY = 0.0f;
  game->MenuReturnView = 0;
  game->ReturnToLevelMenu = false;
  blurBackdrop->SlideIn();
  StartCoroutine("ReloadRoutine");
}

engine::Coroutine MainMenu::ReloadRoutine() {
  co_yield engine::WaitForSecondsRealtime{0.5f};
  engine::tween::DOTween::KillAll();
  engine::SceneManager::LoadScene(texts::scenes::kMainMenu);
}
