// The mouse messages on colliders (P4): a ray of the main camera through the mouse position picks the
// nearest collider; its object's enabled behaviours hear of entering, hovering, leaving, pressing,
// dragging and releasing.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/MonoBehaviour.h"
#include "engine/Transform.h"
#include "engine/Physics.h"

namespace engine {
namespace {

struct MouseTargets {
  Ref<GameObject> over;     // under the mouse in the last frame
  Ref<GameObject> pressed;  // took OnMouseDown; hears OnMouseDrag and OnMouseUp
};

MouseTargets& Targets() {
  static MouseTargets targets;
  return targets;
}

Ref<GameObject> ObjectUnderMouse() {
  Ref<Camera> camera = Camera::main();
  if (!camera) return {};
  const Ray ray = camera->ScreenPointToRay(Input::mousePosition());
  RaycastHit hit;
  if (!Physics::Raycast(ray, hit, camera->farClipPlane(), Physics::DefaultRaycastLayers)) return {};
  return hit.collider ? hit.collider->gameObject() : Ref<GameObject>();
}

template <class F>
void Send(const Ref<GameObject>& target, Message message, const char* method, F call) {
  GameObject* go = target.get();
  if (!go || !go->activeInHierarchy()) return;
  // Most objects under the mouse (the ground) have no receiver: only then is nothing copied.
  const auto hears = [message](const Component* c) { return (c->messageMask() & Bit(message)) != 0; };
  if (std::none_of(go->components().begin(), go->components().end(), hears)) return;
  std::vector<Ref<MonoBehaviour>> receivers;
  for (Component* c : go->components())
    if (auto* mb = dynamic_cast<MonoBehaviour*>(c); mb && hears(c)) receivers.emplace_back(mb);
  for (const Ref<MonoBehaviour>& r : receivers) {
    MonoBehaviour* mb = r.get();
    if (!mb || mb->isMarkedForDestroy() || !mb->isActiveAndEnabled()) continue;
    detail::Boundary(*mb, method, [&] { call(*mb); });
  }
}

constexpr std::uint64_t kMouseMessages = Bit(Message::OnMouseEnter) | Bit(Message::OnMouseOver) |
                                         Bit(Message::OnMouseExit) | Bit(Message::OnMouseDown) |
                                         Bit(Message::OnMouseUp) | Bit(Message::OnMouseUpAsButton) |
                                         Bit(Message::OnMouseDrag);

// Looked up again only when the set of objects changed.
bool AnyMouseReceiver() {
  static std::uint64_t seenVersion = ~std::uint64_t{0};
  static bool any = false;
  if (detail::ObjectSetVersion() != seenVersion) {
    seenVersion = detail::ObjectSetVersion();
    const auto& all = detail::AllObjectsOfType<MonoBehaviour>();
    any = std::any_of(all.begin(), all.end(), [](const MonoBehaviour* mb) { return (mb->messageMask() & kMouseMessages) != 0; });
  }
  return any;
}

}  // namespace

void Input::DispatchMouseMessages() {
  MouseTargets& t = Targets();
  // No ray while nothing in the world hears the mouse (a level has no receivers): nothing to tell.
  if (!AnyMouseReceiver()) {
    t = MouseTargets{};
    return;
  }
  const Ref<GameObject> under = ObjectUnderMouse();
  // Press, drag and release first, then the hover changes, as the engine orders them.
  if (GetMouseButtonDown(0) && under) {
    t.pressed = under;
    Send(t.pressed, Message::OnMouseDown, "OnMouseDown", [](MonoBehaviour& mb) { mb.OnMouseDown(); });
  }
  if (GetMouseButtonUp(0) && t.pressed) {
    const Ref<GameObject> pressed = t.pressed;
    t.pressed = {};
    Send(pressed, Message::OnMouseUp, "OnMouseUp", [](MonoBehaviour& mb) { mb.OnMouseUp(); });
    if (pressed == under) Send(pressed, Message::OnMouseUpAsButton, "OnMouseUpAsButton", [](MonoBehaviour& mb) { mb.OnMouseUpAsButton(); });
  } else if (GetMouseButton(0) && t.pressed && !GetMouseButtonDown(0)) {
    Send(t.pressed, Message::OnMouseDrag, "OnMouseDrag", [](MonoBehaviour& mb) { mb.OnMouseDrag(); });
  }
  if (under != t.over) {
    const Ref<GameObject> left = t.over;
    t.over = under;
    Send(left, Message::OnMouseExit, "OnMouseExit", [](MonoBehaviour& mb) { mb.OnMouseExit(); });
    Send(under, Message::OnMouseEnter, "OnMouseEnter", [](MonoBehaviour& mb) { mb.OnMouseEnter(); });
  }
  Send(under, Message::OnMouseOver, "OnMouseOver", [](MonoBehaviour& mb) { mb.OnMouseOver(); });
}

std::optional<Vector2> Input::ScreenPointOfObject(std::string_view path) {
  Ref<GameObject> go = GameObject::Find(path);
  Ref<Camera> camera = Camera::main();
  if (!go || !camera) return std::nullopt;
  Vector3 centre = go->transform().position();
  if (Ref<Collider> collider = go->GetComponent<Collider>()) {
    const Bounds b = collider->bounds();
    if (b.extents.sqrMagnitude() > 0.0f) centre = b.center;
  }
  const Vector3 screen = camera->WorldToScreenPoint(centre);
  if (!(screen.z > 0.0f)) return std::nullopt;  // behind the camera
  return Vector2(screen.x, screen.y);
}

void Input::ResetMouseTargets() { Targets() = MouseTargets{}; }

}  // namespace engine
