#pragma once
#include <vector>

#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/tween/Tween.h"

namespace engine {
class Transform;
namespace ui {
class Canvas;
class CanvasGroup;
class Image;
}  // namespace ui
}  // namespace engine
class HudController;
class PanelTween;

// The in-level menu's eleven animated elements and which of them make up each view.
class ScreenGroup : public engine::MonoBehaviour {
public:
  engine::Ref<PanelTween> element1, element2, element3, element4, element5, element6, element7, element8, element9,
      element10, element11;

  void ResetAll();
  void ShowBase();
  void SetBase();
  void ShowLevelMenuView();
  void ShowPauseView();
  void ShowPauseViewQuick();
  void ShowMenuView();
  void ShowResultsView();
  void ShowAfterResultsView();
  void ShowNoScoreView();
  void HideAll();
  void ShowBaseAfter(float delay);
  engine::Coroutine DelayedShowRoutine(float delay);
  void ShowDefault();

  static void Reflect(engine::TypeBuilder<ScreenGroup>& type);

private:
  // Element k of the design, counted from 1.
  PanelTween& Element(int k) const;
  void In(std::initializer_list<int> elements) const;
  void Back(int element) const;
};

// The overlay over a level that lost the focus: stops game time and pops its parts in on real time.
class PauseMenu : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::Image> dimImage;
  engine::Ref<engine::ui::Image> ringFill;
  std::vector<engine::Ref<engine::Transform>> buttons;
  engine::Ref<engine::ui::Canvas> canvas;
  engine::Ref<engine::ui::CanvasGroup> canvasGroup;
  engine::Ref<PanelTween> panelTween;

  void Start() override;
  void Open();
  void Close();
  void HideCanvas();

  static void Reflect(engine::TypeBuilder<PauseMenu>& type);

private:
  void KillParts();
  bool open_ = false;
  float timeScaleBefore_ = 1.0f;  // the time scale that closing gives back
  engine::tween::Tween pendingHide_;
};

// Passes the application's loss of focus on to the HUD once, until the focus returns.
class FocusPause : public engine::MonoBehaviour {
public:
  engine::Ref<HudController> hud;
  bool focusLost = false;

  void OnApplicationFocus(bool focus) override;
  void OnApplicationPause(bool paused) override;
  void OnFocusLoss();
  void OnFocusReturn();
  void OnPauseReturn();

  static void Reflect(engine::TypeBuilder<FocusPause>& type);
};
