/*
 * Turns the state of touches and mouse into queued pointer events, and gives Input a way to find
 * the screen point of a named object.
 */
#include <array>
#include <optional>

#include "UiState.h"
#include "engine/Input.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// Empty when the path finds nothing or the object has no RectTransform; otherwise the midpoint of
// two opposite corners.
std::optional<Vector2> ObjectCentre(std::string_view path) {
  Ref<GameObject> go = GameObject::Find(path);
  if (!go) return std::nullopt;
  auto* rt = dynamic_cast<RectTransform*>(&go->transform());
  if (!rt) return std::nullopt;
  std::array<Vector3, 4> c;
  rt->GetWorldCorners(c);
  return Vector2((c[0].x + c[2].x) / 2.0f, (c[0].y + c[2].y) / 2.0f);
}

void InstallClickResolver() { Input::SetUiClickResolver(&ObjectCentre); }

// Touches by finger id when there are any, else the mouse as pointer -1.
void PollInput() {
  static Vector2 lastMouse{-1.0f, -1.0f};
  const int touches = Input::touchCount();
  for (int i = 0; i < touches; ++i) {
    const Touch t = Input::GetTouch(i);
    switch (t.phase) {
      case TouchPhase::Began: EventSystem::InjectPointerDown(t.fingerId, t.position); break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary: EventSystem::InjectPointerMove(t.fingerId, t.position); break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled: EventSystem::InjectPointerUp(t.fingerId, t.position); break;
    }
  }
  // Mouse input is skipped while fingers are down, and lastMouse keeps its value.
  if (touches > 0) return;
  const Vector3 m = Input::mousePosition();
  const Vector2 mouse(m.x, m.y);
  // The move is queued before the button events, and down before up, so a press and release within
  // one poll still arrive in order.
  if (mouse.x != lastMouse.x || mouse.y != lastMouse.y) EventSystem::InjectPointerMove(-1, mouse);
  lastMouse = mouse;
  if (Input::GetMouseButtonDown(0)) EventSystem::InjectPointerDown(-1, mouse);
  if (Input::GetMouseButtonUp(0)) EventSystem::InjectPointerUp(-1, mouse);
}

}  // namespace engine::ui
