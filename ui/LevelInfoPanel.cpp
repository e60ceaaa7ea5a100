/*
 * Fills the panel of one level from the game manager, the challenge database and the saved flags,
 * and runs its small animations. Fill stores the world and level that later lookups build their
 * key from, so a Show call has to come before the refreshes. One tier number, shownTier, steers
 * challenge texts, medals, marker and status line; AdvanceTo changes it and the refreshes set it
 * back to the level's current tier. The score count is a coroutine that can be cut short. A small
 * layout class restacks the labels when the lower edge of their text moves.
 */
#include "ui/LevelInfoPanel.h"

#include <algorithm>
#include <array>

#include "bike/BikeState.h"
#include "core/ChallengeDatabase.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "core/LevelKey.h"
#include "core/PrefsBool.h"
#include "engine/GameCenterKit.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Resources.h"
#include "engine/Sprite.h"
#include "engine/TMP_Text.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/ColorThemes.h"
#include "ui/MotionWidgets.h"
#include "ui/hud/HudWidgets.h"

using namespace engine::tween;
using engine::services::GameCenterKit;

namespace {

constexpr float kBadgeScale = 0.5941400f;
// Resting scale of a medal, shared by the instant and the animated setters so that both end at the
// same size.
constexpr float kMedalScale = 0.4809158f;
// Label 1's x while the labels are slid out, minus its resting x in the panel's layout.
constexpr float kSlideDistance = 1152.75f;
// Anchored x at which the labels wait while slid out. With the distance above, label 1 rests at
// 900 - 1152.75 = -252.75.
constexpr float kSlideOutX = 900.0f;

const engine::AnimationCurve& UiEase() { return GameManager::Instance()->UiEaseCurve; }

std::string Number(int n) { return std::to_string(n); }

}  // namespace

