// The mouse messages on colliders (P4): a ray of the main camera through the mouse position picks the
// nearest collider; its object's enabled behaviours hear of entering, hovering, leaving, pressing,
// dragging and releasing.
#include <deque>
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
void Send(const Ref<GameObject>& target, const char* method, F call) {
  GameObject* go = target.get();
  if (!go || !go->activeInHierarchy()) return;
  // Sent every frame to the object under the mouse: one reused list per nesting level (a receiver
  // may send again).
  static std::deque<std::vector<Ref<MonoBehaviour>>> lists;
  static std::size_t depth = 0;
  if (lists.size() == depth) lists.emplace_back();
  std::vector<Ref<MonoBehaviour>>& receivers = lists[depth];
  receivers.clear();
  struct Nest {
    std::size_t& d;
    ~Nest() { --d; }
  } nest{++depth};
  for (Component* c : go->components())
    if (auto* mb = dynamic_cast<MonoBehaviour*>(c)) receivers.emplace_back(mb);
  for (const Ref<MonoBehaviour>& r : receivers) {
    MonoBehaviour* mb = r.get();
    if (!mb || mb->isMarkedForDestroy() || !mb->isActiveAndEnabled()) continue;
    detail::Boundary(*mb, method, [&] { call(*mb); });
  }
}

}  // namespace

void Input::DispatchMouseMessages() {
  MouseTargets& t = Targets();
  const Ref<GameObject> under = ObjectUnderMouse();
  // Press, drag and release first, then the hover changes, as the engine orders them.
  if (GetMouseButtonDown(0) && under) {
    t.pressed = under;
    Send(t.pressed, "OnMouseDown", [](MonoBehaviour& mb) { mb.OnMouseDown(); });
  }
  if (GetMouseButtonUp(0) && t.pressed) {
    const Ref<GameObject> pressed = t.pressed;
    t.pressed = {};
    Send(pressed, "OnMouseUp", [](MonoBehaviour& mb) { mb.OnMouseUp(); });
    if (pressed == under) Send(pressed, "OnMouseUpAsButton", [](MonoBehaviour& mb) { mb.OnMouseUpAsButton(); });
  } else if (GetMouseButton(0) && t.pressed && !GetMouseButtonDown(0)) {
    Send(t.pressed, "OnMouseDrag", [](MonoBehaviour& mb) { mb.OnMouseDrag(); });
  }
  if (under != t.over) {
    const Ref<GameObject> left = t.over;
    t.over = under;
    Send(left, "OnMouseExit", [](MonoBehaviour& mb) { mb.OnMouseExit(); });
    Send(under, "OnMouseEnter", [](MonoBehaviour& mb) { mb.OnMouseEnter(); });
  }
  Send(under, "OnMouseOver", [](MonoBehaviour& mb) { mb.OnMouseOver(); });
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
