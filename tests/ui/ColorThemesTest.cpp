/*
 * Checks the colour theme's lookups, the settings toggle and the hold-to-unlock button inside the
 * game fixture's scene. The theme is tested on its own; the two controls need MakeMenu first,
 * because a stored switch reloads the main menu. Results are read back through PrefsBool, the
 * store the controls write to, and frames are stepped by hand so that hold times are controlled.
 */
#include "core/PrefsBool.h"
#include "engine/CloudPrefs.h"
#include "engine/PlayerPrefs.h"
#include "ui/ColorThemes.h"
#include "ui/MotionWidgets.h"
#include "ui/UiGameFixture.h"
#include "ui/menu/MainMenu.h"

class ColorThemesTest : public UiGameFixture {
protected:
  // Main colours are shades of red and second colours shades of green, each rising by 0.1 per
  // index, so a wrong array or index shows in a comparison. The fixture's "Persistent" object must
  // exist.
  engine::Ref<UIColorTheme> MakeTheme() {
    auto theme = engine::GameObject::Find("Persistent")->AddComponent<UIColorTheme>();
    theme->FallbackColor = {0.5f, 0.5f, 0.5f, 1};
    for (int n = 0; n < 5; ++n) {
      theme->MainColors[static_cast<std::size_t>(n)] = {0.1f * static_cast<float>(n + 1), 0, 0, 1};
      theme->SecondColors[static_cast<std::size_t>(n)] = {0, 0.1f * static_cast<float>(n + 1), 0, 1};
    }
    return theme;
  }
  // The main menu with its blurred backdrop, which the switches reload.
  engine::Ref<MainMenu> MakeMenu() {
    auto menu = Rect("MainMenu")->AddComponent<MainMenu>();
    menu->set_enabled(false);  // only its reload is used here: no views to start
    auto blur = Rect("Blur");
    blur->AddComponent<engine::ui::Canvas>();
    auto graphic = Rect("Graphic", blur)->AddComponent<engine::ui::Image>();
    graphic->set_material(engine::Object::New<engine::Material>(engine::Ref<engine::Shader>()));
    menu->Backdrop = blur->AddComponent<BlurSlidePanel>();
    menu->Backdrop->blurGraphic = graphic;
    menu->Backdrop->panel = Rect("Side", blur)->GetComponent<engine::ui::RectTransform>();
    return menu;
  }
};

TEST_F(ColorThemesTest, NamedColoursAndThemes) {
  auto theme = MakeTheme();
  // The ten names run through the second colours and then the main ones: 0 is second colour 0, and
  // 9 is main colour 9 - 5 = 4. Numbers outside 0 to 9 give the fallback.
  EXPECT_EQ(theme->GetNamedColor(0), theme->SecondColors[0]);
  EXPECT_EQ(theme->GetNamedColor(9), theme->MainColors[4]);
  EXPECT_EQ(theme->GetNamedColor(10), theme->FallbackColor);
  EXPECT_EQ(theme->GetNamedColor(-1), theme->FallbackColor);
  // Themes count from 1, so theme 3 reads index 2. The first current colour comes from
  // SecondColors and the second from MainColors.
  theme->SetTheme(3);
  EXPECT_EQ(theme->CurrentSecondColor, theme->MainColors[2]);
  EXPECT_EQ(theme->CurrentFirstColor, theme->SecondColors[2]);
  // With five themes, 6 is out of range and gives magenta for both, not the grey FallbackColor.
  theme->SetTheme(6);
  EXPECT_EQ(theme->CurrentFirstColor, (engine::Color{1, 0, 1, 1}));
  EXPECT_EQ(theme->CurrentSecondColor, (engine::Color{1, 0, 1, 1}));
  EXPECT_EQ(UIColorTheme::Instance().get(), theme.get());
}

// A missing switch reads off; a press stores on in the store the toggle names, and reloads the menu.
TEST_F(ColorThemesTest, SettingsToggleStoresInItsStore) {
  MakeMenu();
  for (bool cloud : {true, false}) {
    auto go = Rect("Toggle");
    go->AddComponent<engine::TMP_Text>();
    auto toggle = go->AddComponent<SettingsToggle>();
    toggle->key = cloud ? "settings.cloudy" : "settings.local";
    toggle->cloud = cloud;
    // The toggle needs a frame to start and write its label; the test never sets the label itself.
    Step(1);
    EXPECT_EQ(toggle->label->text(), "Off");
    toggle->Toggle();
    EXPECT_EQ(toggle->label->text(), "On");
    EXPECT_TRUE(cloud ? PrefsBool::GetBool(toggle->key) : PrefsBool::GetLocalBool(toggle->key));
  }
}

// A hold that ends early starts again from 0; a full second unlocks once, on the frame after.
TEST_F(ColorThemesTest, UnlockAllNeedsOneFullHold) {
  MakeMenu();
  auto button = Rect("Unlock")->AddComponent<UnlockAllButton>();
  Step(1);
  button->PressDown();
  StepSeconds(0.6);
  button->PressUp();
  Step(1);
  EXPECT_FLOAT_EQ(button->heldTime, 0.0f);
  button->PressDown();
  // Had the first 0.6 s been kept, the total would be 1.5 s and the flag already set. The next 0.2
  // s brings this hold alone to 1.1 s.
  StepSeconds(0.9);
  EXPECT_FALSE(PrefsBool::GetBool("unlock.all"));
  StepSeconds(0.2);
  EXPECT_TRUE(PrefsBool::GetBool("unlock.all"));
  EXPECT_TRUE(button->done);
}