// ScoreCountRoutine is started and stopped by this same string, so a rename has to change both
// places. References that Awake finds for itself, such as bikeState, have no entry here.
void LevelInfoPanel::Reflect(engine::TypeBuilder<LevelInfoPanel>& type) {
  type.Field("levelNameText", &LevelInfoPanel::levelNameText)
      .Field("levelNameShadowText", &LevelInfoPanel::levelNameShadowText)
      .Field("scoreText", &LevelInfoPanel::scoreText)
      .Field("bestScoreText", &LevelInfoPanel::bestScoreText)
      .Field("challengeText1", &LevelInfoPanel::challengeText1)
      .Field("challengeText2", &LevelInfoPanel::challengeText2)
      .Field("challengeText3", &LevelInfoPanel::challengeText3)
      .Field("tierStatusText", &LevelInfoPanel::tierStatusText)
      .Field("tierMarker", &LevelInfoPanel::tierMarker)
      .Field("completedBlink", &LevelInfoPanel::completedBlink)
      .Field("labelStack", &LevelInfoPanel::labelStack)
      .Field("completionFill", &LevelInfoPanel::completionFill)
      .Field("completionFillBack", &LevelInfoPanel::completionFillBack)
      .Field("completeBadge", &LevelInfoPanel::completeBadge)
      .Field("tierSlot1", &LevelInfoPanel::tierSlot1)
      .Field("tierSlot2", &LevelInfoPanel::tierSlot2)
      .Field("tierSlot3", &LevelInfoPanel::tierSlot3)
      .Field("tierTab1", &LevelInfoPanel::tierTab1)
      .Field("tierTab2", &LevelInfoPanel::tierTab2)
      .Field("tierTab3", &LevelInfoPanel::tierTab3)
      .Field("tierStatusBack", &LevelInfoPanel::tierStatusBack)
      .Field("medal1", &LevelInfoPanel::medal1)
      .Field("medal2", &LevelInfoPanel::medal2)
      .Field("medal3", &LevelInfoPanel::medal3)
      .Field("onScoreCounted", &LevelInfoPanel::onScoreCounted)
      .Field("medalSprite1", &LevelInfoPanel::medalSprite1)
      .Field("medalSprite2", &LevelInfoPanel::medalSprite2)
      .Field("medalSprite3", &LevelInfoPanel::medalSprite3)
      .Field("levelPicture", &LevelInfoPanel::levelPicture)
      .Field("countingObject", &LevelInfoPanel::countingObject)
      .Field("sounds", &LevelInfoPanel::sounds)
      .Method("Show", &LevelInfoPanel::Show)
      .Method("ShowAnimated", &LevelInfoPanel::ShowAnimated)
      .Method("RefreshCompletion", &LevelInfoPanel::RefreshCompletion)
      .Method("PlayFinishSound", &LevelInfoPanel::PlayFinishSound)
      .Method("SetMedalVisible", &LevelInfoPanel::SetMedalVisible)
      .Method("PopMedal", &LevelInfoPanel::PopMedal)
      .Method("PlayClick", &LevelInfoPanel::PlayClick)
      .Method("BlinkCompletedCount", &LevelInfoPanel::BlinkCompletedCount)
      .Method("AdvanceToTier1", &LevelInfoPanel::AdvanceToTier1)
      .Method("AdvanceToTier2", &LevelInfoPanel::AdvanceToTier2)
      .Method("AdvanceToTier3", &LevelInfoPanel::AdvanceToTier3)
      .Method("Refresh", &LevelInfoPanel::Refresh)
      .Method("ShowCurrentTier", &LevelInfoPanel::ShowCurrentTier)
      .Method("UpdateTierStatus", &LevelInfoPanel::UpdateTierStatus)
      .Method("FadeTierStatus", &LevelInfoPanel::FadeTierStatus)
      .Method("SlideChallengesOut", &LevelInfoPanel::SlideChallengesOut)
      .Method("SlideChallengesIn", &LevelInfoPanel::SlideChallengesIn)
      .Method("RelayoutChallenges", &LevelInfoPanel::RelayoutChallenges)
      .Method("SetFirstEntryObjectActive", &LevelInfoPanel::SetFirstEntryObjectActive)
      .Method("SetSecondObjectActive", &LevelInfoPanel::SetSecondObjectActive)
      .Method("ShowScore", &LevelInfoPanel::ShowScore)
      .CoroutineMethod("ScoreCountRoutine", &LevelInfoPanel::ScoreCountRoutine)
      .Method("SkipScoreCount", &LevelInfoPanel::SkipScoreCount)
      .Method("ShowLeaderboard", &LevelInfoPanel::ShowLeaderboard)
      .Method("RaiseScoreCounted", &LevelInfoPanel::RaiseScoreCounted);
}

std::string LevelInfoPanel::Key() const { return LevelKey(world, level); }

// Collects the references that are not registered as fields. The two child objects and the bike
// may be absent, and their references then stay empty; the challenge labels and the badge are used
// unchecked and must be assigned.
void LevelInfoPanel::Awake() {
  if (auto child = transform().Find(texts::uiobjects::kFirstEntry)) firstEntryObject = child->gameObject();
  if (auto child = transform().Find(texts::uiobjects::kSecondEntry)) secondObject = child->gameObject();
  if (auto root = engine::GameObject::Find(texts::objects::kBikeRoot)) bikeState = root->GetComponent<BikeState>();
  challengeRect1 = challengeText1->GetComponent<engine::ui::RectTransform>();
  challengeRect2 = challengeText2->GetComponent<engine::ui::RectTransform>();
  challengeRect3 = challengeText3->GetComponent<engine::ui::RectTransform>();
  DOFade(*completeBadge, 0.0f, 0.0f);
  completeBadgeRect = completeBadge->GetComponent<engine::ui::RectTransform>();
  DOScale(*completeBadgeRect, 0.0f, 0.0f);
}

void LevelInfoPanel::Show(int w, int l) { Fill(w, l, false); }

