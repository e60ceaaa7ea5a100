/*
 * Fills two views of a level's progress from GameManager: a card and a panel with four challenge
 * slots. Show first empties the view and then animates it towards the current values, so one
 * object can serve different levels in turn. The card counts its percent up in a coroutine that
 * overlaps the fill and badge tweens. The panel keeps the world and level from Show, because its
 * percent methods take no arguments.
 */
#include "ui/LevelCard.h"

#include <algorithm>

#include "core/ChallengeDatabase.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/CloudPrefs.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/TMP_Text.h"
#include "engine/Time.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

using namespace engine::tween;
namespace menu = texts::menu;

namespace {

template <class T>
engine::Ref<T> ChildComponent(const engine::Ref<engine::Transform>& t) {
  return t ? t->GetComponent<T>() : engine::Ref<T>();
}

// The key ends the picture's resource name, begins the stored tier's key and looks up the
// challenges, so a change of its format would break all three.
std::string LevelKey(int world, int level) {
  return std::to_string(world) + texts::level::kSeparator + std::to_string(level);
}

}  // namespace

// The two texts and cardBadgeRect are left out because Start looks them up. PercentCountRoutine
// must keep this exact name, since Show starts it by string.
void LevelCard::Reflect(engine::TypeBuilder<LevelCard>& type) {
  type.Field("cardFill", &LevelCard::cardFill)
      .Field("cardMedal", &LevelCard::cardMedal)
      .Field("cardPicture", &LevelCard::cardPicture)
      .Field("cardBadge", &LevelCard::cardBadge)
      .Field("remainingBack", &LevelCard::remainingBack)
      .Field("remainingText", &LevelCard::remainingText)
      .Field("remainingColor", &LevelCard::remainingColor)
      .Field("doneColor", &LevelCard::doneColor)
      .Method("Show", &LevelCard::Show)
      .CoroutineMethod("PercentCountRoutine", &LevelCard::PercentCountRoutine);
}

// Finds the references that Show depends on and hides the badge. Show may call it early, so it has
// to bear running more than once.
void LevelCard::Start() {
  cardNameText = ChildComponent<engine::TMP_Text>(transform().Find(menu::kChildName));
  cardPercentText = ChildComponent<engine::TMP_Text>(transform().Find(menu::kChildPercent));
  DOFade(*cardBadge, 0.0f, 0.0f);
  cardBadgeRect = cardBadge->GetComponent<engine::ui::RectTransform>();
  DOScale(*cardBadgeRect, 0.0f, 0.0f);
}

void LevelCard::Show(int world, int level) {
  // The menu can fill its cards before their own start has run.
  if (!cardNameText) Start();
  DOFade(*cardBadge, 0.0f, 0.0f);
  DOScale(*cardBadgeRect, 0.0f, 0.0f);
  cardPercentText->set_text(std::string(menu::kCardStartPercent));
  cardFill->set_fillAmount(0.0f);
  auto game = GameManager::Instance();
  cardNameText->set_text(game->GetLevelName(world, level));
  const int p = game->GetLevelPercent(world, level);
  // Turns percent into a fraction, 75 into 0.75. The fill runs from 0.75 to 1.25 seconds after
  // Show, while the number starts counting at 0.9.
  DOFillAmount(*cardFill, static_cast<float>(p) / 100.0f, 0.5f).SetDelay(0.75f);
  cardMedal->set_sprite(engine::Resources::Load<engine::Sprite>(game->GetMedalSpriteName(world, level)));
  cardPicture->set_sprite(engine::Resources::Load<engine::Sprite>(std::string(texts::uiresources::kLevelPicturePrefix) +
                                                                  LevelKey(world, level)));
  const int r = game->GetLevelRemaining(world, level);
  remainingText->set_text(std::to_string(r));
  remainingBack->set_color(r > 0 ? remainingColor : doneColor);
  if (p < 100) {
    DOFade(*cardBadge, 0.0f, 0.0f);
    DOScale(*cardBadgeRect, 0.0f, 0.0f);
  } else {
    // The fade is over early, but the badge keeps zero scale until 1.2 seconds have passed, so it
    // pops up while the number is still counting.
    DOFade(*cardBadge, 1.0f, 0.2f);
    DOScale(*cardBadgeRect, 0.5048701f, 0.3f).SetEase(game->UiEaseCurve).SetDelay(1.2f);
  }
  StartCoroutine("PercentCountRoutine", p);
}

// Counts by elapsed time, not by a fixed step, so the count takes about a second at any frame
// rate. For 50 percent, the frame at 0.5 seconds shows 25.
engine::Coroutine LevelCard::PercentCountRoutine(int percent) {
  co_yield engine::WaitForSeconds{0.9f};
  const float target = static_cast<float>(percent);
  float elapsed = 0.0f;
  while (elapsed < 1.0f) {
    const float shown = engine::Mathf::Round(engine::Mathf::Lerp(0.0f, target, elapsed / 1.0f));
    cardPercentText->set_text(std::to_string(static_cast<int>(shown)) + std::string(menu::kPercentSign));
    co_yield nullptr;
    elapsed += engine::Time::deltaTime();
  }
  // The loop ends before it shows the value for the full second, so without this line the number
  // could stop short of the real percent.
  cardPercentText->set_text(std::to_string(percent) + std::string(menu::kPercentSign));
}

