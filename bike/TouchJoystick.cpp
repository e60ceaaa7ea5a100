/*
 * Turns one pointer's press, drag and release into a knob position, two axes, an angle, a
 * direction code and a swipe speed. A press fixes the gesture's centre in startPosition and stores
 * the pointer id, drags measure from that centre, and letting go ends in ReleaseGesture, which
 * clears the readings and sends the knob home. PollKey feeds the same pressed state from a key.
 * Start has to run first, because it scales the radii and records the home position.
 */
#include "bike/TouchJoystick.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"

using engine::Time;
using engine::Vector2;
using engine::Vector3;

void TouchJoystick::OnEnable() { ShowNormalColor(); }

// NaN gives 0, because clamp would pass it through and its conversion to int is undefined. The
// cast drops the fraction: with a range of 100, -37.8 becomes -37 and 250 becomes 100.
int TouchJoystick::TruncatedOffset(float offset) const {
  // Clamped as a float first: a pointer far off the screen is beyond the int range.
  if (std::isnan(offset)) return 0;
  const float range = static_cast<float>(movementRange);
  return static_cast<int>(std::clamp(offset, -range, range));
}

void TouchJoystick::Start() {
  float s = 1.0f;
  if (auto parent = transform().parent())
    if (auto canvas = parent->GetComponent<engine::ui::Canvas>()) s = canvas->scaleFactor();
  // Scaled in place, so running this twice would scale twice. With a canvas factor of 0.5 a dead
  // zone of 80 becomes 40, while movementRange keeps its value.
  deadZone *= s;
  centreRadius *= s;
  canvasScale = s;
  startPosition = transform().position();
  homePosition = Vector2(startPosition.x, startPosition.y);
  rectTransform = GetComponent<engine::ui::RectTransform>();
}

void TouchJoystick::Update() {
  if (isPressed) {
    // The swipe clock restarts while the finger rests in the centre, so swipeSpeed counts from
    // about when it moved off, not from the press.
    if (!draggedThisFrame && isCentred) moveTime = 0.0f;
    draggedThisFrame = false;
    moveTime += Time::deltaTime();
  } else {
    draggedThisFrame = false;
  }
}

void TouchJoystick::OnPointerDown(engine::ui::PointerEventData& eventData) {
  // A second finger cannot take over a held stick.
  if (isPressed) return;
  directionLatched = false;
  isCentred = true;
  pointerId = eventData.pointerId;
  onPress.Invoke(true);
  transform().set_position(Vector3(eventData.position.x, eventData.position.y, 0.0f));
  wasTapped = false;
  isPressed = true;
  pressTime = Time::time();
  startPosition = transform().position();
  if (baseImage) baseImage->transform().set_position(Vector3(eventData.position.x, eventData.position.y, 0.0f));
  angle = -1.0f;
  ShowPressedColor();
}

void TouchJoystick::OnDrag(engine::ui::PointerEventData& eventData) {
  if (eventData.pointerId != pointerId) return;
  draggedThisFrame = true;
  const int dx = TruncatedOffset(eventData.position.x - startPosition.x);
  const int dy = TruncatedOffset(eventData.position.y - startPosition.y);
  // The per-axis clamp comes first: a far corner lands on the circle at the clamped square's angle.
  const Vector3 v = Vector3::ClampMagnitude(Vector3(static_cast<float>(dx), static_cast<float>(dy), 0.0f),
                                            static_cast<float>(movementRange));
  transform().set_position(startPosition + v);
  const Vector3 knob = transform().position();
  const Vector2 offset(knob.x - startPosition.x, knob.y - startPosition.y);
  UpdateAxes(knob);
  // Without continuousDirection the stick is evaluated until it first leaves the dead zone; the
  // latch then limits it to one onStick per gesture.
  if (tracksDirection && (continuousDirection || !directionLatched)) UpdateStick(Vector3(offset.x, offset.y, 0.0f));
  isCentred = offset.magnitude() <= centreRadius;
}

void TouchJoystick::UpdateStick(Vector3 offset) {
  if (!(offset.magnitude() > deadZone)) {
    angle = -1.0f;
    directionCode = 0;
    return;
  }
  const float a = Vector3::Angle(Vector3(1.0f, 0.0f, 0.0f), offset.normalized());
  // Angle is unsigned, 0 to 180, so the sign of y picks the half circle: straight down gives 90,
  // straight up 360 - 90 = 270, and exactly right gives 360, not 0.
  angle = offset.y < 0.0f ? a : 360.0f - a;
  directionLatched = true;
  if (directionMode == 0) {
    directionCode = FourWayCode(angle);
  } else if (directionMode == 1) {
    directionCode = EightWayCode(angle);
  } else {
    directionCode = 0;
  }
  if (continuousDirection) return;
  const Vector3 knob = transform().position();
  // Before any frame time has passed this divides by zero: an infinitely fast swipe.
  swipeSpeed = Vector2::Distance(Vector2(startPosition.x, startPosition.y), Vector2(knob.x, knob.y)) / moveTime;
  onStick.Invoke(directionCode, swipeSpeed);
}

