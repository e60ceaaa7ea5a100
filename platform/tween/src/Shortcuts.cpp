/*
 * Builds tweens for a Transform's position, rotation and scale. Whole and Axis take the getter and
 * setter as member pointers, so the public functions differ in little more than the property and
 * axis they pass. Rotate has two paths: the Fast modes tween Euler angles as a vector, while the
 * axis-add modes turn the object step by step through a ProgressTweener.
 */
#include "engine/tween/Shortcuts.h"

#include "engine/Mathf.h"

namespace engine::tween {
namespace {

float Snap(float v, bool snapping) { return snapping ? Mathf::Round(v) : v; }
Vector3 Snap(Vector3 v, bool snapping) {
  return snapping ? Vector3(Mathf::Round(v.x), Mathf::Round(v.y), Mathf::Round(v.z)) : v;
}

using Vec3Get = Vector3 (Transform::*)() const;
using Vec3Set = void (Transform::*)(Vector3);

// Rounding happens in the setter only, so the tween keeps its fine progress: a value of 1.4 is
// written as 1 and 1.6 as 2.
Tween Whole(Transform& t, Vec3Get get, Vec3Set set, Vector3 end, float duration, bool snapping) {
  return MakeShortcut<Vector3, Transform>(
      t, [get](Transform& x) { return (x.*get)(); },
      [set, snapping](Transform& x, Vector3 v) { (x.*set)(Snap(v, snapping)); }, end, duration);
}

// Writes only one axis, keeping the current value of the others at each update.
Tween Axis(Transform& t, Vec3Get get, Vec3Set set, int axis, float end, float duration, bool snapping) {
  return MakeShortcut<float, Transform>(
      t, [get, axis](Transform& x) { return (x.*get)()[axis]; },
      [get, set, axis, snapping](Transform& x, float v) {
        // The fresh read lets tweens on different axes, such as DOMoveX and DOMoveY, run on one
        // Transform at the same time without undoing each other.
        Vector3 cur = (x.*get)();
        cur[axis] = Snap(v, snapping);
        (x.*set)(cur);
      },
      end, duration);
}

// The local flag picks the rotation for both reading and writing, so the two stay in the same
// space.
Tween Rotate(Transform& t, bool local, Vector3 euler, float duration, RotateMode mode) {
  if (mode == RotateMode::Fast || mode == RotateMode::FastBeyond360) {
    Tween tw = MakeShortcut<Vector3, Transform>(
        t, [local](Transform& x) { return local ? x.localEulerAngles() : x.eulerAngles(); },
        [local](Transform& x, Vector3 e) {
          if (local) x.set_localRotation(Quaternion::Euler(e));
          else x.set_rotation(Quaternion::Euler(e));
        },
        euler, duration);
    // The cast is unchecked and relies on MakeShortcut<Vector3> having made a Tweener<Vector3>. Of
    // the two modes on this path, only Fast turns wrapping on.
    static_cast<detail::Tweener<Vector3>&>(*tw.core()).wrapEuler = mode == RotateMode::Fast;
    return tw;
  }
  // Axis-add modes: each update applies the increment of the eased angle since the last one.
  const bool worldAxes = mode == RotateMode::WorldAxisAdd;
  Ref<Transform> ref(&t);
  // This tween has no getter or end value. It works from the change in progress, so rotation
  // applied by other code during the tween is kept and added to.
  auto core = std::make_shared<detail::ProgressTweener>(
      [ref, local, worldAxes, euler](float previous, float now) {
        // With euler (0, 90, 0), moving from progress 0.25 to 0.5 gives a step of 22.5 degrees
        // about y. Progress that falls, as in a yoyo loop, gives a negative step and turns the
        // object back.
        const Quaternion step = Quaternion::Euler(euler * (now - previous));
        Transform& x = *ref;
        const Quaternion cur = local ? x.localRotation() : x.rotation();
        // The order matters: the step on the left turns about the fixed outer axes, on the right
        // about the object's own axes. When local is set, the outer axes are those of the parent.
        const Quaternion next = worldAxes ? step * cur : cur * step;
        if (local) x.set_localRotation(next);
        else x.set_rotation(next);
      },
      duration);
  // This path does not go through MakeShortcut, so it sets the links itself, before the core is
  // registered. LinksAlive depends on both of them.
  core->target = detail::Link::Of(t);
  if (GameObject* go = t.ownerUnchecked()) core->owner = detail::Link::Of(static_cast<const Object&>(*go));
  return Tween(detail::Register(std::move(core)));
}

}  // namespace

Tween DOMove(Transform& t, Vector3 end, float d, bool snap) {
  return Whole(t, &Transform::position, &Transform::set_position, end, d, snap);
}
// Axis numbers here and below are the vector's index: 0 for x, 1 for y, 2 for z.
Tween DOMoveX(Transform& t, float end, float d, bool snap) {
  return Axis(t, &Transform::position, &Transform::set_position, 0, end, d, snap);
}
Tween DOMoveY(Transform& t, float end, float d, bool snap) {
  return Axis(t, &Transform::position, &Transform::set_position, 1, end, d, snap);
}
Tween DOMoveZ(Transform& t, float end, float d, bool snap) {
  return Axis(t, &Transform::position, &Transform::set_position, 2, end, d, snap);
}
Tween DOLocalMove(Transform& t, Vector3 end, float d, bool snap) {
  return Whole(t, &Transform::localPosition, &Transform::set_localPosition, end, d, snap);
}
Tween DOLocalMoveX(Transform& t, float end, float d, bool snap) {
  return Axis(t, &Transform::localPosition, &Transform::set_localPosition, 0, end, d, snap);
}
Tween DOLocalMoveY(Transform& t, float end, float d, bool snap) {
  return Axis(t, &Transform::localPosition, &Transform::set_localPosition, 1, end, d, snap);
}
Tween DOLocalMoveZ(Transform& t, float end, float d, bool snap) {
  return Axis(t, &Transform::localPosition, &Transform::set_localPosition, 2, end, d, snap);
}

Tween DORotate(Transform& t, Vector3 euler, float d, RotateMode mode) { return Rotate(t, false, euler, d, mode); }
Tween DOLocalRotate(Transform& t, Vector3 euler, float d, RotateMode mode) { return Rotate(t, true, euler, d, mode); }

// The rotation is tweened as one quaternion, so no Euler angles are involved and there is no
// RotateMode to choose.
Tween DORotateQuaternion(Transform& t, Quaternion end, float d) {
  return MakeShortcut<Quaternion, Transform>(
      t, [](Transform& x) { return x.rotation(); }, [](Transform& x, Quaternion q) { x.set_rotation(q); }, end, d);
}
Tween DOLocalRotateQuaternion(Transform& t, Quaternion end, float d) {
  return MakeShortcut<Quaternion, Transform>(
      t, [](Transform& x) { return x.localRotation(); }, [](Transform& x, Quaternion q) { x.set_localRotation(q); },
      end, d);
}

// Scale is not rounded, since snapping would turn a fractional scale such as 0.4 into 0.
Tween DOScale(Transform& t, Vector3 end, float d) {
  return Whole(t, &Transform::localScale, &Transform::set_localScale, end, d, false);
}
// One number sets all three axes: 2 becomes (2, 2, 2).
Tween DOScale(Transform& t, float end, float d) { return DOScale(t, Vector3(end, end, end), d); }
// Replaces x alone; y and z are read back at each write, so a scale that is not uniform keeps its
// other axes.
Tween DOScaleX(Transform& t, float end, float d) {
  return Axis(t, &Transform::localScale, &Transform::set_localScale, 0, end, d, false);
}
Tween DOScaleY(Transform& t, float end, float d) {
  return Axis(t, &Transform::localScale, &Transform::set_localScale, 1, end, d, false);
}
Tween DOScaleZ(Transform& t, float end, float d) {
  return Axis(t, &Transform::localScale, &Transform::set_localScale, 2, end, d, false);
}

}  // namespace engine::tween
