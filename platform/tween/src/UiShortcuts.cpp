/*
 * Builds tweens for UI components: layout rectangles, canvas groups, graphics, images and sliders.
 * Each function wraps the component in a Ref, captures it in a getter and a setter, and passes
 * both to Shortcut, which creates the tween and makes the component its target. Functions that
 * change one part of a value read the other parts back at each write.
 */
#include "engine/tween/UiShortcuts.h"

namespace engine::tween {

namespace {

// T is named by the caller because it cannot be deduced from a lambda passed as a std::function; C
// follows from the target.
template <class T, class C>
Tween Shortcut(C& target, std::function<T()> get, std::function<void(T)> set, T end, float duration) {
  Tween t = DOTween::To<T>(Ref<Object>(target.gameObject()), std::move(get), std::move(set), end, duration);
  // To is given the game object, so this call is what makes HasTarget match the component itself.
  t.SetTarget(static_cast<const Object&>(target));
  return t;
}

float Snap(float v, bool snapping) { return snapping ? Mathf::Round(v) : v; }

}  // namespace

Tween DOAnchorPos(ui::RectTransform& target, Vector2 end, float duration, bool snapping) {
  // The lambdas run after this function has returned, so they hold their own copy of the Ref. The
  // same holds for the functions below.
  Ref<ui::RectTransform> r(&target);
  return Shortcut<Vector2>(target, [r] { return r->anchoredPosition(); },
                           [r, snapping](Vector2 v) { r->set_anchoredPosition(Vector2(Snap(v.x, snapping), Snap(v.y, snapping))); },
                           end, duration);
}

// y is read again at each write, so DOAnchorPosY can run on the same rectangle at the same time.
Tween DOAnchorPosX(ui::RectTransform& target, float end, float duration, bool snapping) {
  Ref<ui::RectTransform> r(&target);
  return Shortcut<float>(target, [r] { return r->anchoredPosition().x; },
                         [r, snapping](float x) { r->set_anchoredPosition(Vector2(Snap(x, snapping), r->anchoredPosition().y)); },
                         end, duration);
}

// Mirror of the x version: x is read back and only the new y is rounded.
Tween DOAnchorPosY(ui::RectTransform& target, float end, float duration, bool snapping) {
  Ref<ui::RectTransform> r(&target);
  return Shortcut<float>(target, [r] { return r->anchoredPosition().y; },
                         [r, snapping](float y) { r->set_anchoredPosition(Vector2(r->anchoredPosition().x, Snap(y, snapping))); },
                         end, duration);
}

// Each component is rounded by itself: (10.4, 20.6) is written as (10, 21).
Tween DOSizeDelta(ui::RectTransform& target, Vector2 end, float duration, bool snapping) {
  Ref<ui::RectTransform> r(&target);
  return Shortcut<Vector2>(target, [r] { return r->sizeDelta(); },
                           [r, snapping](Vector2 v) { r->set_sizeDelta(Vector2(Snap(v.x, snapping), Snap(v.y, snapping))); },
                           end, duration);
}

// Offers no snapping, because rounding would lose fractional pivots such as 0.4.
Tween DOPivot(ui::RectTransform& target, Vector2 end, float duration) {
  Ref<ui::RectTransform> r(&target);
  return Shortcut<Vector2>(target, [r] { return r->pivot(); }, [r](Vector2 v) { r->set_pivot(v); }, end, duration);
}

// y comes from the current pivot at each write, so this can be combined with DOPivotY.
Tween DOPivotX(ui::RectTransform& target, float end, float duration) {
  Ref<ui::RectTransform> r(&target);
  return Shortcut<float>(target, [r] { return r->pivot().x; },
                         [r](float x) { r->set_pivot(Vector2(x, r->pivot().y)); }, end, duration);
}

Tween DOPivotY(ui::RectTransform& target, float end, float duration) {
  Ref<ui::RectTransform> r(&target);
  return Shortcut<float>(target, [r] { return r->pivot().y; },
                         [r](float y) { r->set_pivot(Vector2(r->pivot().x, y)); }, end, duration);
}

// The group has an alpha of its own, so no colour has to be read and put back.
Tween DOFade(ui::CanvasGroup& target, float end, float duration) {
  Ref<ui::CanvasGroup> g(&target);
  return Shortcut<float>(target, [g] { return g->alpha(); }, [g](float a) { g->set_alpha(a); }, end, duration);
}

Tween DOFade(ui::Graphic& target, float end, float duration) {
  Ref<ui::Graphic> g(&target);
  return Shortcut<float>(target, [g] { return g->color().a; },
                         [g](float a) {
                           // The colour is read afresh at each write, so red, green and blue
                           // changes made during the fade are kept.
                           Color c = g->color();
                           c.a = a;
                           g->set_color(c);
                         },
                         end, duration);
}

// Writes the alpha as well, so running it together with DOFade on one graphic leaves the alpha to
// whichever writes last.
Tween DOColor(ui::Graphic& target, Color end, float duration) {
  Ref<ui::Graphic> g(&target);
  return Shortcut<Color>(target, [g] { return g->color(); }, [g](Color c) { g->set_color(c); }, end, duration);
}

// The end value is passed on as given, with no range check at this level.
Tween DOFillAmount(ui::Image& target, float end, float duration) {
  Ref<ui::Image> i(&target);
  return Shortcut<float>(target, [i] { return i->fillAmount(); }, [i](float f) { i->set_fillAmount(f); }, end, duration);
}

// With snapping the slider receives whole numbers during the whole tween, and a fractional end is
// rounded too: 7.6 is written as 8.
Tween DOValue(ui::Slider& target, float end, float duration, bool snapping) {
  Ref<ui::Slider> s(&target);
  return Shortcut<float>(target, [s] { return s->value(); }, [s, snapping](float v) { s->set_value(Snap(v, snapping)); },
                         end, duration);
}

}  // namespace engine::tween
