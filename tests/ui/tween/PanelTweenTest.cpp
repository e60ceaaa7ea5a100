/*
 * Plays panel tweens on simulated time and checks position, alpha, input state and activation at
 * chosen moments. The first fixture drives a single panel with two contrasting steps, one delayed
 * and on game time, the other immediate and on real time. The second drives a set of two items
 * through named poses, where the out pose ends by deactivating the whole screen. Waits run
 * slightly past the end of a tween when a final value is compared exactly.
 */
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "ui/UiGameFixture.h"
#include "ui/tween/PanelTween.h"
#include "ui/tween/PanelTweenSet.h"

using engine::Vector2;
using engine::Vector3;

namespace {

PanelTweenStep MakeStep(Vector3 position, float alpha, float duration, float delay, bool independent) {
  PanelTweenStep s;
  s.Position = position;
  s.Alpha = alpha;
  s.Duration = duration;
  s.Delay = delay;
  s.IndependentUpdate = independent;
  return s;
}

}  // namespace

class PanelTweenTest : public UiGameFixture {
protected:
  engine::Ref<PanelTween> MakePanel(bool group = true) {
    panel = Rect("Panel");
    if (group) panel->AddComponent<engine::ui::CanvasGroup>();
    auto tween = panel->AddComponent<PanelTween>();
    // Step 0 ends 1.5 s after the call, delay included, and needs a running time scale; step 1
    // ends after 0.5 s on real time. The 7 in z does not show in the two-dimensional positions
    // compared below.
    tween->Steps = {MakeStep({100, 50, 7}, 0.5f, 1.0f, 0.5f, false), MakeStep({-20, 0, 0}, 0.0f, 0.5f, 0.0f, true)};
    return tween;
  }
  float Alpha() const { return panel->GetComponent<engine::ui::CanvasGroup>()->alpha(); }
  engine::Ref<engine::GameObject> panel;
};

// Position and alpha move together after the delay, over the step's duration, and end on the step.
TEST_F(PanelTweenTest, StepMovesAndFadesWithItsDurationAndDelay) {
  auto tween = MakePanel();
  tween->PlayStep(0);
  StepSeconds(0.5);
  EXPECT_NEAR(At(panel).x, 0.0f, 1e-3f);
  StepSeconds(0.5);
  // One second after the call, half of the 1 s duration has run: x is halfway to 100 and alpha
  // halfway from 1 to 0.5.
  EXPECT_NEAR(At(panel).x, 50.0f, 2.0f);
  EXPECT_NEAR(Alpha(), 0.75f, 0.02f);
  StepSeconds(0.6);
  EXPECT_EQ(At(panel), (Vector2{100, 50}));
  EXPECT_FLOAT_EQ(Alpha(), 0.5f);
}

TEST_F(PanelTweenTest, StepsPastTheLastAreIgnored) {
  auto tween = MakePanel();
  // There are two steps, so 2 is the first index out of range. All three entry points must ignore
  // such an index without starting a tween.
  tween->PlayStep(2);
  tween->SetStep(5);
  tween->PlayStepWith(9, true, 0.0f);
  EXPECT_EQ(engine::tween::DOTween::TotalPlayingTweens(), 0);
  tween->PlayStep(1);
  StepSeconds(0.6);
  EXPECT_EQ(At(panel), (Vector2{-20, 0}));
}

// At time scale 0 an independent step runs on real time; a scaled one waits for the time scale.
TEST_F(PanelTweenTest, UpdateModeDecidesWhetherAPausedGameMoves) {
  auto tween = MakePanel();
  SetTimeScale(0.0f);
  tween->PlayStep(0);
  StepSeconds(2.0);
  EXPECT_EQ(At(panel), (Vector2{0, 0}));
  tween->PlayStep(1);
  StepSeconds(0.6);
  EXPECT_EQ(At(panel), (Vector2{-20, 0}));
  // The arguments replace the step's own update mode and delay: on real time, 0.4 s plus the 1 s
  // duration ends before the 1.5 s waited here.
  tween->PlayStepWith(0, true, 0.4f);
  StepSeconds(1.5);
  EXPECT_EQ(At(panel), (Vector2{100, 50}));
}

// The fade target is the canvas group over a text, and an image keeps the RGB it had at the call.
TEST_F(PanelTweenTest, FadeTargetsInTheirOrder) {
  auto tween = MakePanel();
  auto text = panel->AddComponent<engine::TMP_Text>();
  tween->SetStep(1);
  EXPECT_FLOAT_EQ(Alpha(), 0.0f);
  // The text keeps its alpha, so only one target is faded even when both are present.
  EXPECT_FLOAT_EQ(text->alpha(), 1.0f);

  auto imageObject = Rect("Image");
  auto image = imageObject->AddComponent<engine::ui::Image>();
  image->set_color({1, 0, 0, 1});
  auto imageTween = imageObject->AddComponent<PanelTween>();
  imageTween->Steps = {MakeStep({0, 0, 0}, 0.5f, 0.5f, 0.0f, false)};
  imageTween->PlayStep(0);
  Step(2);
  // Changes the colour in mid-fade but keeps the current alpha. The tween writes the whole colour
  // with the red it captured at the call, so this green is lost.
  image->set_color({0, 1, 0, image->color().a});
  StepSeconds(0.6);
  EXPECT_EQ(image->color(), (engine::Color{1, 0, 0, 0.5f}));
}

