#pragma once
#include <string>

#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/UnityEvent.h"
#include "engine/Vector2.h"

namespace engine {
class TMP_Text;
namespace ui {
class Graphic;
class Image;
class RectTransform;
}  // namespace ui
}  // namespace engine
class BikeState;
class UIBlinkSequence;
class UILabelStack;
class UISounds;

// The panel that presents one level: name, picture, completion, the three challenges of one tier
// with their medals, the tier marker and tabs, the status line, the run's score count-up and the
// best score. Everything it shows is read afresh at each refresh; it stores only the best score.
class LevelInfoPanel : public engine::MonoBehaviour {
public:
  engine::Ref<engine::TMP_Text> levelNameText;
  engine::Ref<engine::TMP_Text> levelNameShadowText;
  engine::Ref<engine::TMP_Text> scoreText;
  engine::Ref<engine::TMP_Text> bestScoreText;
  engine::Ref<engine::TMP_Text> challengeText1, challengeText2, challengeText3;
  engine::Ref<engine::TMP_Text> tierStatusText;
  engine::Ref<engine::ui::Image> tierMarker;
  engine::Ref<UIBlinkSequence> completedBlink;
  engine::Ref<UILabelStack> labelStack;
  engine::Ref<engine::ui::Image> completionFill;
  engine::Ref<engine::ui::Image> completionFillBack;
  engine::Ref<engine::ui::Image> completeBadge;
  engine::Ref<engine::ui::RectTransform> completeBadgeRect;
  engine::Ref<engine::ui::RectTransform> tierSlot1, tierSlot2, tierSlot3;
  engine::Ref<engine::ui::Graphic> tierTab1, tierTab2, tierTab3;
  engine::Ref<engine::ui::Image> tierStatusBack;
  engine::Ref<engine::ui::Image> medal1, medal2, medal3;
  int world = 1;
  int level = 1;
  engine::Ref<engine::GameObject> firstEntryObject;
  engine::Ref<engine::GameObject> secondObject;
  int shownTier = 1;
  engine::UnityEvent<> onScoreCounted;
  engine::Ref<engine::ui::Image> medalSprite1, medalSprite2, medalSprite3;
  engine::Ref<engine::ui::Image> levelPicture;
  engine::Ref<BikeState> bikeState;
  engine::Ref<engine::GameObject> countingObject;
  engine::Ref<UISounds> sounds;
  engine::Ref<engine::ui::RectTransform> challengeRect1, challengeRect2, challengeRect3;
  engine::Vector2 slideBack1 = engine::Vector2::zero();
  engine::Vector2 slideBack2 = engine::Vector2::zero();
  engine::Vector2 slideBack3 = engine::Vector2::zero();
  int medalsRevealed = 0;  // medals popped by the run's evaluations since the scene loaded
  int completionRefreshes = 0;

  // The references the challenge tracker relies on are taken when the object wakes, so that they are
  // in place whichever start runs first.
  void Awake() override;
  void Show(int world, int level);
  void ShowAnimated(int world, int level);
  void RefreshCompletion();
  void PlayFinishSound();
  void ShowTierChallenges(int tier);
  void PlaceTierMarker(int tier);
  void MoveTierMarker(int tier, float duration);
  void ColorTierTabs(int tier);
  void ShowSavedMedals(int tier);
  void SetMedalVisible(int medal, bool on);
  void SetMedalAnimated(int medal, bool on);
  void PopMedal(int medal);
  void RevealMedals(bool m1, bool m2, bool m3);
  // Whether medal 1-3 is on screen.
  bool IsMedalShown(int medal) const;
  void PlayClick();
  void BlinkCompletedCount();
  void RefreshTierStatus(int shown);
  void AdvanceToTier1();
  void AdvanceToTier2();
  void AdvanceToTier3();
  void Refresh();
  void ShowCurrentTier();
  void UpdateTierStatus();
  void FadeTierStatus(float alpha);
  void SlideChallengesOut();
  void SlideChallengesIn();
  void RelayoutChallenges();
  void ApplyMedalSprites();
  void SetFirstEntryObjectActive(bool active);
  void SetSecondObjectActive(bool active);

  // The score count-up and the leaderboard.
  void ShowScore(int score);
  engine::Coroutine ScoreCountRoutine(int score);
  void SkipScoreCount();
  void ShowLeaderboard();
  void RaiseScoreCounted();

  static void Reflect(engine::TypeBuilder<LevelInfoPanel>& type);

private:
  std::string Key() const;
  void Fill(int world, int level, bool animated);
  void AdvanceTo(int tier);
  engine::ui::Image* Medal(int medal) const;
};

// Stacks the three challenge labels and a text below them by the lines each label takes.
class UILabelStack : public engine::MonoBehaviour {
public:
  engine::Ref<engine::TMP_Text> label1, label2, label3;
  engine::Ref<engine::TMP_Text> belowText;
  int lineSpacing = 50;
  float lastBottom1 = 0.0f, lastBottom2 = 0.0f, lastBottom3 = 0.0f;
  engine::Vector2 laidOut2 = engine::Vector2::zero();
  engine::Vector2 laidOut3 = engine::Vector2::zero();
  engine::Vector2 laidOut4 = engine::Vector2::zero();

  void Update() override;
  void Arrange();
  void ArrangeNextFrame();
  engine::Coroutine ArrangeRoutine();

  static void Reflect(engine::TypeBuilder<UILabelStack>& type);
};