void LevelInfoPanel::ShowAnimated(int w, int l) { Fill(w, l, true); }

// Stores world and level before anything calls Key(), which is built from them. The animated form
// differs in three ways: the bar grows from 0, the badge waits its turn, and the labels are
// written again through ShowTierChallenges.
void LevelInfoPanel::Fill(int w, int l, bool animated) {
  auto game = GameManager::Instance();
  DOFade(*completeBadge, 0.0f, 0.0f);
  DOScale(*completeBadgeRect, 0.0f, 0.0f);
  world = w;
  level = l;

  levelNameText->set_text(game->GetLevelName(world, level));
  if (levelNameShadowText) levelNameShadowText->set_text(levelNameText->text());

  const int p = game->GetLevelPercent(world, level);
  const bool shown = p > 0;
  completionFill->set_enabled(shown);
  completionFillBack->set_enabled(shown);
  if (!animated) {
    completionFill->set_fillAmount(static_cast<float>(p) / 100.0f);
    if (p >= 100) {
      DOFade(*completeBadge, 1.0f, 0.2f);
      DOScale(*completeBadgeRect, kBadgeScale, 0.3f).SetEase(UiEase());
    }
  } else {
    // The bar fills from 0.75 s to 1.25 s. At 100 percent the badge starts to grow at 1.2 s, just
    // before the bar is full.
    completionFill->set_fillAmount(0.0f);
    DOFillAmount(*completionFill, static_cast<float>(p) / 100.0f, 0.5f).SetDelay(0.75f);
    if (p >= 100) {
      DOFade(*completeBadge, 1.0f, 0.2f);
      DOScale(*completeBadgeRect, kBadgeScale, 0.3f).SetEase(UiEase()).SetDelay(1.2f);
    }
  }

  bestScoreText->set_text(std::string(texts::uitexts::kBestPrefix) + Number(game->GetBestScore(world, level)));

  const std::string key = Key();
  const auto database = ChallengeDatabase::Instance();
  const auto challenges = database->GetCurrentChallenges(key);
  challengeText1->set_text(" " + challenges[0].description);
  challengeText2->set_text(" " + challenges[1].description);
  challengeText3->set_text(" " + challenges[2].description);

  // Starts at the tier the level has reached, not at the one last viewed. The marker, medals and
  // status line below all follow this value.
  shownTier = database->GetCurrentTier(key);
  PlaceTierMarker(shownTier);
  ShowSavedMedals(shownTier);
  if (animated) ShowTierChallenges(shownTier);
  RefreshTierStatus(shownTier);
  labelStack->Arrange();
  ApplyMedalSprites();

  if (levelPicture)
    levelPicture->set_sprite(engine::Resources::Load<engine::Sprite>(std::string(texts::uiresources::kLevelPicturePrefix) + key));
}

// Unlike Fill, this tweens on from the bar's present amount, so a rise from 40 to 70 percent shows
// as growth from 0.4 to 0.7. At 100 percent the badge's growth and PlayFinishSound share the same
// 1.2 s delay.
void LevelInfoPanel::RefreshCompletion() {
  ++completionRefreshes;
  const int p = GameManager::Instance()->GetLevelPercent(world, level);
  if (p <= 0) {
    completionFill->set_enabled(false);
    completionFillBack->set_enabled(false);
  } else {
    completionFill->set_enabled(true);
    completionFillBack->set_enabled(true);
    if (p >= 100) {
      DOFade(*completeBadge, 1.0f, 0.2f);
      DOScale(*completeBadgeRect, kBadgeScale, 0.3f).SetEase(UiEase()).SetDelay(1.2f);
      DOVirtual::DelayedCall(1.2f, this, &LevelInfoPanel::PlayFinishSound, true);
    }
  }
  DOFillAmount(*completionFill, static_cast<float>(p) / 100.0f, 0.5f).SetDelay(0.75f);
}