TEST_F(PanelTweenTest, KillLeavesTheMidPoseAndResetIsInstant) {
  auto tween = MakePanel();
  tween->StartPosition = {10, 10, 0};
  tween->StartAlpha = 0.2f;
  tween->PlayStepWith(0, false, 0.0f);
  StepSeconds(0.5);
  tween->Kill();
  const Vector2 mid = At(panel);
  StepSeconds(1.0);
  EXPECT_EQ(At(panel), mid);
  // Makes sure that the kill came in mid-movement; a tween that never started would pass the check
  // above as well.
  EXPECT_GT(mid.x, 20.0f);
  tween->Reset();
  EXPECT_EQ(At(panel), (Vector2{10, 10}));
  EXPECT_FLOAT_EQ(Alpha(), 0.2f);
  tween->PlayToStart(true, 0.3f, 0.0f);
  // One tween for the position and one for the alpha; the killed ones no longer count.
  EXPECT_EQ(engine::tween::DOTween::TotalPlayingTweens(), 2);
}

// A second call within the delay deactivates once, the second delay after the second call.
TEST_F(PanelTweenTest, GroupDeactivatesOnceAfterTheLastCall) {
  auto tween = MakePanel();
  auto group = Rect("Group")->AddComponent<UITweenGroup>();
  group->Tweens = {tween};
  group->PlayStepThenDeactivate(1, 0.5f);
  StepSeconds(0.3);
  // The first call alone would deactivate at 0.5 s. This one, made at 0.3 s, moves that to 0.8 s,
  // so the group is still active at 0.7 s and gone at 0.9 s.
  group->PlayStepThenDeactivate(1, 0.5f);
  StepSeconds(0.4);
  EXPECT_TRUE(group->gameObject()->activeSelf());
  StepSeconds(0.2);
  EXPECT_FALSE(group->gameObject()->activeSelf());
}

class PanelTweenSetTest : public UiGameFixture {
protected:
  void Build() {
    root = Rect("Screen");
    set = root->AddComponent<PanelTweenSet>();
    for (int i = 0; i < 2; ++i) {
      auto target = Rect("Item" + std::to_string(i), root);
      target->AddComponent<engine::ui::CanvasGroup>();
      UITweenValues v;
      v.target = target;
      v.StartAlpha = 0.0f, v.InAlpha = 1.0f, v.Step2Alpha = 0.6f, v.Step3Alpha = 0.3f, v.OutAlpha = 0.1f;
      v.StartPosition = {-100, 0, 0}, v.InPosition = {0, 0, 0}, v.Step2Position = {0, 50, 0};
      v.Step3Position = {0, 100, 0}, v.OutPosition = {100, 0, 0};
      // Neighbouring poses differ in their input state, so a pose that failed to apply its own
      // would show.
      v.InInteractable = true, v.Step2Interactable = false, v.Step3Interactable = true;
      set->Records.push_back(v);
      items.push_back(target);
    }
  }
  engine::ui::CanvasGroup& G(int i) const { return *items[static_cast<std::size_t>(i)]->GetComponent<engine::ui::CanvasGroup>(); }
  engine::Ref<engine::GameObject> root;
  engine::Ref<PanelTweenSet> set;
  std::vector<engine::Ref<engine::GameObject>> items;
};

// The five poses, each with its position, alpha and input state (set at the first frame of the tween).
TEST_F(PanelTweenSetTest, FivePosesWithTheirInputStates) {
  Build();
  Step(1);
  // One frame is enough for the set to put its items into the start pose, before anything is
  // played.
  EXPECT_EQ(At(items[0]), (Vector2{-100, 0}));
  EXPECT_FLOAT_EQ(G(0).alpha(), 0.0f);
  struct Case {
    void (PanelTweenSet::*play)();
    Vector2 at;
    float alpha;
    bool input;
  };
  const Case cases[] = {{&PanelTweenSet::PlayIn, {0, 0}, 1.0f, true},
                        {&PanelTweenSet::PlayStep2, {0, 50}, 0.6f, false},
                        {&PanelTweenSet::PlayStep3, {0, 100}, 0.3f, true}};
  for (const Case& c : cases) {
    ((*set).*c.play)();
    // Read before any frame is stepped, so the input state has to change with the call and not
    // when the pose is reached.
    EXPECT_EQ(G(1).interactable(), c.input);
    EXPECT_EQ(G(1).blocksRaycasts(), c.input);
    StepSeconds(0.25);
    EXPECT_EQ(At(items[1]), c.at);
    EXPECT_FLOAT_EQ(G(1).alpha(), c.alpha);
  }
  set->PlayOut();
  StepSeconds(0.25);
  EXPECT_EQ(At(items[0]), (Vector2{100, 0}));
  // The end of the out pose switches off the root itself, so PlayIn has to activate it again
  // before its tweens can show.
  EXPECT_FALSE(root->activeSelf());
  set->PlayIn();
  EXPECT_TRUE(root->activeSelf());
}

// An out pose's end must not switch off a set that was shown again meanwhile.
TEST_F(PanelTweenSetTest, InAfterOutStaysActive) {
  Build();
  Step(1);
  set->PlayIn();
  StepSeconds(0.3);
  set->PlayOut();
  StepSeconds(0.1);
  set->PlayIn();
  // Waits well beyond the 0.25 s in which an out pose ends and deactivates, so a leftover
  // deactivation from PlayOut would be caught here.
  StepSeconds(0.5);
  EXPECT_TRUE(root->activeSelf());
  EXPECT_FLOAT_EQ(G(0).alpha(), 1.0f);
}
