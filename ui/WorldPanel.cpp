/*
 * Fills a level tile with its name, picture, challenges and completion, and separately tints an
 * image to follow a selection list. SetLevel is the main entry: it stores the world and level,
 * then reads the game manager, challenge database and saved flags to set the texts, ticks and
 * percent fill. The later percent calls reuse that stored pair, so SetLevel has to come first for
 * them to show the right level. Child parts are found by name, either in Start or on the first
 * SetLevel, whichever runs earlier. TierColor picks a target colour from the list index and blends
 * towards it each frame.
 */
#include "ui/WorldPanel.h"

#include <algorithm>

#include "core/ChallengeDatabase.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/CloudPrefs.h"
#include "engine/Conversions.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Sprite.h"
#include "engine/TMP_Text.h"
#include "engine/Time.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/ColorThemes.h"
#include "ui/tutorial/TutorialHoldGauge.h"
#include "ui/tween/ScrollSnap.h"

using namespace engine::tween;
namespace menu = texts::menu;

namespace {

// A missing child and a child without the component both give an empty reference, so the caller
// cannot tell the two apart.
template <class T>
engine::Ref<T> DirectChild(engine::Transform& parent, std::string_view name) {
  engine::Ref<engine::Transform> t = parent.Find(name);
  return t ? t->GetComponent<T>() : engine::Ref<T>();
}

// Used for parts nested further down, where the search by Find on the tile itself is not enough.
// The reference is wrapped in a Ref because the borrowed search helper takes one.
template <class T>
engine::Ref<T> DeepChild(engine::Transform& parent, std::string_view name) {
  engine::Ref<engine::Transform> t = TutorialHoldGauge::FindDeepChild(engine::Ref<engine::Transform>(&parent), name);
  return t ? t->GetComponent<T>() : engine::Ref<T>();
}

// World 2, level 7 gives "2", the separator, then "7". The cloud tier key and the challenge lookup
// both build on this form, so changing it would lose stored tiers and challenge texts alike.
std::string LevelKey(int world, int level) {
  return std::to_string(world) + texts::level::kSeparator + std::to_string(level);
}

}  // namespace

void WorldPanel::Reflect(engine::TypeBuilder<WorldPanel>& type) {
  type.Field("hideDetailsAtStart", &WorldPanel::hideDetailsAtStart)
      .Field("levelSprites", &WorldPanel::levelSprites)
      .Field("detail1", &WorldPanel::detail1)
      .Field("detail2", &WorldPanel::detail2)
      .Field("detail3", &WorldPanel::detail3)
      .Method("SetLevel", &WorldPanel::SetLevel)
      .Method("SetPercentNow", &WorldPanel::SetPercentNow)
      .Method("PopTick", &WorldPanel::PopTick)
      .Method("SetTick", &WorldPanel::SetTick)
      .Method("ToggleDetails", &WorldPanel::ToggleDetails);
}

void WorldPanel::Start() {
  FindParts();
  // Zero scale hides a tick while its object stays active, so a later scale tween can bring it in.
  for (int k = 1; k <= 3; ++k) Tick(k)->set_localScale(engine::Vector3::zero());
  if (hideDetailsAtStart) {
    detail1->SetActive(false);
    detail2->SetActive(false);
    detail3->SetActive(false);
  }
}

void WorldPanel::FindParts() {
  levelNameText = DirectChild<engine::TMP_Text>(transform(), menu::kChildName);
  percentText = DirectChild<engine::TMP_Text>(transform(), menu::kChildPercent);
  percentFill = DirectChild<engine::ui::Image>(transform(), menu::kChildPercentFill);
  detailsToggleImage = DirectChild<engine::ui::Image>(transform(), menu::kChildDetails);
  challengeText1 = DeepChild<engine::TMP_Text>(transform(), menu::kChildChallenges[0]);
  challengeText2 = DeepChild<engine::TMP_Text>(transform(), menu::kChildChallenges[1]);
  challengeText3 = DeepChild<engine::TMP_Text>(transform(), menu::kChildChallenges[2]);
  tick1 = DeepChild<engine::ui::RectTransform>(transform(), menu::kChildTicks[0]);
  tick2 = DeepChild<engine::ui::RectTransform>(transform(), menu::kChildTicks[1]);
  tick3 = DeepChild<engine::ui::RectTransform>(transform(), menu::kChildTicks[2]);
  levelImage = DeepChild<engine::ui::Image>(transform(), menu::kChildLevelImage);
}

// Ticks are numbered from 1. Any other number gives an empty reference, which is why PopTick and
// SetTick check the range before they dereference the result.
engine::Ref<engine::ui::RectTransform> WorldPanel::Tick(int k) const {
  switch (k) {
    case 1: return tick1;
    case 2: return tick2;
    case 3: return tick3;
    default: return {};
  }
}

int WorldPanel::ShownTier(int world, int level) {
  const int stored = engine::services::CloudPrefs::GetInt(LevelKey(world, level) + std::string(texts::cloudkeys::kTierSuffix));
  // The cloud store is outside input: only tiers 1-3 exist.
  const int tier = std::clamp(stored, 1, 3);
  // A stored 3 shows tier 3 once it is unlocked and tier 2 until then.
  return GameManager::Instance()->IsTierUnlocked(tier) ? tier : tier - 1;
}