void TouchJoystick::UpdateAxes(Vector3 knobPosition) {
  const Vector3 d = knobPosition - startPosition;
  axisX = d.x / static_cast<float>(movementRange);
  axisY = d.y / static_cast<float>(movementRange);
}

int TouchJoystick::FourWayCode(float x) {
  // -1 must be tested first, or it would pass as an angle below 45. The limits 45 and 135 belong
  // to code 5, 225 and 315 to code 1.
  if (x == -1.0f) return 0;
  if (x > 315.0f || x < 45.0f) return 3;
  if (x >= 45.0f && x <= 135.0f) return 5;
  if (x > 135.0f && x < 225.0f) return 7;
  return 1;
}

int TouchJoystick::EightWayCode(float x) const {
  if (x == -1.0f) return 0;
  // Widening grows the four straight sectors by w on each side and narrows the diagonals by twice
  // that: with 10, code 3 reaches to 32.5 and code 4 keeps 32.5 to 57.5.
  const float w = static_cast<float>(sectorWidening);
  if (x >= 337.5f - w) return 3;
  if (x <= 22.5f + w) return 3;
  if (x > 22.5f + w && x < 67.5f - w) return 4;
  if (x >= 67.5f - w && x < 112.5f + w) return 5;
  if (x >= 112.5f + w && x < 157.5f - w) return 6;
  if (x >= 157.5f - w && x < 202.5f + w) return 7;
  if (x >= 202.5f + w && x < 247.5f - w) return 8;
  if (x >= 247.5f - w && x < 292.5f + w) return 1;
  return 2;
}

void TouchJoystick::TapTest() {
  // A tap is a short press that never left the dead zone (or came back inside it).
  if (Time::time() - pressTime < 0.2f && angle == -1.0f) wasTapped = true;
}

void TouchJoystick::ReleaseGesture(bool moveHomeOnlyWithRect) {
  directionLatched = false;
  onPress.Invoke(false);
  isCentred = true;
  isPressed = false;
  swipeSpeed = 0.0f;
  moveTime = 0.0f;
  directionCode = 0;
  // Has to run before angle is reset below, or every short press would pass as a tap.
  TapTest();
  UpdateAxes(startPosition);
  angle = -1.0f;
  ShowNormalColor();
  if (!moveHomeOnlyWithRect || rectTransform) transform().set_position(Vector3(homePosition.x, homePosition.y, 0.0f));
}

void TouchJoystick::OnPointerUp(engine::ui::PointerEventData& eventData) {
  if (eventData.pointerId != pointerId) return;
  ReleaseGesture(false);
}

// Ends the gesture without a pointer check and sends onPress(false) even when nothing is held.
// Unlike a pointer release, it moves the knob only if Start found a RectTransform.
void TouchJoystick::Release() { ReleaseGesture(true); }

// Leaves directionLatched alone, so a one-shot stick that has already fired stays silent until the
// next press.
void TouchJoystick::ClearDirection() {
  angle = -1.0f;
  directionCode = 0;
}

// Invokes onPress only when the key's state differs from isPressed, so repeated polls of a held
// key stay silent.
void TouchJoystick::PollKey() {
  const bool held = engine::Input::GetKey(key);
  if (isPressed && !held) {
    onPress.Invoke(false);
    isPressed = false;
    swipeSpeed = 0.0f;
    moveTime = 0.0f;
    directionCode = 0;
    TapTest();
    angle = -1.0f;
  } else if (!isPressed && held) {
    onPress.Invoke(true);
    wasTapped = false;
    isPressed = true;
    pressTime = Time::time();
    angle = -1.0f;
  }
}

void TouchJoystick::ShowPressedColor() {
  if (baseImage) baseImage->set_color(pressedColor);
}

void TouchJoystick::ShowNormalColor() {
  if (baseImage) baseImage->set_color(normalColor);
}

void TouchJoystick::Reflect(engine::TypeBuilder<TouchJoystick>& type) {
  type.Field("baseImage", &TouchJoystick::baseImage)
      .Field("pressedColor", &TouchJoystick::pressedColor)
      .Field("normalColor", &TouchJoystick::normalColor)
      .Field("movementRange", &TouchJoystick::movementRange)
      .Field("tracksDirection", &TouchJoystick::tracksDirection)
      .Field("continuousDirection", &TouchJoystick::continuousDirection)
      .Field("deadZone", &TouchJoystick::deadZone)
      .Field("centreRadius", &TouchJoystick::centreRadius)
      .Field("directionMode", &TouchJoystick::directionMode)
      .Field("onStick", &TouchJoystick::onStick)
      .Field("sectorWidening", &TouchJoystick::sectorWidening)
      .Field("onPress", &TouchJoystick::onPress)
      .Method("Release", &TouchJoystick::Release)
      .Method("ClearDirection", &TouchJoystick::ClearDirection)
      .Method("PollKey", &TouchJoystick::PollKey);
}
