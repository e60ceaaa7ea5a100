#pragma once
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class Animator;
class TMP_Text;
class Transform;
namespace ui {
class CanvasGroup;
class Image;
}  // namespace ui
}  // namespace engine
class BikeState;
class ChallengeManager;
class UISlideIn;

// The results screen of a run that ended in a crash: level name over the world's backdrop, the
// score counted up, game state 5 to 6, its panels in, then the run saved and evaluated. Its
// operations are called by its intro animation's events and by buttons.
class LevelEndScreen : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::TMP_Text> levelNameText;
  engine::Ref<BikeState> bikeState;
  engine::Ref<engine::Transform> bar1, bar2, bar3, bar4;
  engine::Ref<ChallengeManager> challengeManager;
  engine::Ref<engine::ui::Image> backdrop;
  engine::Ref<UISlideIn> titleSlide;
  engine::Ref<engine::ui::CanvasGroup> panelGroup;
  engine::Ref<UISlideIn> rowSlide1, rowSlide2, rowSlide3, rowSlide4;
  engine::Ref<engine::ui::CanvasGroup> secondPanelGroup;
  engine::Ref<UISlideIn> extraSlide1, extraSlide2;
  engine::Ref<engine::Component> extraGroupHolder;
  engine::Ref<UISlideIn> scoreSlide;
  engine::Ref<engine::TMP_Text> scoreText;
  engine::Ref<engine::GameObject> scoreModeObject;
  engine::Ref<engine::GameObject> fullModeObject;

  void Start() override;
  void ApplyWorldBackdrop();
  void PlayIntro();
  void ShowScoreCount();
  engine::Coroutine ShowRoutine();
  void Show();
  void ShowAll();
  void ShowHeader();
  void ShowOverlay();
  void ShowRows();
  void ResetSlides();
  void HidePanels();
  void HideAndReload();
  void HideAndReloadKeepTitle();
  void FadeOutBackdrop();
  void HideCanvas();
  void CycleRows();
  void RefreshRows();
  void ReloadChallenges();
  void EvaluateRun();
  void GrowBar(int k);
  void SetBar(int k, bool on);

  static void Reflect(engine::TypeBuilder<LevelEndScreen>& type);

private:
  void CanvasOn();
  void RowsIn();
  void RowsOut();
  void ExtrasIn();
  void Hide(bool withTitle);
  engine::Transform* Bar(int k) const;
  engine::ui::CanvasGroup& ExtraGroup() const;
};