// ---------------------------------------------------------------------------------------------

void LevelPopup::Reflect(engine::TypeBuilder<LevelPopup>& type) {
  type.Field("popupNameText", &LevelPopup::popupNameText)
      .Field("popupChallengeText1", &LevelPopup::popupChallengeText1)
      .Field("popupChallengeText2", &LevelPopup::popupChallengeText2)
      .Field("popupChallengeText3", &LevelPopup::popupChallengeText3)
      .Field("popupChallengeText4", &LevelPopup::popupChallengeText4)
      .Field("popupRemainingText", &LevelPopup::popupRemainingText)
      .Field("percentSlider", &LevelPopup::percentSlider)
      .Field("popupTick1", &LevelPopup::popupTick1)
      .Field("popupTick2", &LevelPopup::popupTick2)
      .Field("popupTick3", &LevelPopup::popupTick3)
      .Field("popupTick4", &LevelPopup::popupTick4)
      .Method("Show", &LevelPopup::Show)
      .Method("SetPercentNow", &LevelPopup::SetPercentNow)
      .Method("PopTick", &LevelPopup::PopTick)
      .Method("SetTick", &LevelPopup::SetTick);
}

// Slots are numbered from 1. Other numbers give an empty reference, so callers check the range
// before they dereference the result.
engine::Ref<engine::Transform> LevelPopup::Tick(int k) const {
  switch (k) {
    case 1: return popupTick1;
    case 2: return popupTick2;
    case 3: return popupTick3;
    case 4: return popupTick4;
    default: return {};
  }
}

void LevelPopup::Start() {
  for (int k = 1; k <= 4; ++k) Tick(k)->set_localScale(engine::Vector3::zero());
}

void LevelPopup::Show(int world, int level) {
  popupWorld = world;
  popupLevel = level;
  auto game = GameManager::Instance();
  popupNameText->set_text(game->GetLevelName(world, level));
  for (int k = 1; k <= 4; ++k) Tick(k)->set_localScale(engine::Vector3::zero());
  const std::string key = LevelKey(world, level);
  // Four slots a tier exist only for tiers 1 and 2 of the nine challenges; the stored tier is outside input.
  int tier = std::clamp(engine::services::CloudPrefs::GetInt(key + std::string(texts::cloudkeys::kTierSuffix)), 1, 2);
  // A stored tier 2 that is still locked falls back to 1. If tier 1 is reported locked too, the
  // next line lifts 0 back to 1, so slot numbers never start below 1.
  if (!game->IsTierUnlocked(tier)) tier -= 1;
  tier = std::max(tier, 1);
  // v is the last slot of the tier: tier 1 gives 4 and slots 1 to 4, tier 2 gives 8 and slots 5 to
  // 8. The labels count k from 0 and the ticks from 1, hence the offsets 3 and 4.
  const int v = 4 * tier;
  engine::TMP_Text* labels[] = {popupChallengeText1.get(), popupChallengeText2.get(), popupChallengeText3.get(),
                                popupChallengeText4.get()};
  for (int k = 0; k < 4; ++k) labels[k]->set_text(ChallengeDatabase::GetChallenge(key, v - 3 + k).description);
  for (int k = 1; k <= 4; ++k) {
    // Stops a tween left from before, such as a delayed one from PopTick, which could otherwise
    // grow the tick of an uncompleted challenge.
    DOKill(*Tick(k));
    if (PrefsBool::GetBool(GameManager::CompletionKey(world, level, v - 4 + k))) DOScale(*Tick(k), 0.9f, 0.2f);
  }
  AnimatePercent();
}

void LevelPopup::AnimatePercent() {
  percentSlider->set_value(0.0f);
  // If Show runs again before the last tween has ended, two tweens would write the slider at once.
  popupTween.Kill();
  const float p = static_cast<float>(GameManager::Instance()->GetLevelPercent(popupWorld, popupLevel));
  popupTween = DOValue(*percentSlider, p / 100.0f, 1.0f).SetDelay(0.25f);
  popupRemainingText->set_text(std::to_string(GameManager::Instance()->GetLevelNotCompletedCount(popupWorld, popupLevel)) +
                               std::string(menu::kPopupRemainingSuffix));
}

// Sets slider and count without animation, for the level last given to Show, or for world 1, level
// 1 before that.
void LevelPopup::SetPercentNow() {
  const float p = static_cast<float>(GameManager::Instance()->GetLevelPercent(popupWorld, popupLevel));
  percentSlider->set_value(p / 100.0f);
  popupRemainingText->set_text(std::to_string(GameManager::Instance()->GetLevelNotCompletedCount(popupWorld, popupLevel)) +
                               std::string(menu::kPopupRemainingSuffix));
}

void LevelPopup::PopTick(int k) {
  if (k < 1 || k > 4) return;
  DOScale(*Tick(k), 0.9f, 0.5f).SetDelay(0.5f).SetEase(Ease::InOutBack);
}

void LevelPopup::SetTick(int k, bool on) {
  if (k < 1 || k > 4) return;
  DOScale(*Tick(k), on ? 0.66f : 0.0f, 0.0f).SetEase(Ease::InOutBack);
}
