/*
 * Attach first makes sure the objects the HUD and the menu depend on exist, then brings in the two
 * canvases, builds the menu's controller and points the HUD's fields at widgets found by path.
 * Nearly every step looks for an existing object before making one, so a test can put its own in
 * place first, and a repeated call reuses what is there. The paths are tied to the layout of the
 * prefabs: renaming a child there means changing it here.
 */
#pragma once
// The shipped HUD canvas and level menu around a level manager's HudController, wired the way the level
// tool wires a level scene (tools/make_level.py), for fixtures that build a level in code.
#include <string>
#include <string_view>

#include "core/ChallengeDatabase.h"
#include "core/ChallengeManager.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/Asset.h"
#include "engine/GameObject.h"
#include "engine/TMP_Text.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "bike/TrickPopup.h"
#include "ui/ColorThemes.h"
#include "ui/HudController.h"
#include "ui/LevelInfoPanel.h"
#include "ui/LevelMenuController.h"
#include "ui/MotionWidgets.h"
#include "ui/ScreenGroups.h"
#include "ui/hud/HudWidgets.h"
#include "ui/hud/MessageCards.h"
#include "ui/tween/PanelTween.h"
#include "ui/tween/SimpleTweens.h"
#include "world/audio/AmbienceAudio.h"
#include "world/photo/PhotoCapture.h"

