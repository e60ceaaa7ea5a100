#pragma once
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Vector2.h"
#include "engine/tween/Tween.h"

namespace engine {
class Material;
class TMP_Text;
class Transform;
namespace ui {
class CanvasGroup;
class Image;
class RectTransform;
}  // namespace ui
}  // namespace engine
class BlurSlidePanel;

// Plays panel tween steps of its own object when its scene starts; in the main menu it then goes.
class SceneTweenPanel : public engine::MonoBehaviour {
public:
  void Start() override;
  engine::Coroutine DestroyRoutine();
  void PlayFirst();
  void PlaySecond();
  void PlayFirstUnscaled();
  void PlaySecondUnscaled();

  static void Reflect(engine::TypeBuilder<SceneTweenPanel>& type);
};

// Slides its rect between a start and an end anchored position and remembers its side.
class UISlideIn : public engine::MonoBehaviour {
public:
  bool Shown = false;
  engine::Vector2 StartPosition = engine::Vector2::zero();
  engine::Vector2 EndPosition = engine::Vector2::zero();
  float Duration = 0.2f;
  float Delay = 0.0f;
  engine::tween::Ease Ease = engine::tween::Ease::Unset;
  bool IndependentUpdate = false;
  bool PlayOnStart = false;

  void Start() override;
  void SlideIn();
  void SlideInAfter(float delay);
  void SlideOut();
  void SlideOutNow();
  void SetStart();
  void SetEnd();

  static void Reflect(engine::TypeBuilder<UISlideIn>& type);

private:
  void Slide(engine::Vector2 to, float delay);
};

// Fades a label up and keeps it blinking, or fades it down once; one blink per label at most.
class BlinkingText : public engine::MonoBehaviour {
public:
  engine::Ref<engine::TMP_Text> Text;
  float LowAlpha = 0.0f;
  float HighAlpha = 1.0f;
  float FadeDuration = 0.25f;
  bool IsShown = false;

  void Start() override;
  void FadeUp();
  void FadeDown();
  void MarkShown();
  void MarkHidden();

  static void Reflect(engine::TypeBuilder<BlinkingText>& type);

private:
  void BlinkTowards(float alpha);
  engine::tween::Tween cycle_;
  engine::tween::Tween down_;
};

// The splash scene's opening and closing animation, its backdrop and the load of the main menu.
class IntroTweens : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Transform> Popper1, Popper2;
  engine::Ref<engine::Transform> Spinner1, Spinner2, Spinner3;
  engine::Ref<engine::ui::Image> Image1, Image2;
  engine::Ref<BlurSlidePanel> Backdrop;
  bool TweenInOnStart = false;  // the splash scene opens with the animation

  void Start() override;
  void TweenIn();
  void TweenOut();
  void ShowBackdrop();
  void LoadMenu();

  static void Reflect(engine::TypeBuilder<IntroTweens>& type);
};

// Fades a float of its image's material between 0 and 1, the image on from the start of a fade-in
// to the end of a fade-out.
class UIMaterialFade : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::Image> Graphic;
  engine::Ref<engine::Material> Material;

  void Start() override;
  void FadeIn();
  void FadeInOver(float duration);
  void FadeOut();
  void FadeOutDelayed();
  void FadeOutOver(float duration);
  void HideGraphic();

  static void Reflect(engine::TypeBuilder<UIMaterialFade>& type);

private:
  engine::tween::Tween fadeOut_;
};

// Slides three panels in and out horizontally and fades an image, for a screen that moves as one.
class UISlideTween : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::RectTransform> PanelA, PanelB, PanelC;
  engine::Ref<engine::ui::Image> FadeImage;

  void Start() override;
  void SetHidden();
  void SlideIn();
  void SlideOut();

  static void Reflect(engine::TypeBuilder<UISlideTween>& type);
};

// Fades a canvas group and moves its own panel vertically; input follows the fade.
class FadeScalePanel : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::CanvasGroup> Group;
  engine::Ref<engine::ui::RectTransform> Rect;

  void Start() override;
  void SetAlpha(float alpha);
  void Show();
  void Hide();
  void HideNow();
  void EnableInput();
  void DisableInput();

  static void Reflect(engine::TypeBuilder<FadeScalePanel>& type);

private:
  void KillRunning();
};

// Shows three slides, a group and a label together, and hides them again.
class FadePanel : public engine::MonoBehaviour {
public:
  engine::Ref<UISlideIn> SlideA, SlideB, SlideC;
  engine::Ref<engine::ui::CanvasGroup> Group;
  engine::Ref<engine::TMP_Text> Label;
  engine::Ref<engine::GameObject> Target;

  void Show();
  void Hide();
  void ShowTarget();
  void HideTarget();
  void LoadScene();

  static void Reflect(engine::TypeBuilder<FadePanel>& type);

private:
  engine::tween::Tween hideFade_;
};