// Plays only if the crash flag is set when the delay ends, so reaching 100 percent alone stays
// silent. The null checks cover a scene without a bike, where Awake leaves bikeState empty.
void LevelInfoPanel::PlayFinishSound() {
  if (sounds && bikeState && bikeState->IsObstacleCrashed) sounds->PlayObstacleSound();
}

void LevelInfoPanel::ShowTierChallenges(int tier) {
  auto game = GameManager::Instance();
  const bool unlocked = game->IsTierUnlocked(tier);
  const std::array<engine::TMP_Text*, 3> labels = {challengeText1.get(), challengeText2.get(), challengeText3.get()};
  if (unlocked) {
    const auto challenges = ChallengeDatabase::Instance()->GetChallengesOfTier(Key(), tier);
    for (std::size_t k = 0; k < 3; ++k) labels[k]->set_text(" " + challenges[k].description);
  } else {
    for (engine::TMP_Text* label : labels) label->set_text(std::string(texts::uitexts::kLockedTier));
  }
  // An open tier the player has not got to yet is shown dimmed.
  const bool ahead = unlocked && ChallengeDatabase::Instance()->GetCurrentTier(Key()) < tier;
  // With tier 2 open and the level still on tier 1, viewing tier 2 dims the labels to 0.5. Alpha
  // is written in both cases, so labels dimmed earlier recover.
  for (engine::TMP_Text* label : labels) label->set_alpha(ahead ? 0.5f : 1.0f);
  labelStack->Arrange();
}

namespace {

// Any tier other than 1 or 2 yields the third slot. ColorTierTabs uses the same fallback, so the
// marker and the coloured tab agree.
engine::ui::RectTransform& SlotOf(int tier, const engine::Ref<engine::ui::RectTransform>& s1,
                                  const engine::Ref<engine::ui::RectTransform>& s2,
                                  const engine::Ref<engine::ui::RectTransform>& s3) {
  return tier == 1 ? *s1 : tier == 2 ? *s2 : *s3;
}

}  // namespace

// Sets the slot's full position, while MoveTierMarker changes x alone and relies on the marker
// already standing at the right height.
void LevelInfoPanel::PlaceTierMarker(int tier) {
  tierMarker->rectTransform().set_anchoredPosition(SlotOf(tier, tierSlot1, tierSlot2, tierSlot3).anchoredPosition());
  ColorTierTabs(tier);
}

void LevelInfoPanel::MoveTierMarker(int tier, float duration) {
  const float x = SlotOf(tier, tierSlot1, tierSlot2, tierSlot3).anchoredPosition().x;
  DOAnchorPosX(tierMarker->rectTransform(), x, duration).SetUpdate(true).SetEase(UiEase());
  ColorTierTabs(tier);
}

void LevelInfoPanel::ColorTierTabs(int tier) {
  const engine::Color accent = UIColorTheme::Instance()->AccentColor;
  const int shown = tier == 1 ? 1 : tier == 2 ? 2 : 3;
  const std::array<engine::ui::Graphic*, 3> tabs = {tierTab1.get(), tierTab2.get(), tierTab3.get()};
  for (int k = 1; k <= 3; ++k)
    DOColor(*tabs[static_cast<std::size_t>(k - 1)], k == shown ? accent : engine::Color::white(), 0.2f).SetUpdate(true);
}

// Returns a borrowed pointer, or null outside 1 to 3. The setters ignore null; the loops over 1 to
// 3 dereference the result directly.
engine::ui::Image* LevelInfoPanel::Medal(int medal) const {
  switch (medal) {
    case 1: return medal1.get();
    case 2: return medal2.get();
    case 3: return medal3.get();
    default: return nullptr;
  }
}

// Completion flags are numbered 1 to 9 within a level, three per tier: tier 1 holds 1 to 3, tier 2
// starts at 3 * 2 - 3 + 1 = 4, and tier 3 ends at 9.
void LevelInfoPanel::ShowSavedMedals(int tier) {
  for (int k = 1; k <= 3; ++k)
    Medal(k)->set_enabled(PrefsBool::GetBool(GameManager::CompletionKey(world, level, 3 * tier - 3 + k)));
}

