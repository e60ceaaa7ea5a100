#pragma once
#include <vector>

#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine::ui {
class CanvasGroup;
}
class FadeScalePanel;
class ScoreCounterText;
class ScrollSnap;
class UISlideIn;
class WorldPanel;

// The world map: a world chooser and a world view whose tiles show the levels of the opened world; a
// first tap selects a level, a second tap on the same level enters it.
class MenuNavigator : public engine::MonoBehaviour {
public:
  engine::Ref<UISlideIn> homeSlide;
  int viewState = 0;  // 0 world chooser, 1 world view
  int openedWorld = 0;
  engine::Ref<ScrollSnap> levelSnap;
  engine::Ref<engine::Transform> levelSnapContent;
  engine::Ref<ScrollSnap> worldSnap;
  std::vector<engine::Ref<ScoreCounterText>> levelItems;
  engine::Ref<FadeScalePanel> worldChooser;
  engine::Ref<UISlideIn> worldViewSlide;
  engine::Ref<engine::ui::CanvasGroup> worldViewGroup;
  std::vector<engine::Ref<WorldPanel>> tiles;
  int enterRequests = 0;  // level entries begun; a level whose scene is missing is not entered

  void Start() override;
  void EnterWorldView();
  void OpenWorld(int world);
  void SelectWorld(int world) { OpenWorld(world); }
  void FillTiles();
  engine::Coroutine DelayedSelectRoutine(int world, int level, bool enter, float delay);
  void Select(int world, int level, bool enter);
  void SelectLevel(int level);
  void LeaveForLevel();
  engine::Coroutine LoadRoutine(float delay);
  void LoadNow();
  void Back();
  void CloseWorld();
  void OnWorldViewHidden();
  void ResetCarousel();
  void RefreshItems();
  void RefreshLevelItems() { RefreshItems(); }
  engine::Coroutine LoadSceneBRoutine();
  void LoadSceneB();

  static void Reflect(engine::TypeBuilder<MenuNavigator>& type);
};

// The back button of the world map.
class MenuButtonHook : public engine::MonoBehaviour {
public:
  engine::Ref<MenuNavigator> navigator;

  void Start() override;
  void OnClick();

  static void Reflect(engine::TypeBuilder<MenuButtonHook>& type);
};
