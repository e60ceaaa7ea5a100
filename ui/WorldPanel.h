#pragma once
#include <vector>

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/tween/Tween.h"

namespace engine {
class Sprite;
class TMP_Text;
namespace ui {
class Image;
class RectTransform;
}  // namespace ui
}  // namespace engine
class ScrollSnap;

// A level tile of the world map: name and picture, the three challenges of the player's tier with
// ticks for the completed ones, and the completion percent as a counting fill.
class WorldPanel : public engine::MonoBehaviour {
public:
  bool hideDetailsAtStart = true;
  engine::Ref<engine::TMP_Text> levelNameText;
  engine::Ref<engine::TMP_Text> challengeText1, challengeText2, challengeText3;
  engine::Ref<engine::TMP_Text> percentText;
  engine::Ref<engine::ui::Image> percentFill;
  engine::Ref<engine::ui::RectTransform> tick1, tick2, tick3;
  int world = 1;
  int level = 1;
  engine::tween::Tween percentTween;
  engine::Ref<engine::ui::Image> levelImage;
  std::vector<engine::Ref<engine::Sprite>> levelSprites;
  engine::Ref<engine::GameObject> detail1, detail2, detail3;
  engine::Ref<engine::ui::Image> detailsToggleImage;

  void Start() override;
  void FindParts();
  void SetLevel(int world, int level);
  void ApplyLevelPicture();
  void AnimatePercent();
  void SetPercentNow();
  void PopTick(int k);
  void SetTick(int k, bool on);
  void ToggleDetails();
  // The tier whose challenges the tile shows: the stored tier kept to 1-3, or the one below when locked.
  static int ShownTier(int world, int level);

  static void Reflect(engine::TypeBuilder<WorldPanel>& type);

private:
  engine::Ref<engine::ui::RectTransform> Tick(int k) const;
  std::string PercentText(int percent) const;
};

// Tints its image with the main colour of the theme picked by a selection list's index.
class TierColor : public engine::MonoBehaviour {
public:
  engine::Ref<ScrollSnap> indexSource;
  engine::Ref<engine::ui::Image> image;
  int currentSlot = 0;
  engine::Color targetColor;

  void Start() override;
  void OnEnable() override { ApplyNow(); }
  void Update() override;
  void SelectColor();
  void ApplyNow();

  static void Reflect(engine::TypeBuilder<TierColor>& type);
};
