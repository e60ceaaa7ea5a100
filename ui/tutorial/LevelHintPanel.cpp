/*
 * Picks a hint for the current attempt and slides a text banner in and out. Start caches the level
 * and its key; each full ShowNextHint call counts an attempt, reads the tier and completion flags
 * again, asks ChooseHint for a number and passes its text to ShowHint. ShowTrickZoneHint bypasses
 * that table. The methods share one banner position, so a pending slide can affect the next one.
 */
#include "ui/tutorial/LevelHintPanel.h"

#include "core/ChallengeDatabase.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/Conversions.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/TMP_Text.h"
#include "engine/tween/Tween.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/RectTransform.h"

using namespace engine::tween;

void LevelHintPanel::Start() {
  Banner = engine::Ref<engine::ui::RectTransform>(
      dynamic_cast<engine::ui::RectTransform*>(&BannerText->gameObject()->transform()));
  auto game = GameManager::Instance();
  World = game->CurrentWorld;
  Level = game->CurrentLevel;
  // The key must exist before the next two steps, which look up the tier and the completion flags
  // by it.
  LevelKey = std::to_string(World) + texts::level::kSeparator + std::to_string(Level);
  Tier = ChallengeDatabase::Instance()->GetCurrentTier(LevelKey);
  LoadCompletionFlags();
  // The first counted call raises this to 0, the table's number for an attempt without restarts.
  // In world 1, level 1 Start only hides the banner, so the count stays at -1; elsewhere Start's
  // own call already makes it 0.
  RestartCount = -1;
  ShowNextHint(World == 1 && Level == 1);
}

void LevelHintPanel::LoadCompletionFlags() {
  bool* flags[3] = {&FirstDone, &SecondDone, &ThirdDone};
  for (int k = 0; k < 3; ++k) {
    // Each tier owns three consecutive numbers: tier 1 gives 1, 2, 3 and tier 2 gives 4, 5, 6.
    const std::string key = LevelKey + texts::level::kSeparator + std::to_string(3 * Tier - 2 + k);
    // Only a completion this device has seen counts: a cloud value alone is not enough.
    *flags[k] = engine::PlayerPrefs::HasKey(key) && PrefsBool::GetBool(key);
  }
}

// The order of the tests sets the priority. In level 2 at restart 6, an open first challenge gives
// hint 7, and hint 3 comes only once the first is done and the second is still open. Restart
// counts not listed give no hint.
int LevelHintPanel::ChooseHint(int world, int level, int tier, int rc, bool c1, bool c2, bool c3) {
  if (tier != 1 || world != 1) return -1;
  switch (level) {
    case 1:
      if (rc == 2 && (!c2 || !c3)) return 0;
      if (rc == 4 && (!c2 || !c3)) return 8;
      if (rc == 6 || rc == 8 || rc == 10) {
        if (!c2) return 1;
        if (!c3) return 2;
      }
      return -1;
    case 2:
      if (rc == 3 && !c1) return 6;
      if (rc == 6 && !c1) return 7;
      if (rc == 4 && !c2) return 8;
      if ((rc == 6 || rc == 10) && !c2) return 3;
      return -1;
    case 3:
      if (rc == 0 && !c2) return 4;
      if (rc == 2 && !c3) return 5;
      if (rc == 4 && !c2) return 4;
      if (rc == 8 && !c3) return 5;
      return -1;
    case 4:
      return (rc == 0 || rc == 4 || rc == 8) && !c2 ? 10 : -1;
    case 5:
      return (rc == 0 || rc == 4 || rc == 8) && !c3 ? 11 : -1;
    default:
      return -1;
  }
}

void LevelHintPanel::ShowNextHint(bool hideOnly) {
  if (hideOnly) {
    // A duration of zero puts the banner at its hidden position without a visible slide.
    DOAnchorPosY(*Banner, kHiddenY, 0.0f);
    return;
  }
  ++RestartCount;
  // The last run may have completed a challenge or moved the tier on, so both are read again
  // before choosing.
  Tier = ChallengeDatabase::Instance()->GetCurrentTier(LevelKey);
  LoadCompletionFlags();
  DOKill(*Banner);
  DOAnchorPosY(*Banner, kHiddenY, 0.0f);
  const int hint = ChooseHint(World, Level, Tier, RestartCount, FirstDone, SecondDone, ThirdDone);
  if (hint >= 0) ShowHint(HintText(hint));
}

void LevelHintPanel::ShowHint(const std::string& text) {
  BannerText->set_enabled(true);
  BannerText->set_text(text);
  // Drops a slide still waiting from Hide, which would otherwise take the new hint away and switch
  // its text off.
  DOKill(*Banner);
  DOAnchorPosY(*Banner, kShownY, 0.3f).SetEase(GameManager::Instance()->UiEaseCurve).SetDelay(0.0f);
}

// ChooseHint does not return this hint's number, so the restart count plays no part here.
void LevelHintPanel::ShowTrickZoneHint() {
  BannerText->set_enabled(true);
  BannerText->set_text(HintText(kTrickZoneHint));
  DOAnchorPosY(*Banner, kShownY, 0.3f).SetEase(GameManager::Instance()->UiEaseCurve);
}

// The banner stays readable for 1.5 s, slides for 0.3 s, and the text goes off at about 1.8 s,
// once it is out of view.
void LevelHintPanel::Hide() {
  DOKill(*Banner);
  DOAnchorPosY(*Banner, kHiddenY, 0.3f)
      .SetEase(GameManager::Instance()->UiEaseCurve)
      .SetDelay(1.5f)
      .OnComplete(this, &LevelHintPanel::DisableText);
}

void LevelHintPanel::DisableText() { BannerText->set_enabled(false); }

const std::string& LevelHintPanel::HintText(int number) const { return engine::at(HintTexts, number); }

void LevelHintPanel::Reflect(engine::TypeBuilder<LevelHintPanel>& type) {
  type.Field("BannerText", &LevelHintPanel::BannerText)
      .Field("HintTexts", &LevelHintPanel::HintTexts)
      .Method("ShowNextHint", &LevelHintPanel::ShowNextHint)
      .Method("Hide", &LevelHintPanel::Hide)
      .Method("ShowTrickZoneHint", &LevelHintPanel::ShowTrickZoneHint)
      .Method("ShowHint", &LevelHintPanel::ShowHint)
      .Method("DisableText", &LevelHintPanel::DisableText);
}
