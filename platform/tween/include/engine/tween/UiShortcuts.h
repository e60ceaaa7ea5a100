#pragma once
// Shortcuts on canvas objects; the target is the object the shortcut is called on, the owner its game object.
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine::tween {

Tween DOAnchorPos(ui::RectTransform& target, Vector2 endValue, float duration, bool snapping = false);
Tween DOAnchorPosX(ui::RectTransform& target, float endValue, float duration, bool snapping = false);
Tween DOAnchorPosY(ui::RectTransform& target, float endValue, float duration, bool snapping = false);
Tween DOSizeDelta(ui::RectTransform& target, Vector2 endValue, float duration, bool snapping = false);
Tween DOPivot(ui::RectTransform& target, Vector2 endValue, float duration);
// One pivot axis; the other keeps its current value at each update.
Tween DOPivotX(ui::RectTransform& target, float endValue, float duration);
Tween DOPivotY(ui::RectTransform& target, float endValue, float duration);
Tween DOFade(ui::CanvasGroup& target, float endValue, float duration);
// Graphics include images and text labels: DOFade keeps the current RGB, DOColor writes all four channels.
Tween DOFade(ui::Graphic& target, float endValue, float duration);
Tween DOColor(ui::Graphic& target, Color endValue, float duration);
Tween DOFillAmount(ui::Image& target, float endValue, float duration);
// Writes `value` (clamped by the slider, which notifies its listeners on each change).
Tween DOValue(ui::Slider& target, float endValue, float duration, bool snapping = false);

}  // namespace engine::tween
