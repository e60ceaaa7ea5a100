#include "core/ChallengeDatabase.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/tween/Tween.h"
#include "ui/ColorThemes.h"
#include "ui/HudController.h"
#include "ui/ScreenGroups.h"
#include "ui/UiGameFixture.h"
#include "ui/tween/PanelTween.h"

using engine::Time;

class ScreenGroupsTest : public UiGameFixture {
protected:
  engine::Ref<PanelTween> Element(int k, engine::Ref<engine::GameObject> parent) {
    auto go = Rect("Element" + std::to_string(k), parent);
    go->AddComponent<engine::ui::CanvasGroup>();
    auto t = go->AddComponent<PanelTween>();
    t->StartPosition = {0, -1000, 0};
    t->StartAlpha = 0.0f;
    PanelTweenStep in;
    in.Position = {0, 0, 0}, in.Alpha = 1.0f, in.Duration = 0.3f, in.IndependentUpdate = true;
    t->Steps = {in};
    return t;
  }
  void BuildGroup() {
    auto root = Rect("Screens");
    group = root->AddComponent<ScreenGroup>();
    engine::Ref<PanelTween>* slots[] = {&group->element1, &group->element2, &group->element3, &group->element4,
                                        &group->element5, &group->element6, &group->element7, &group->element8,
                                        &group->element9, &group->element10, &group->element11};
    for (int k = 1; k <= 11; ++k) *slots[k - 1] = elements[k] = Element(k, root);
  }
  // Which elements stand at their shown pose.
  std::string Shown() const {
    std::string out;
    for (int k = 1; k <= 11; ++k)
      if (elements[k]->GetComponent<engine::ui::CanvasGroup>()->alpha() > 0.99f) out += std::to_string(k) + " ";
    return out;
  }
  // A pause overlay of its own before the shipped HUD of level 1-1, which the focus pause calls.
  void BuildPause() {
    auto persistent = engine::GameObject::Find("Persistent");
    persistent->AddComponent<ChallengeDatabase>();
    persistent->AddComponent<UIColorTheme>();
    ASSERT_TRUE(engine::SceneManager::LoadScene("1-1"));
    Step(2);
    auto go = Rect("Pause");
    go->AddComponent<engine::ui::Canvas>();
    go->AddComponent<engine::ui::CanvasGroup>();
    pause = go->AddComponent<PauseMenu>();
    pause->dimImage = Rect("Dim", go)->AddComponent<engine::ui::Image>();
    pause->ringFill = Rect("Ring", go)->AddComponent<engine::ui::Image>();
    pause->buttons = {engine::Ref<engine::Transform>(&Rect("Resume", go)->transform())};
    pause->panelTween = Element(0, go);
    hud = Find<HudController>("LevelBase/LevelManager");
    hud->PauseMenu = pause;
    focus = go->AddComponent<FocusPause>();
    focus->hud = hud;
  }
  bool OverlayShown() const { return pause->canvas->enabled(); }

  engine::Ref<ScreenGroup> group;
  engine::Ref<PanelTween> elements[12];
  engine::Ref<PauseMenu> pause;
  engine::Ref<HudController> hud;
  engine::Ref<FocusPause> focus;
};

TEST_F(ScreenGroupsTest, ViewsPlayTheirElements) {
  BuildGroup();
  Step(1);
  struct Case {
    void (ScreenGroup::*view)();
    const char* shown;
  };
  const Case cases[] = {{&ScreenGroup::ShowLevelMenuView, "1 2 3 4 5 8 "},
                        {&ScreenGroup::ShowPauseView, "1 2 3 4 5 6 "},
                        {&ScreenGroup::ShowPauseViewQuick, "1 2 3 4 5 6 "},
                        {&ScreenGroup::ShowMenuView, "2 9 10 "},
                        {&ScreenGroup::ShowResultsView, "3 11 "},
                        {&ScreenGroup::ShowNoScoreView, "2 3 4 5 7 "}};
  for (const Case& c : cases) {
    ((*group).*c.view)();
    StepSeconds(0.4);
    EXPECT_EQ(Shown(), c.shown);
  }
  // After the results: 11 goes back, 3 keeps its pose.
  group->ShowResultsView();
  StepSeconds(0.4);
  group->ShowAfterResultsView();
  StepSeconds(0.4);
  EXPECT_EQ(Shown(), "2 3 4 5 7 ");
  // Hide all leaves element 11 where it is, also at time scale 0.
  group->ShowResultsView();
  StepSeconds(0.4);
  SetTimeScale(0.0f);
  group->HideAll();
  StepSeconds(0.4);
  EXPECT_EQ(Shown(), "11 ");
}

// Open stops game time and animates on real time; close gives time back at once and hides 0.2 s later.
TEST_F(ScreenGroupsTest, PauseAndResumeAtTimeScaleZero) {
  BuildPause();
  Step(1);
  EXPECT_FALSE(OverlayShown());
  focus->OnApplicationFocus(false);
  focus->OnApplicationFocus(false);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
  EXPECT_TRUE(OverlayShown());
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(pause->canvasGroup->alpha(), 1.0f);
  EXPECT_FLOAT_EQ(pause->dimImage->color().a, 0.9f);
  EXPECT_FLOAT_EQ(pause->ringFill->fillAmount(), 1.0f);
  EXPECT_EQ(pause->buttons[0]->localScale(), engine::Vector3::one());
  hud->OnFocusRegained();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  StepSeconds(0.15);
  EXPECT_TRUE(OverlayShown());
  StepSeconds(0.1);
  EXPECT_FALSE(OverlayShown());
  // A second loss after a return opens it again; a return without a loss does nothing.
  focus->OnApplicationFocus(true);
  focus->OnApplicationFocus(true);
  focus->OnApplicationFocus(false);
  EXPECT_TRUE(OverlayShown());
}

// Closing gives back the time scale the overlay found; a quick reopen is not hidden by the old close.
TEST_F(ScreenGroupsTest, CloseRestoresThePlayersPauseAndAReopenStaysVisible) {
  BuildPause();
  Step(1);
  SetTimeScale(0.0f);
  pause->Open();
  pause->Close();
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
  SetTimeScale(1.0f);
  pause->Open();
  StepSeconds(0.3);
  pause->Close();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  StepSeconds(0.1);
  pause->Open();
  StepSeconds(0.3);
  EXPECT_TRUE(OverlayShown());
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
}
