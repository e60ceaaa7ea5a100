/*
 * Turns a property's getter and setter into a registered tween that also knows which object it
 * belongs to. MakeShortcut wraps the two functions in closures over the target, hands them to
 * DOTween::To, then records the target and its game object as links on the new core. Those links
 * are what later let the manager find the tween by object and drop it once the object is
 * destroyed. T is deduced from endValue alone, because type_identity_t keeps the function
 * arguments out of deduction and so lets plain lambdas convert.
 */
#pragma once
// Shortcuts: the first argument is the tween's target; its game object is the owner.
#include <functional>
#include <type_traits>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

// The common form of every shortcut: a tween of one property of a component, killed silently with it.
template <TweenValue T, class C>
Tween MakeShortcut(C& target, std::type_identity_t<std::function<T(C&)>> getter,
                   std::type_identity_t<std::function<void(C&, T)>> setter, T endValue, float duration) {
  // The closures outlive this call, so they capture a Ref, which identifies the object by slot and
  // generation, instead of the C& parameter.
  Ref<C> ref(&target);
  Tween t = DOTween::To<T>([ref, getter] { return getter(*ref); }, [ref, setter](T v) { setter(*ref, v); },
                           endValue, duration);
  t.core()->target = detail::Link::Of(target);
  if constexpr (std::is_base_of_v<Component, C>) {
    // A component without a game object leaves the owner link unset, and an unset link counts as
    // alive.
    if (GameObject* go = static_cast<const Component&>(target).ownerUnchecked())
      t.core()->owner = detail::Link::Of(static_cast<const Object&>(*go));
  }
  return t;
}

Tween DOMove(Transform& t, Vector3 end, float duration, bool snapping = false);
Tween DOMoveX(Transform& t, float end, float duration, bool snapping = false);
Tween DOMoveY(Transform& t, float end, float duration, bool snapping = false);
Tween DOMoveZ(Transform& t, float end, float duration, bool snapping = false);
Tween DOLocalMove(Transform& t, Vector3 end, float duration, bool snapping = false);
Tween DOLocalMoveX(Transform& t, float end, float duration, bool snapping = false);
Tween DOLocalMoveY(Transform& t, float end, float duration, bool snapping = false);
Tween DOLocalMoveZ(Transform& t, float end, float duration, bool snapping = false);
Tween DORotate(Transform& t, Vector3 euler, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform& t, Vector3 euler, float duration, RotateMode mode = RotateMode::Fast);
Tween DORotateQuaternion(Transform& t, Quaternion end, float duration);
Tween DOLocalRotateQuaternion(Transform& t, Quaternion end, float duration);
Tween DOScale(Transform& t, Vector3 end, float duration);
Tween DOScale(Transform& t, float end, float duration);
Tween DOScaleX(Transform& t, float end, float duration);
Tween DOScaleY(Transform& t, float end, float duration);
Tween DOScaleZ(Transform& t, float end, float duration);

}  // namespace engine::tween
