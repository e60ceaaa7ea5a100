#pragma once
#include <vector>

#include "engine/Color.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"

namespace engine {
class Material;
class TMP_Text;
namespace ui {
class Button;
class Canvas;
class CanvasRenderer;
class Graphic;
class Image;
class RectTransform;
}  // namespace ui
}  // namespace engine
class ScrollSnap;

// The main menu's background picture, following the snap list's item with a cross-fade.
class MenuBackground : public engine::MonoBehaviour {
public:
  int activeImage = 1;
  int shownPicture = 1;
  engine::Ref<engine::ui::Image> image1;
  engine::Ref<engine::ui::Image> image2;
  engine::Ref<ScrollSnap> selectionSource;

  void Update() override;
  void CrossFadeTo(int picture);
  void LoadPicture(engine::ui::Image& image, int picture);

  static void Reflect(engine::TypeBuilder<MenuBackground>& type);
};

// Three layers that slide in from the left and a tab from the right, and out again.
class MenuSlidePanel : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::RectTransform> elementA, elementB, elementC, tabD;
  bool slideOutAtStart = true;
  engine::Ref<engine::ui::Canvas> canvas;

  void Start() override;
  void SetHidden();
  void ShowImmediate();
  void SlideIn();
  void SlideInWithoutTab();
  void SlideOut();
  void HideCanvas();

  static void Reflect(engine::TypeBuilder<MenuSlidePanel>& type);

private:
  void SlideLayersIn();
  engine::tween::Tween outA_;  // carries the canvas switch-off
};

// The blurred backdrop with its side panel.
class BlurSlidePanel : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Material> blurMaterial;
  engine::Ref<engine::ui::Graphic> blurGraphic;
  engine::Ref<engine::ui::RectTransform> panel;
  engine::Ref<engine::ui::Canvas> canvas;
  bool slideOutAtStart = true;

  void Start() override;
  void ResetHidden();
  void ShowImmediate();
  void SlideIn();
  void BlurIn();
  void SlideOut();
  void Hide();

  static void Reflect(engine::TypeBuilder<BlurSlidePanel>& type);

private:
  void Begin();
  void Show(bool withPanel);
  engine::tween::Tween pendingHide_;
};

// Swings its element left and back without end while enabled.
class UIBounce : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::RectTransform> target;
  engine::Vector3 startPosition = engine::Vector3::zero();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(engine::TypeBuilder<UIBounce>& type);
};

// Copies the colour its button's tint gives the canvas renderer into two more graphics.
class UIColorSync : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::CanvasRenderer> sourceColor;
  engine::Ref<engine::ui::Graphic> graphicA, graphicB;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<UIColorSync>& type);
};

// Tweens a graphic between a normal and a pressed colour on pointer events.
class UIToggleTween : public engine::MonoBehaviour,
                      public engine::ui::IPointerDownHandler,
                      public engine::ui::IPointerUpHandler,
                      public engine::ui::IPointerEnterHandler,
                      public engine::ui::IPointerExitHandler {
public:
  engine::Ref<engine::ui::Graphic> targetGraphic;
  engine::Color normalColor = engine::Color::white();
  engine::Color pressedColor = engine::Color::white();
  float duration = 0.1f;
  bool pressed = false;
  engine::Ref<engine::ui::Button> button;

  void Start() override;
  void Update() override;
  void OnPointerDown(engine::ui::PointerEventData&) override;
  void OnPointerUp(engine::ui::PointerEventData&) override;
  void OnPointerEnter(engine::ui::PointerEventData&) override;
  void OnPointerExit(engine::ui::PointerEventData&) override;

  static void Reflect(engine::TypeBuilder<UIToggleTween>& type);
};

// Scales up for a press and back.
class UIScalePulse : public engine::MonoBehaviour {
public:
  float normalScale = 1.0f;
  float pulseScale = 1.5f;

  void Grow();
  void Shrink();
  void LogGrow();
  void LogShrink();

  static void Reflect(engine::TypeBuilder<UIScalePulse>& type);
};

// An arrow that starts swinging after a real-time wait.
class HintArrow : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::RectTransform> arrow;
  float baseX = 0.0f;
  float baseY = 0.0f;
  bool startOnItsOwn = false;

  void Start() override;
  void StartShow(float delay);
  engine::Coroutine ShowRoutine(float delay);
  void Stop();
  void Hide();
  void Restart();

  static void Reflect(engine::TypeBuilder<HintArrow>& type);
};

// A row of marks that darken one after another up to a count.
class UIBlinkSequence : public engine::MonoBehaviour {
public:
  std::vector<engine::Ref<engine::ui::Graphic>> marks;

  void Play(int count);
  engine::Coroutine BlinkRoutine(int count);
  void SetLit(int count);

  static void Reflect(engine::TypeBuilder<UIBlinkSequence>& type);
};

// A looping pulse behind a button, built once and paused; start and stop only play and pause it.
class PulseHint : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::RectTransform> target;
  engine::Ref<engine::ui::Image> image;
  engine::tween::Sequence pulseSequence;

  void Start() override;
  void StartPulse();
  void StopPulse();

  static void Reflect(engine::TypeBuilder<PulseHint>& type);
};

// A uniform scale from the ratio of two rect widths, clamped.
class UIScaleToFit : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::RectTransform> reference;
  engine::Ref<engine::ui::RectTransform> target;
  float baseRatio = 1.0f;
  float scaleFactor = 1.0f;
  float lastRatio = 0.0f;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<UIScaleToFit>& type);
};

// Keeps its element at the lower-left corner of a text's glyphs.
class UIFollowAngles : public engine::MonoBehaviour {
public:
  engine::Ref<engine::TMP_Text> watchedText;
  float lastX = 0.0f;
  float lastY = 0.0f;
  engine::Ref<engine::ui::RectTransform> target;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<UIFollowAngles>& type);
};

// Keeps its element at the left middle of a source rect plus an offset, turned 12 degrees.
class UITiltFollow : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::RectTransform> source;
  engine::Ref<engine::ui::RectTransform> target;
  engine::Vector2 offset = engine::Vector2::zero();
  engine::Vector2 lastOffset = engine::Vector2::zero();
  engine::Vector2 lastAnchoredPosition = engine::Vector2::zero();
  float lastWidth = 0.0f;
  engine::Vector2 lastPivot = engine::Vector2::zero();

  void Start() override;
  void Update() override;
  static engine::Vector2 Rotate(engine::Vector2 p, float degrees);

  static void Reflect(engine::TypeBuilder<UITiltFollow>& type);
};