void LevelInfoPanel::SetMedalVisible(int medal, bool on) {
  engine::ui::Image* image = Medal(medal);
  if (!image) return;
  image->set_enabled(on);
  if (!on) return;
  image->transform().set_localScale({kMedalScale, kMedalScale, 0.0f});
  RefreshTierStatus(shownTier);
}

void LevelInfoPanel::SetMedalAnimated(int medal, bool on) {
  engine::ui::Image* image = Medal(medal);
  if (!image) return;
  image->set_enabled(on);
  if (!on) return;
  image->transform().set_localScale(engine::Vector3::zero());
  DOScale(image->transform(), kMedalScale, 0.5f).SetDelay(0.5f);
  RefreshTierStatus(shownTier);
}

void LevelInfoPanel::PopMedal(int medal) { SetMedalAnimated(medal, true); }

void LevelInfoPanel::RevealMedals(bool m1, bool m2, bool m3) {
  const bool earned[3] = {m1, m2, m3};
  float a = 0.0f;
  for (int k = 1; k <= 3; ++k) {
    if (!earned[k - 1]) continue;
    float d = 0.0f;
    if (k == 1) {
      d = 0.5f;
      a = 0.3f;
    } else if (k == 2) {
      d = a + 0.5f;
      a = a + 0.3f;
    } else {
      a = a + 0.5f;
      d = a;
    }
    ++medalsRevealed;
    engine::ui::Image& image = *Medal(k);
    DOKill(image, false);
    image.set_enabled(true);
    image.transform().set_localScale(engine::Vector3::zero());
    DOScale(image.transform(), kMedalScale, 0.3f).SetEase(UiEase()).SetDelay(d);
    DOVirtual::DelayedCall(d, this, &LevelInfoPanel::PlayClick, true);
    DOVirtual::DelayedCall(d, this, &LevelInfoPanel::BlinkCompletedCount, true);
  }
}

// Reads the enabled flag, not the size: a medal from RevealMedals counts as shown from that call
// on, even while it still waits at scale 0.
bool LevelInfoPanel::IsMedalShown(int medal) const {
  const engine::ui::Image* image = Medal(medal);
  return image && image->enabled();
}

void LevelInfoPanel::PlayClick() { sounds->PlayDelayedClick(); }

void LevelInfoPanel::BlinkCompletedCount() {
  completedBlink->Play(GameManager::Instance()->GetLevelCompletedCount(world, level));
}

// The first matching case wins: challenges missing for tier 2, then for tier 3, then a hint to
// finish an earlier tier. The hints therefore need both tiers open. If no case applies, the text
// is empty and its background is switched off.
void LevelInfoPanel::RefreshTierStatus(int shown) {
  auto game = GameManager::Instance();
  DOKill(*tierStatusText, false);
  DOKill(*tierStatusBack, false);
  const int saved = ChallengeDatabase::Instance()->GetCurrentTier(Key());

  // Sums the completed counts of all worlds, not just this one. If a tier asks for 30 and 29 are
  // done, n is 1 and takes the singular ending; 0 takes the plural.
  auto needed = [&game](int tier, std::string_view singular, std::string_view plural) {
    int total = 0;
    for (int w = 1; w <= texts::level::kWorldCount; ++w) total += game->GetWorldCompletedCount(w);
    // Shown as computed: 0 or below while the unlock card that opens the tier is still to come.
    const int n = game->GetTierRequirement(tier) - total;
    return std::string(texts::uitexts::kStatusPrefix) + Number(n) + std::string(n == 1 ? singular : plural);
  };

  std::string text;
  if (!game->IsTierUnlocked(2)) {
    text = needed(2, texts::uitexts::kTier2Singular, texts::uitexts::kTier2Plural);
  } else if (!game->IsTierUnlocked(3)) {
    text = needed(3, texts::uitexts::kTier3Singular, texts::uitexts::kTier3Plural);
  } else if (shown >= 2 && saved == 1) {
    // Viewing tier 2 or 3 while the level stands at tier 1 gives this hint. Viewing the reached
    // tier or a lower one leaves the line empty.
    text = texts::uitexts::kFinishTier1;
  } else if (shown >= 3 && saved == 2) {
    text = texts::uitexts::kFinishTier2;
  }
  tierStatusText->set_text(text);
  tierStatusBack->set_enabled(!text.empty());
}

