#pragma once
#include "engine/Input.h"
#include "engine/KeyCode.h"
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/UnityEvent.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

// A floating on-screen stick: the press point becomes the gesture's centre, the knob follows the
// finger within its travel, and the stick publishes axes, angle, direction code and swipe speed.
class TouchJoystick : public engine::MonoBehaviour,
                      public engine::ui::IPointerDownHandler,
                      public engine::ui::IDragHandler,
                      public engine::ui::IPointerUpHandler {
public:
  // Plain data record; the stick neither creates nor reads it.
  class JoystickData {
  public:
    JoystickData() = default;
  };

  engine::Ref<engine::ui::Graphic> baseImage;
  engine::Color pressedColor = engine::Color::white();
  engine::Color normalColor = engine::Color::white();
  int movementRange = 100;  // screen pixels, not scaled by the canvas
  bool tracksDirection = false;
  bool continuousDirection = true;
  float deadZone = 80.0f;
  float canvasScale = 1.0f;
  float centreRadius = 40.0f;
  bool isCentred = true;
  int directionMode = 0;
  bool wasTapped = false;
  bool isPressed = false;
  float axisX = 0.0f;
  float axisY = 0.0f;
  float angle = -1.0f;  // degrees clockwise on screen from the right; -1 none
  int directionCode = 0;
  float swipeSpeed = 0.0f;  // pixels per second
  float moveTime = 0.0f;
  engine::UnityEvent<int, float> onStick;
  engine::KeyCode key = engine::KeyCode::None;
  int sectorWidening = 0;
  float pressTime = 0.0f;
  engine::Vector3 startPosition = engine::Vector3::zero();
  engine::UnityEvent<bool> onPress;
  int pointerId = 0;
  engine::Vector2 homePosition = engine::Vector2::zero();
  engine::Ref<engine::ui::RectTransform> rectTransform;
  bool draggedThisFrame = false;
  bool directionLatched = false;

  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnPointerDown(engine::ui::PointerEventData& eventData) override;
  void OnDrag(engine::ui::PointerEventData& eventData) override;
  void OnPointerUp(engine::ui::PointerEventData& eventData) override;
  void Release();
  void ClearDirection();
  void PollKey();
  static int FourWayCode(float angle);
  int EightWayCode(float angle) const;
  void UpdateStick(engine::Vector3 offset);
  void UpdateAxes(engine::Vector3 knobPosition);
  void ShowPressedColor();
  void ShowNormalColor();

  static void Reflect(engine::TypeBuilder<TouchJoystick>& type);

private:
  int TruncatedOffset(float offset) const;  // towards zero, within the travel
  void ReleaseGesture(bool moveHomeOnlyWithRect);
  void TapTest();
};
