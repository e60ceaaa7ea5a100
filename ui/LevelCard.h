#pragma once
#include "engine/Color.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/tween/Tween.h"

namespace engine {
class TMP_Text;
namespace ui {
class Graphic;
class Image;
class RectTransform;
class Slider;
}  // namespace ui
}  // namespace engine

// The card of one level in the main menu's level list: name, completion fill and count, medal and
// picture, open challenges, and the extras of a completed level.
class LevelCard : public engine::MonoBehaviour {
public:
  engine::Ref<engine::TMP_Text> cardNameText;
  engine::Ref<engine::ui::Image> cardFill;
  engine::Ref<engine::ui::Image> cardMedal;
  engine::Ref<engine::ui::Image> cardPicture;
  engine::Ref<engine::ui::Image> cardBadge;
  engine::Ref<engine::ui::RectTransform> cardBadgeRect;
  engine::Ref<engine::TMP_Text> cardPercentText;
  engine::Ref<engine::ui::Graphic> remainingBack;
  engine::Ref<engine::TMP_Text> remainingText;
  engine::Color remainingColor;
  engine::Color doneColor;

  void Start() override;
  void Show(int world, int level);
  engine::Coroutine PercentCountRoutine(int percent);

  static void Reflect(engine::TypeBuilder<LevelCard>& type);
};

// A level panel with four challenge slots per tier (tiers 1 and 2 of the nine challenges).
class LevelPopup : public engine::MonoBehaviour {
public:
  engine::Ref<engine::TMP_Text> popupNameText;
  engine::Ref<engine::TMP_Text> popupChallengeText1, popupChallengeText2, popupChallengeText3, popupChallengeText4;
  engine::Ref<engine::TMP_Text> popupRemainingText;
  engine::Ref<engine::ui::Slider> percentSlider;
  engine::Ref<engine::Transform> popupTick1, popupTick2, popupTick3, popupTick4;
  int popupWorld = 1;
  int popupLevel = 1;
  engine::tween::Tween popupTween;

  void Start() override;
  void Show(int world, int level);
  void AnimatePercent();
  void SetPercentNow();
  void PopTick(int k);
  void SetTick(int k, bool on);

  static void Reflect(engine::TypeBuilder<LevelPopup>& type);

private:
  engine::Ref<engine::Transform> Tick(int k) const;
};