// Changes only the tier being viewed, not the saved progress. The early return keeps a repeated
// call from restarting the marker's slide.
void LevelInfoPanel::AdvanceTo(int tier) {
  if (shownTier == tier) return;
  shownTier = tier;
  MoveTierMarker(tier, 0.2f);
  ShowTierChallenges(tier);
  ShowSavedMedals(tier);
  RefreshTierStatus(tier);
}

void LevelInfoPanel::AdvanceToTier1() { AdvanceTo(1); }
void LevelInfoPanel::AdvanceToTier2() { AdvanceTo(2); }
void LevelInfoPanel::AdvanceToTier3() { AdvanceTo(3); }

// Drops whichever tier was being viewed and returns to the level's current one, with the marker
// placed at once. Name, bar and best score stay as they are.
void LevelInfoPanel::Refresh() {
  shownTier = ChallengeDatabase::Instance()->GetCurrentTier(Key());
  PlaceTierMarker(shownTier);
  ShowSavedMedals(shownTier);
  RefreshTierStatus(shownTier);
  ShowTierChallenges(shownTier);
}

void LevelInfoPanel::ShowCurrentTier() {
  shownTier = ChallengeDatabase::Instance()->GetCurrentTier(Key());
  ShowTierChallenges(shownTier);
  ShowSavedMedals(shownTier);
  MoveTierMarker(shownTier, 0.0f);
}

void LevelInfoPanel::UpdateTierStatus() { RefreshTierStatus(shownTier); }

void LevelInfoPanel::FadeTierStatus(float alpha) {
  DOFade(*tierStatusText, alpha, 0.2f).SetUpdate(true);
  DOFade(*tierStatusBack, alpha, 0.2f).SetUpdate(true);
}

// The resting positions are saved before the tweens move the labels, so call this only while the
// labels are at rest. They leave from top to bottom, 0.1 s apart.
void LevelInfoPanel::SlideChallengesOut() {
  slideBack1 = challengeRect1->anchoredPosition();
  slideBack2 = challengeRect2->anchoredPosition();
  slideBack3 = challengeRect3->anchoredPosition();
  DOAnchorPosX(*challengeRect1, kSlideOutX, 0.2f).SetEase(UiEase());
  DOAnchorPosX(*challengeRect2, kSlideOutX, 0.2f).SetEase(UiEase()).SetDelay(0.1f);
  DOAnchorPosX(*challengeRect3, kSlideOutX, 0.2f).SetEase(UiEase()).SetDelay(0.2f);
  sounds->PlaySlideSound();
}

// The stack was laid out while label 1 stood slid out; its positions are moved back by that offset.
void LevelInfoPanel::SlideChallengesIn() {
  // Needs a layout made with label 1 at x 900. If label 1 is short, label 2 is laid out at 900 -
  // 14 = 886 and returns to 886 - 1152.75 = -266.75, again 14 left of label 1.
  slideBack2 = labelStack->laidOut2 - engine::Vector2{kSlideDistance, 0.0f};
  slideBack3 = labelStack->laidOut3 - engine::Vector2{kSlideDistance, 0.0f};
  // Label 3 leads and label 1 comes last, the reverse of the way out. Label 1 goes back to the x
  // saved by SlideChallengesOut, because the stack does not move it.
  DOAnchorPosX(*challengeRect1, slideBack1.x, 0.2f).SetEase(UiEase()).SetDelay(0.2f);
  DOAnchorPosX(*challengeRect2, slideBack2.x, 0.2f).SetEase(UiEase()).SetDelay(0.1f);
  DOAnchorPosX(*challengeRect3, slideBack3.x, 0.2f).SetEase(UiEase());
  sounds->PlaySlideSound();
}