void WorldPanel::SetLevel(int w, int l) {
  // The navigator fills the tiles in the frame it activates them, before their own start.
  if (!levelNameText) FindParts();
  world = w;
  level = l;
  auto game = GameManager::Instance();
  levelNameText->set_text(game->GetLevelName(world, level));
  ApplyLevelPicture();
  for (int k = 1; k <= 3; ++k) Tick(k)->set_localScale(engine::Vector3::zero());
  const std::string key = LevelKey(world, level);
  // The number of the tier's last challenge, at three per tier: tier 2 gives 6, so the labels
  // below take challenges 4, 5 and 6.
  const int u = 3 * ShownTier(world, level);
  engine::TMP_Text* labels[] = {challengeText1.get(), challengeText2.get(), challengeText3.get()};
  for (int k = 0; k < 3; ++k) labels[k]->set_text(ChallengeDatabase::GetChallenge(key, u - 2 + k).description);
  for (int k = 1; k <= 3; ++k) {
    // A tile can be refilled while a tick is still growing for the previous level. Without the
    // kill, that tween would go on scaling a tick that may not be earned here. For tier 2, ticks 1
    // to 3 check challenges 4 to 6.
    DOKill(*Tick(k));
    if (PrefsBool::GetBool(GameManager::CompletionKey(world, level, u - 3 + k))) DOScale(*Tick(k), 0.9f, 0.2f);
  }
  AnimatePercent();
}

void WorldPanel::ApplyLevelPicture() {
  auto db = ChallengeDatabase::Instance();
  const std::vector<int>* numbers[] = {&db->LevelPictureNumbers1, &db->LevelPictureNumbers2, &db->LevelPictureNumbers3,
                                       &db->LevelPictureNumbers4, &db->LevelPictureNumbers5};
  // The picture list follows the game's current world, not the world given to SetLevel, so the two
  // are expected to agree. Numbers count from 1 throughout: world 2, level 3 reads the third entry
  // of the second list, and a 5 there selects the fifth sprite.
  const int current = GameManager::Instance()->CurrentWorld;
  const std::vector<int>& array = *engine::at(numbers, current - 1);
  const int n = engine::at(array, level - 1);
  levelImage->set_sprite(engine::at(levelSprites, n - 1));
}

std::string WorldPanel::PercentText(int percent) const {
  return std::to_string(percent) + std::string(menu::kPercentSign);
}

void WorldPanel::AnimatePercent() {
  percentFill->set_fillAmount(0.0f);
  // The previous count must stop first, or two tweens would write the same fill. At 40 percent the
  // fill waits 0.25 seconds and then runs from 0 to 0.4 in one second, while the text shows 40 at
  // once.
  percentTween.Kill();
  const float p = static_cast<float>(GameManager::Instance()->GetLevelPercent(world, level));
  engine::ui::Image* fill = percentFill.get();
  percentTween = DOTween::To<float>([fill] { return fill->fillAmount(); }, [fill](float v) { fill->set_fillAmount(v); },
                                    p / 100.0f, 1.0f)
                     .SetDelay(0.25f)
                     .SetTarget(*percentFill);
  percentText->set_text(PercentText(static_cast<int>(p)));
}

void WorldPanel::SetPercentNow() {
  const int p = GameManager::Instance()->GetLevelPercent(world, level);
  // The cast comes before the division because whole-number division would turn 40 percent into 0.
  percentFill->set_fillAmount(static_cast<float>(p) / 100.0f);
  percentText->set_text(PercentText(p));
}

void WorldPanel::PopTick(int k) {
  if (k < 1 || k > 3) return;
  DOScale(*Tick(k), 0.9f, 0.5f).SetDelay(0.5f).SetEase(Ease::InOutBack);
}

void WorldPanel::SetTick(int k, bool on) {
  if (k < 1 || k > 3) return;
  // With zero duration this sets the end size without a visible animation, unlike PopTick, which
  // waits and then grows the tick to 0.9.
  DOScale(*Tick(k), on ? 0.66f : 0.0f, 0.0f).SetEase(Ease::InOutBack);
}

void WorldPanel::ToggleDetails() {
  engine::GameObject& toggle = *detailsToggleImage->gameObject();
  // Holds the state before the flip, so the details take the opposite of the toggle image: hiding
  // the image shows all three, and showing it hides them.
  const bool a = toggle.activeSelf();
  toggle.SetActive(!a);
  detail1->SetActive(a);
  detail2->SetActive(a);
  detail3->SetActive(a);
}

// ---------------------------------------------------------------------------------------------

void TierColor::Reflect(engine::TypeBuilder<TierColor>& type) { type.Field("indexSource", &TierColor::indexSource); }

void TierColor::Start() { image = GetComponent<engine::ui::Image>(); }

void TierColor::SelectColor() {
  const int i = indexSource->CurrentIndex;
  // An index outside 0 to 4 keeps the last target colour.
  if (i < 0 || i > 4) return;
  const int slot = i + 1;
  if (slot == currentSlot) return;
  currentSlot = slot;
  // Slots 1 to 5 map to the odd colour numbers 1, 3, 5, 7 and 9; index 2 is slot 3 and asks for
  // colour 5. As currentSlot starts at 0, the first valid index is never skipped as unchanged.
  targetColor = UIColorTheme::Instance()->GetNamedColor(2 * slot - 1);
}

void TierColor::Update() {
  SelectColor();
  // Closes a share of the remaining gap per frame: a 0.02 second frame covers a fifth of it, so
  // the change is quick at first and then eases out.
  image->set_color(engine::Color::Lerp(image->color(), targetColor, engine::Time::deltaTime() * 10.0f));
}

// The first enabling can come before the start: the image is then taken here.
void TierColor::ApplyNow() {
  if (!image) image = GetComponent<engine::ui::Image>();
  SelectColor();
  image->set_color(targetColor);
}
