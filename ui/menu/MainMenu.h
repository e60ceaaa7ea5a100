#pragma once
#include <string>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class Behaviour;
class TMP_Text;
namespace ui {
class Graphic;
class RectTransform;
}  // namespace ui
}  // namespace engine
class AmbienceAudio;
class AudioSnapshots;
class BlurSlidePanel;
class ExclusiveEnabler;
class LevelCard;
class LevelInfoPanel;
class MenuCameraRig;
class PanelTween;

// The main menu: six views on a sliding strip (home, two further views, the world view with its strip
// of world pages, the level list of one world, the info view of one level), the completion texts, the
// level start, the menu reload, the progress wipe, the menu music and the cloud-store events.
class MainMenu : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::RectTransform> MenuStrip;
  engine::Ref<engine::ui::RectTransform> Logo;
  engine::Ref<engine::ui::RectTransform> IntroSlidePanel;
  engine::Ref<engine::Transform> IntroHideObject;
  engine::Ref<PanelTween> IntroTweenA, IntroTweenB, IntroTweenC, IntroTweenD;
  engine::Ref<PanelTween> LevelInfoTweenA, LevelInfoTweenB, LevelInfoTweenC, LevelInfoTweenD;
  engine::Ref<engine::ui::RectTransform> ViewTwoPanel;
  engine::Ref<engine::ui::RectTransform> ViewThreePanel;
  engine::Ref<engine::ui::RectTransform> HomePanel;
  engine::Ref<engine::ui::RectTransform> WorldViewPanel;
  engine::Ref<engine::ui::RectTransform> WorldViewSlider;
  engine::Ref<engine::ui::RectTransform> LevelListPanel;
  engine::Ref<engine::ui::RectTransform> WorldStrip;
  engine::Ref<engine::ui::RectTransform> LevelInfoViewPanel;
  std::vector<engine::Ref<LevelCard>> LevelCards;
  engine::Ref<LevelInfoPanel> LevelInfo;
  engine::Ref<ExclusiveEnabler> Views;
  engine::Ref<engine::TMP_Text> WorldNameText;
  engine::Ref<engine::TMP_Text> WorldPercentText;
  engine::Ref<engine::TMP_Text> WorldRemainingText;
  engine::Ref<engine::TMP_Text> CompletionText;
  int SelectedWorld = 0;
  int SelectedLevel = 0;
  engine::Ref<engine::Behaviour> SidePanel;
  std::vector<engine::Ref<PanelTween>> SidePanelTweens;  // first to fourth
  engine::Ref<MenuCameraRig> CameraRig;
  engine::Ref<BlurSlidePanel> Backdrop;
  engine::Ref<engine::ui::RectTransform> Overlay;
  std::vector<engine::Ref<PanelTween>> OverlayTweens;  // first to third
  engine::Ref<engine::GameObject> ProgressOnlyObject;
  engine::Ref<engine::Behaviour> OverlayBehaviour;
  engine::Ref<AudioSnapshots> Snapshots;
  engine::Ref<AmbienceAudio> Ambience;
  engine::Ref<engine::Behaviour> HomeOnlyBehaviour;
  engine::Ref<engine::ui::Graphic> WorldRemainingGraphic;
  engine::Ref<engine::TMP_Text> CloudStatusText;
  bool IsLoading = false;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  void ApplySoundSettings();
  void ReloadMenu();

  void PlayIntro();
  void FinishIntro();
  void ShowHome();
  void ShowHomeFromWorldView();
  void ShowViewTwo();
  void ShowViewThree();
  void ShowWorldView();
  void ShowWorldViewFirstWorld();
  void SelectWorld(int world);
  void OpenLevelInfo(int level);
  void BackToLevelList();
  void StartLevel();
  void LoadSceneA();
  void OpenSidePanel();
  void CloseSidePanel();
  void ShowOverlay();
  void HideOverlay();
  void EnableOverlay();
  void DisableOverlay();
  void ResetProgress();

  void EnableHomeView();
  void EnableViewTwo();
  void EnableViewThree();
  void EnableWorldView();
  void EnableLevelListView();
  void EnableLevelInfoView();
  void RestoreSelection();  // the delayed call after a return: re-reads the shown world's labels

  void RefreshLevelCards(int world);
  void RefreshWorldLabels(int world);
  void WriteCompletionText();

  void OnCloudStoreChanged(std::vector<std::string> keys);
  void OnCloudAccountChanged();

  engine::Coroutine DisableSidePanelRoutine();
  engine::Coroutine LoadLevelRoutine();
  engine::Coroutine ReloadMenuRoutine();

  static void Reflect(engine::TypeBuilder<MainMenu>& type);

private:
  void SlideTo(engine::ui::RectTransform& panel, void (MainMenu::*completion)());
};
