#include <gtest/gtest.h>

#include <vector>

#include "engine/DOTween.h"
#include "engine/GameObject.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/UI.h"
#include "support/EngineFixture.h"

namespace engine::tween {
namespace {

class UiTweens : public test::EngineFixture {
protected:
  Ref<GameObject> MakeUiObject(const char* name) {
    Ref<GameObject> go = GameObject::CreateWithTransform<ui::RectTransform>(name);
    return go;
  }
};

// Each shortcut writes its own property, halfway at half time on a linear ease, and the end at the end.
TEST_F(UiTweens, ShortcutsWriteTheirPropertyOverTheDuration) {
  Ref<GameObject> go = MakeUiObject("Panel");
  auto& rect = static_cast<ui::RectTransform&>(go->transform());
  Ref<ui::CanvasGroup> group = go->AddComponent<ui::CanvasGroup>();
  Ref<ui::Image> image = go->AddComponent<ui::Image>();
  image->set_fillAmount(0.0f);

  DOAnchorPos(rect, Vector2(100.0f, -40.0f), 1.0f).SetEase(Ease::Linear);
  DOFade(*group, 0.0f, 1.0f).SetEase(Ease::Linear);
  DOFillAmount(*image, 1.0f, 1.0f).SetEase(Ease::Linear);
  DOColor(*image, Color(1.0f, 0.0f, 0.0f, 1.0f), 1.0f).SetEase(Ease::Linear);

  StepFrame(0.25);
  StepFrame(0.25);
  EXPECT_NEAR(rect.anchoredPosition().x, 50.0f, 1e-3f);
  EXPECT_NEAR(rect.anchoredPosition().y, -20.0f, 1e-3f);
  EXPECT_NEAR(group->alpha(), 0.5f, 1e-5f);
  EXPECT_NEAR(image->fillAmount(), 0.5f, 1e-5f);
  EXPECT_NEAR(image->color().g, 0.5f, 1e-5f);

  StepFrame(0.3);
  StepFrame(0.3);
  EXPECT_FLOAT_EQ(rect.anchoredPosition().x, 100.0f);
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
  EXPECT_FLOAT_EQ(image->fillAmount(), 1.0f);
  EXPECT_EQ(image->color(), Color(1.0f, 0.0f, 0.0f, 1.0f));
}

// A graphic's fade keeps the colour it has when each update writes, so a colour set meanwhile stays.
TEST_F(UiTweens, GraphicFadeKeepsTheCurrentColour) {
  Ref<GameObject> go = MakeUiObject("Label");
  Ref<ui::Image> image = go->AddComponent<ui::Image>();
  DOFade(*image, 0.0f, 1.0f).SetEase(Ease::Linear);
  StepFrame(0.25);
  Color c = image->color();
  c.r = 0.2f;
  image->set_color(c);
  StepFrame(0.25);
  EXPECT_FLOAT_EQ(image->color().r, 0.2f);
  EXPECT_NEAR(image->color().a, 0.5f, 1e-5f);
}

// Killing by target stops the tween of a destroyed element without touching it again.
TEST_F(UiTweens, DestroyedTargetEndsItsTween) {
  Ref<GameObject> go = MakeUiObject("Gone");
  Ref<ui::CanvasGroup> group = go->AddComponent<ui::CanvasGroup>();
  bool completed = false;
  DOFade(*group, 0.0f, 0.5f).OnComplete([&] { completed = true; });
  StepFrame(0.1);
  Object::Destroy(go);
  Step(60);
  EXPECT_FALSE(completed);
}

}  // namespace
// The pivot-axis shortcuts keep the other axis, also when other code moves it meanwhile; the slider's
// tween goes through its clamp and notifies its listeners.
TEST_F(UiTweens, PivotAxisAndSliderValue) {
  Ref<GameObject> go = MakeUiObject("Card");
  auto& rect = static_cast<ui::RectTransform&>(go->transform());
  rect.set_pivot(Vector2(0.0f, 0.0f));
  DOPivotX(rect, 1.0f, 1.0f).SetEase(Ease::Linear);
  StepFrame(0.25);
  StepFrame(0.25);
  rect.set_pivot(Vector2(rect.pivot().x, 0.25f));
  EXPECT_NEAR(rect.pivot().x, 0.5f, 1e-5f);
  DOPivotY(rect, 1.0f, 0.5f).SetEase(Ease::Linear);
  StepFrame(0.25);
  StepFrame(0.25);
  EXPECT_EQ(rect.pivot(), Vector2(1.0f, 1.0f));

  Ref<ui::Slider> slider = MakeUiObject("Volume")->AddComponent<ui::Slider>();
  slider->set_maxValue(10.0f);
  std::vector<float> heard;
  slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });
  DOValue(*slider, 20.0f, 1.0f).SetEase(Ease::Linear);
  StepFrame(0.25);
  EXPECT_FLOAT_EQ(slider->value(), 5.0f);
  StepFrame(0.25);
  EXPECT_FLOAT_EQ(slider->value(), 10.0f);  // clamped at its maximum
  StepFrame(0.25);
  StepFrame(0.25);
  EXPECT_FLOAT_EQ(slider->value(), 10.0f);
  EXPECT_EQ(heard, (std::vector<float>{5.0f, 10.0f}));

  DOValue(*slider, 0.0f, 1.0f, true).SetEase(Ease::Linear);
  StepFrame(0.33);
  EXPECT_FLOAT_EQ(slider->value(), 7.0f);  // snapped to whole units
}

}  // namespace engine::tween