namespace hudrig {

// Reuses an object of this name, otherwise instantiates the prefab. The copy is renamed because
// the next lookup goes by that name.
inline engine::Ref<engine::GameObject> Instance(std::string_view name, const char* prefab) {
  if (auto found = engine::GameObject::Find(name)) return found;
  auto go = engine::Object::Instantiate(engine::LoadAsset<engine::GameObject>(prefab));
  go->set_name(std::string(name));
  return go;
}

// An empty path means the root itself. Any other path must exist below the root, as the child is
// used without a check; the root must not be null either.
template <class T>
engine::Ref<T> At(const engine::Ref<engine::GameObject>& root, std::string_view path) {
  if (path.empty()) return root->GetComponent<T>();
  return engine::GetComponentOf<T>(root->transform().Find(path)->gameObject());
}

// The level menu's controller on its own object, wired before its wake-up.
inline engine::Ref<LevelMenuController> Menu(const engine::Ref<engine::GameObject>& canvas) {
  // A menu the test made itself comes back as it is, with none of the fields below filled in.
  if (auto found = engine::FindComponent<LevelMenuController>(texts::objects::kLevelMenu)) return found;
  auto go = engine::GameObject::Create(std::string(texts::objects::kLevelMenu));
  // Kept inactive while the component is added and its fields are set, so that its wake-up finds
  // them filled. Activating it any earlier would wake it with empty references.
  go->SetActive(false);
  auto m = go->AddComponent<LevelMenuController>();
  m->MenuCanvas = At<engine::ui::Canvas>(canvas, "");
  m->MenuCanvasGroup = At<engine::ui::CanvasGroup>(canvas, "");
  m->Screens = At<ScreenGroup>(canvas, "");
  m->InfoPanel = At<LevelInfoPanel>(canvas, "Info");
  m->ViewsCanvas = At<engine::ui::Canvas>(canvas, "Views");
  // The same child serves twice: its canvas here and its animated card below. "Photo" likewise
  // gives both a canvas and a slide.
  m->CardCanvas = At<engine::ui::Canvas>(canvas, "Card");
  m->PhotoCanvas = At<engine::ui::Canvas>(canvas, "Photo");
  m->Backdrop = At<BlurSlidePanel>(canvas, "Blur");
  m->UnlockCard = At<MessageCardAnimated>(canvas, "Card");
  m->PhotoBadge = At<PanelTween>(canvas, "PhotoBadge");
  m->NextButtonA = At<engine::ui::Button>(canvas, "NextPanel/Next");
  m->NextButtonB = At<engine::ui::Button>(canvas, "MenuButtons/Next");
  m->NextLevelPulse = At<PulseHint>(canvas, "NextPanel/Pulse");
  m->LastLevelPulse = At<PulseHint>(canvas, "NextPanel/LastPulse");
  m->PhotoSlide = At<UISlideTween>(canvas, "Photo");
  m->MenuViewCanvas = At<engine::ui::Canvas>(canvas, "MenuView");
  m->Sounds = At<UISounds>(canvas, "Sounds");
  // The last step, after every reference is in place.
  go->SetActive(true);
  return m;
}

// Wires the HUD; call it before the HUD's first frame.
inline void Attach(HudController& hud) {
  // The HUD and the menu read the game state and the level of the game manager.
  if (!GameManager::Instance()) {
    auto go = engine::GameObject::Create("Game");
    // Inactive for the same reason as the menu: the messages and the level lists must be there
    // when the manager wakes.
    go->SetActive(false);
    auto game = go->AddComponent<GameManager>();
    game->Messages = {{std::string(texts::cloudkeys::kTier2Unlock), 3, "Tier 2 open", "", "", "", ""},
                      {std::string(texts::cloudkeys::kTier3Unlock), 6, "Tier 3 open", "", "", "", ""}};
    // One entry per level in both lists, so that any level's index is in range.
    game->LevelNames.assign(texts::level::kLevelCount, "");
    game->LevelMedals.assign(texts::level::kLevelCount, 4);
    // Wakes the manager. The sound switches follow only afterwards, so they hold whatever the
    // wake-up does to them.
    go->SetActive(true);
    // Both switches on, as the sounds behave without a game manager.
    game->EffectsSoundOn = true;
    game->AmbientSoundOn = true;
  }
  // These two have nothing to wire, so they are created active and wake at once.
  if (!ChallengeDatabase::Instance()) engine::GameObject::Create("Database")->AddComponent<ChallengeDatabase>();
  if (!UIColorTheme::Instance()) engine::GameObject::Create("Theme")->AddComponent<UIColorTheme>();
  // Two separate canvases: this one carries the level menu, the pause menu and the interface
  // sounds, the other the widgets shown while riding.
  auto canvas = Instance("LevelMenuCanvas", "prefabs/level_menu");
  auto h = Instance(texts::objects::kHudCanvas, "prefabs/hud");
  // Looked up by type and not by name, so an ambience on an object of any name is enough.
  if (!engine::Object::FindObjectOfType<AmbienceAudio>()) engine::GameObject::Create("Ambience")->AddComponent<AmbienceAudio>();
  // The game manager's level is 1-1 unless a test says otherwise, one of the tutorial's levels.
  if (!engine::GameObject::Find(texts::objects::kTutorial))
    engine::GameObject::Create(std::string(texts::objects::kTutorial))->AddComponent<TutorialController>();
  if (!engine::GameObject::Find(texts::objects::kPhotoCamera))
    engine::GameObject::Create(std::string(texts::objects::kPhotoCamera))->AddComponent<PhotoCapture>();
  // Comes after the canvas it is wired to. From here on the menu may be the test's own, hence the
  // checks before its links are filled.
  hud.LevelMenu = Menu(canvas);
  // Only an unset link is filled. A level without a challenge manager is allowed: the reference
  // may stay empty and the block below is then skipped.
  if (!hud.LevelMenu->Challenges)
    hud.LevelMenu->Challenges = engine::FindComponent<ChallengeManager>(texts::objects::kLevelManager);
  // The info panel stands for all three links: if it is already set, the challenge manager counts
  // as wired and keeps its own menu and sounds too. The links run both ways, from the menu to the
  // challenges and back.
  if (auto challenges = hud.LevelMenu->Challenges; challenges && !challenges->levelInfoPanel) {
    challenges->levelInfoPanel = hud.LevelMenu->InfoPanel;
    challenges->levelMenu = hud.LevelMenu;
    challenges->uiSounds = hud.LevelMenu->Sounds;
  }
  // Components on the HUD's root use the empty path, the rest name a child.
  hud.TrickPopup = At<TrickPopup>(h, "");
  hud.ButtonsSlide = At<UISlideIn>(h, "Buttons");
  hud.HudButton1 = At<engine::ui::Button>(h, "Buttons/Pause");
  hud.HudButton2 = At<engine::ui::Button>(h, "Buttons/Menu");
  hud.HudButton3 = At<engine::ui::Button>(h, "Buttons/Restart");
  // The pause menu and its backdrop live on the menu's canvas, not on the HUD's.
  hud.PauseMenu = At<PauseMenu>(canvas, "Pause");
  hud.PauseBackdrop = At<engine::ui::Image>(canvas, "Backdrop/Dim");
  hud.HintPanel = At<LevelHintPanel>(h, "");
  hud.LevelLabel = At<engine::TMP_Text>(h, "LevelLabel");
  hud.ScoreText = At<engine::TMP_Text>(h, "Score");
  hud.ComboText = At<engine::TMP_Text>(h, "Combo");
  hud.DistanceText = At<engine::TMP_Text>(h, "DistanceLabel/Distance");
  hud.TotalDistanceText = At<engine::TMP_Text>(h, "TotalDistance");
  // The slide sits on the label, the parent of the distance text, while the blinking sits on the
  // text itself.
  hud.DistanceSlide = At<UISlideIn>(h, "DistanceLabel");
  hud.DistanceBlink = At<BlinkingText>(h, "DistanceLabel/Distance");
  hud.TrickText = At<engine::TMP_Text>(h, "TrickText");
  hud.MessageText = At<engine::TMP_Text>(h, "Message");
  hud.ChallengeIcon = At<engine::ui::Image>(h, "ChallengeIcon");
  hud.ChallengeIconOnce = At<engine::ui::Image>(h, "ChallengeIconOnce");
  // The same sounds object that a menu built here uses, so both play through one component.
  hud.Sounds = At<UISounds>(canvas, "Sounds");
}

}  // namespace hudrig