void LevelInfoPanel::RelayoutChallenges() { labelStack->ArrangeNextFrame(); }

// The first image decides for all three: if it is unset nothing is loaded, otherwise the other two
// must be set as well and reuse its sprite.
void LevelInfoPanel::ApplyMedalSprites() {
  if (!medalSprite1) return;
  medalSprite1->set_sprite(
      engine::Resources::Load<engine::Sprite>(GameManager::Instance()->GetMedalSpriteName(world, level)));
  medalSprite2->set_sprite(medalSprite1->sprite());
  medalSprite3->set_sprite(medalSprite1->sprite());
}

void LevelInfoPanel::SetFirstEntryObjectActive(bool active) {
  if (firstEntryObject) firstEntryObject->SetActive(active);
}

void LevelInfoPanel::SetSecondObjectActive(bool active) {
  if (secondObject) secondObject->SetActive(active);
}

// ---------------------------------------------------------------------------------------------

void LevelInfoPanel::ShowScore(int score) {
  scoreText->set_text("0");
  // By name, so that the skip can stop it.
  StartCoroutine("ScoreCountRoutine", score);
}

engine::Coroutine LevelInfoPanel::ScoreCountRoutine(int score) {
  auto game = GameManager::Instance();
  countingObject->SetActive(true);
  // The best is stored before the visible count: leaving the results during the count loses nothing.
  const int best = game->GetCurrentBestScore();
  // The local best keeps the old record for the whole routine. With 500 stored and a score of 800,
  // the best label stands still until the count passes 500, about 0.63 s in, and then climbs with
  // it.
  if (score > best) {
    game->SetCurrentBestScore(score);
    if (GameCenterKit::IsPlayerAuthenticated()) GameCenterKit::ReportScore(score, game->GetLevelKey());
  }
  co_yield engine::WaitForSecondsRealtime{0.5f};
  sounds->StartLoop();
  float elapsed = 0.0f;
  const std::string prefix(texts::uitexts::kResultsBestPrefix);
  while (elapsed < 1.0f) {
    const int v = static_cast<int>(engine::Mathf::Lerp(0.0f, static_cast<float>(score), elapsed));
    if (v > best) bestScoreText->set_text(prefix + Number(v));
    scoreText->set_text(Number(v));
    co_yield nullptr;
    elapsed += engine::Time::deltaTime();
  }
  sounds->StopLoop();
  countingObject->SetActive(false);
  // The loop can end short of the score: a last frame at 0.98 s of a count to 800 shows 784. The
  // exact figures are written here.
  bestScoreText->set_text(prefix + Number(std::max(score, best)));
  scoreText->set_text(Number(score));
  co_yield engine::WaitForSecondsRealtime{1.0f};
  onScoreCounted.Invoke();
}

// Stopping the routine also drops its ending, so this method does that work itself: it silences
// the loop, writes the final figures, hides the counting object and raises onScoreCounted after
// 0.5 s. It needs the bike that Awake looked up.
void LevelInfoPanel::SkipScoreCount() {
  StopCoroutine("ScoreCountRoutine");
  DOVirtual::DelayedCall(0.5f, this, &LevelInfoPanel::RaiseScoreCounted, true);
  sounds->StopLoop();
  const int score = bikeState->Score;
  scoreText->set_text(Number(score));
  // The routine may already have stored this run as the best; taking the larger value is right
  // either way.
  const int best = GameManager::Instance()->GetCurrentBestScore();
  bestScoreText->set_text(std::string(texts::uitexts::kResultsBestPrefix) + Number(best < score ? score : best));
  countingObject->SetActive(false);
}

