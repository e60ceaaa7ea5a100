/*
 * Starts world buttons and scene buttons on bare game objects and checks the states, texts and
 * colours they settle on. Completions and unlock flags are written to the preferences first, then
 * a button is built and given a frame to start, so it reads them as it would in a real menu. Later
 * changes reach it through Unlock, UpdateLabels or a simulated cloud change. The second fixture
 * wires five scene buttons to a selection applier and follows one of them to the loaded scene.
 */
#include "core/PrefsBool.h"
#include "engine/CloudPrefs.h"
#include "engine/SceneManager.h"
#include "engine/TMP_Text.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "ui/UiGameFixture.h"
#include "ui/menu/LevelButton.h"
#include "ui/menu/SceneLoadButton.h"
#include "ui/tween/LayoutHelpers.h"

namespace {

class LevelButtonTest : public UiGameFixture {
protected:
  // The records must be in place before a button starts, because the locked title is worked out
  // from them: world 3 asks for 20, so 19 completions leave 1 more.
  void BeforeStart() override {
    UiGameFixture::BeforeStart();
    const std::pair<const char*, int> worlds[] = {
        {"unlock.world2", 15}, {"unlock.world3", 20}, {"unlock.world4", 90}, {"unlock.world5", 140}};
    for (const auto& [key, required] : worlds) {
      UnlockMessage m;
      m.key = key, m.requiredChallenges = required;
      // The game manager holds the records twice, as a list and as a lookup by key, and both get a
      // copy so that either way of reading finds the same requirement.
      game->Messages.push_back(m);
      game->MessageLookup[key] = m;
    }
  }
  // A world button with its five parts, started.
  engine::Ref<LevelButton> Make(int world) {
    auto go = Rect("World" + std::to_string(world));
    go->AddComponent<engine::ui::Image>();
    go->AddComponent<engine::ui::Button>();
    Rect("Picture", go)->AddComponent<engine::ui::Image>();
    Rect("Title", go)->AddComponent<engine::TMP_Text>();
    auto lock = Rect("Lock", go);
    lock->AddComponent<engine::ui::Image>();
    lock->AddComponent<engine::ui::Button>();
    lock->AddComponent<engine::ui::CanvasGroup>();
    Rect("LockText", lock)->AddComponent<engine::TMP_Text>();
    Rect("Count", go)->AddComponent<engine::TMP_Text>();
    auto button = go->AddComponent<LevelButton>();
    button->World = world;
    // This frame lets the button start, so World and the completions have to be set before it.
    Step(1);
    return button;
  }
  void CompleteFirst(int n) {
    // The index runs through 72 numbers a world, as 8 levels of 9: i = 19 gives world 1, level 1 +
    // 19 / 9 = 3, number 1 + 19 % 9 = 2. From i = 72 on the keys move to world 2.
    for (int i = 0; i < n; ++i) PrefsBool::SetBool(GameManager::CompletionKey(1 + i / 72, 1 + (i % 72) / 9, 1 + i % 9), true);
  }
  static bool SelfInteractable(LevelButton& b) { return b.GetComponent<engine::ui::Button>()->interactable(); }
  static bool LockShown(LevelButton& b) { return b.Lock->gameObject()->activeSelf(); }
};

TEST_F(LevelButtonTest, WorldOneIsOpenWithItsCounts) {
  auto b = Make(1);
  EXPECT_FALSE(LockShown(*b));
  EXPECT_EQ(b->TitleText->text(), "0 challenges done");
  // With no higher tier unlocked the count covers 3 challenges in each of 8 levels, 24, not the 72
  // the world has in all.
  EXPECT_EQ(b->CountText->text(), "24 open");
  EXPECT_EQ(b->Picture->color(), (engine::Color{0.8352941f, 0.3098039f, 0.1725490f, 1.0f}));
}

TEST_F(LevelButtonTest, LockedWhileTheRequirementIsNotMet) {
  CompleteFirst(19);
  auto b = Make(3);
  EXPECT_EQ(b->CurrentState(), LevelButton::State::Locked);
  EXPECT_EQ(b->TitleText->text(), "Complete 1 more challenge");
  EXPECT_EQ(b->CountText->text(), "Locked");
  EXPECT_EQ(b->LockText->text(), "Locked");
  EXPECT_TRUE(LockShown(*b));
  EXPECT_FALSE(SelfInteractable(*b));
  StepFrame(0.0);
  EXPECT_FLOAT_EQ(b->Picture->color().a, 0.0f);
}

// The 20th challenge opens world 3: the lock bobs until tapped; the tap is kept for every later start.
TEST_F(LevelButtonTest, PendingUntilTheLockIsTappedThenOpenForGood) {
  CompleteFirst(20);
  auto b = Make(3);
  EXPECT_TRUE(PrefsBool::GetBool("unlock.world3"));
  EXPECT_EQ(b->CurrentState(), LevelButton::State::Pending);
  EXPECT_EQ(b->TitleText->text(), "Tap to open");
  EXPECT_FALSE(SelfInteractable(*b));
  EXPECT_TRUE(b->Lock->GetComponent<engine::ui::Button>()->interactable());
  StepSeconds(0.25);
  EXPECT_GT(b->Lock->pivot().y, 0.55f);  // bobbing towards 0.75
  b->Unlock();
  EXPECT_TRUE(PrefsBool::GetBool("world.seen.3"));
  EXPECT_TRUE(SelfInteractable(*b));
  StepSeconds(0.5);
  EXPECT_EQ(b->CurrentState(), LevelButton::State::Open);
  EXPECT_EQ(b->TitleText->text(), "0 challenges done");
  // A second button for the same world stands for a later start: it reads the stored tap and goes
  // straight to open, without the pending step.
  auto again = Make(3);
  EXPECT_EQ(again->CurrentState(), LevelButton::State::Open);
  EXPECT_FALSE(LockShown(*again));
}

TEST_F(LevelButtonTest, UnlockAllOpensEveryWorldWithoutAPendingStep) {
  PrefsBool::SetBool("unlock.all", true);
  for (int w = 2; w <= 5; ++w) {
    auto b = Make(w);
    EXPECT_EQ(b->CurrentState(), LevelButton::State::Open) << w;
    EXPECT_FALSE(LockShown(*b));
  }
  EXPECT_FALSE(LevelButton::IsUnlockedByDefault(6));
}

// A world opened by another device while this one has not enough done shows pending at once.
TEST_F(LevelButtonTest, CloudUnlockShowsPending) {
  auto b = Make(3);
  EXPECT_EQ(b->CurrentState(), LevelButton::State::Locked);
  engine::services::CloudPrefs::SimulateExternalChange({{"unlock.world3", 1}});
  Step(2);
  EXPECT_EQ(b->TitleText->text(), "Tap to open");
  // A value that is not the flag's 1 opens nothing.
  auto other = Make(3);
  engine::services::CloudPrefs::SimulateExternalChange({{"unlock.world3", 5}});
  Step(2);
  EXPECT_EQ(other->CurrentState(), LevelButton::State::Locked);
}

TEST_F(LevelButtonTest, OpenCountsUseTheSecondSuffixFromTenAndGreyAtZero) {
  // Unlocking tiers 2 and 3 brings all 72 challenges into the count, so 60 done leave 72 - 60 =
  // 12.
  PrefsBool::SetBool("unlock.tier2", true);
  PrefsBool::SetBool("unlock.tier3", true);
  CompleteFirst(60);
  auto b = Make(1);
  EXPECT_EQ(b->CountText->text(), "12 open");
  CompleteFirst(72);
  b->UpdateLabels();
  EXPECT_EQ(b->CountText->text(), "0 left");
  EXPECT_EQ(b->Picture->color(), (engine::Color{0.245f, 0.2210976f, 0.215122f, 1.0f}));
}

TEST_F(LevelButtonTest, ProgressLabelCountsOrSaysLocked) {
  CompleteFirst(1);
  for (int w : {1, 2}) {
    auto go = Rect("Label" + std::to_string(w));
    Rect("Title", go)->AddComponent<engine::TMP_Text>();
    auto label = go->AddComponent<WorldProgressLabel>();
    label->World = w;
    Step(1);
    EXPECT_EQ(label->Text->text(), w == 1 ? "1 challenge" : "Locked");
  }
}

// Scene buttons: a first press reveals, a second loads "world_" and the index; the applier shows one.
class SceneLoadButtonTest : public UiGameFixture {
protected:
  // Unlike the maker of the world buttons, this one takes no step; the test wires all five buttons
  // to the applier first and then lets them start together.
  engine::Ref<SceneLoadButton> Make(const std::string& name) {
    auto go = Rect(name);
    auto b = go->AddComponent<SceneLoadButton>();
    b->PanelA = Rect("PanelA", go);
    b->PanelB = Rect("PanelB", go);
    b->Bar = Rect("Bar", go);
    b->NameText = Rect("Name", b->PanelA)->AddComponent<engine::TMP_Text>();
    b->SecondText = Rect("Second", b->PanelB)->AddComponent<engine::TMP_Text>();
    b->ScreenReference = b->PanelA;
    b->DisplayName = name;
    return b;
  }
};

TEST_F(SceneLoadButtonTest, RevealThenLoadAndTheApplierShowsOne) {
  auto applierObject = Rect("WorldSelection");
  auto applier = applierObject->AddComponent<SelectionApplier>();
  engine::Ref<SceneLoadButton> buttons[5];
  for (int i = 0; i < 5; ++i) buttons[i] = Make("Load" + std::to_string(i + 1));
  applier->Button1 = buttons[0], applier->Button2 = buttons[1], applier->Button3 = buttons[2];
  applier->Button4 = buttons[3], applier->Button5 = buttons[4];
  Step(1);
  applier->ApplySelection(3);
  Step(2);
  EXPECT_TRUE(buttons[2]->IsShown);
  EXPECT_EQ(buttons[2]->NameText->text(), "Load3");
  StepSeconds(0.7);
  EXPECT_FLOAT_EQ(buttons[2]->PanelB->transform().localScale().x, 1.0f);
  // Numbers on either side of 1 to 5 select nothing and hide all five buttons, including the one
  // just shown.
  for (int number : {0, 6}) {
    applier->ApplySelection(number);
    for (auto& b : buttons) EXPECT_FALSE(b->IsShown) << number;
  }
  // The loop above hid this button, so the first of the two presses reveals it again and the
  // second loads.
  buttons[2]->Press(3);
  buttons[2]->Press(3);
  Step(1);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "world_3");
}

}  // namespace