void LevelInfoPanel::ShowLeaderboard() {
  if (GameCenterKit::IsPlayerAuthenticated()) GameCenterKit::ShowLeaderboard(2, LevelKey(world, level));
}

void LevelInfoPanel::RaiseScoreCounted() { onScoreCounted.Invoke(); }

// ---------------------------------------------------------------------------------------------

void UILabelStack::Reflect(engine::TypeBuilder<UILabelStack>& type) {
  type.Field("label1", &UILabelStack::label1)
      .Field("label2", &UILabelStack::label2)
      .Field("label3", &UILabelStack::label3)
      .Field("belowText", &UILabelStack::belowText)
      .Field("lineSpacing", &UILabelStack::lineSpacing)
      .Method("Arrange", &UILabelStack::Arrange)
      .Method("ArrangeNextFrame", &UILabelStack::ArrangeNextFrame)
      .CoroutineMethod("ArrangeRoutine", &UILabelStack::ArrangeRoutine);
}

// Compares the lower edges with those last seen and restacks only on a change, so text set
// elsewhere is picked up without a call to Arrange.
void UILabelStack::Update() {
  const float b1 = label1->bounds().min().y, b2 = label2->bounds().min().y, b3 = label3->bounds().min().y;
  if (b1 == lastBottom1 && b2 == lastBottom2 && b3 == lastBottom3) return;
  lastBottom1 = b1;
  lastBottom2 = b2;
  lastBottom3 = b3;
  Arrange();
}

// Label 1 is the anchor and stays where it is. The meshes are rebuilt first, because the bounds
// would otherwise still describe the previous text.
void UILabelStack::Arrange() {
  label1->ForceMeshUpdate();
  label2->ForceMeshUpdate();
  label3->ForceMeshUpdate();
  const float spacing = static_cast<float>(lineSpacing);
  // The next element's place under an upper label, by the lines that label takes.
  auto below = [spacing](const engine::TMP_Text& upper, bool textBelow) {
    const engine::Vector2 at = upper.GetComponent<engine::ui::RectTransform>()->anchoredPosition();
    const float b = upper.bounds().min().y;
    float dy, dx;
    // A lower edge means more lines. With spacing 50, an edge at -60 puts the next label 100 down
    // and 14 left, -90 gives 150 and 28, and -120 gives 200 and 28. An edge of exactly -75 still
    // takes the smallest step. The text below label 3 gets 50 more in each case.
    if (b < -110.0f) {
      dy = -(spacing + (textBelow ? 200.0f : 150.0f)), dx = 28.0f;
    } else if (b < -75.0f) {
      dy = -(spacing + (textBelow ? 150.0f : 100.0f)), dx = 28.0f;
    } else {
      dy = -(spacing + (textBelow ? 100.0f : 50.0f)), dx = 14.0f;
    }
    return engine::Vector2{at.x - dx, at.y + dy};
  };
  // Each step reads the position just given to the label above, so the order must stay top to
  // bottom. SlideChallengesIn later reads laidOut2 and laidOut3.
  laidOut2 = below(*label1, false);
  label2->GetComponent<engine::ui::RectTransform>()->set_anchoredPosition(laidOut2);
  laidOut3 = below(*label2, false);
  label3->GetComponent<engine::ui::RectTransform>()->set_anchoredPosition(laidOut3);
  laidOut4 = below(*label3, true);
  belowText->GetComponent<engine::ui::RectTransform>()->set_anchoredPosition(laidOut4);
}

// The routine waits three frames, not one, before it stacks the labels.
void UILabelStack::ArrangeNextFrame() { StartCoroutine("ArrangeRoutine"); }

engine::Coroutine UILabelStack::ArrangeRoutine() {
  co_yield nullptr;
  co_yield nullptr;
  co_yield nullptr;
  Arrange();
}
