/*
 * Turns pointer events into control states, values and callbacks. Selectable counts the pointers
 * pressing and hovering over it, picks one state from them and fades its target graphic to the
 * matching color; the button, toggle and slider add their own behavior to those events. A toggle
 * and its group find each other by scanning the live objects, so the group keeps no member list.
 * ScrollRect moves its content while dragged, and its per-frame step measures the drag speed and
 * then carries on with inertia or a spring.
 */
#include "engine/ui/Selectable.h"

#include <cmath>

namespace engine::ui {

bool Selectable::IsInteractable() const {
  // Without an owner only the component's own flag counts; otherwise the state from GroupStateOf
  // must allow it too.
  return interactable_ && (!ownerUnchecked() || GroupStateOf(*ownerUnchecked()).interactable);
}

// The order of the tests sets the priority: a disabled control looks disabled even while pressed,
// and a press wins over hover.
Selectable::SelectionState Selectable::Evaluate() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pressedPointers_ > 0) return SelectionState::Pressed;
  if (hoverPointers_ > 0) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::ApplyState(SelectionState s, bool instant) {
  // Recorded before the early return, so the state stays current even when there is nothing to
  // tint.
  state_ = s;
  if (transition_ != Transition::ColorTint || !targetGraphic_) return;
  const Color c = s == SelectionState::Disabled      ? colors_.disabledColor
                  : s == SelectionState::Pressed     ? colors_.pressedColor
                  : s == SelectionState::Highlighted ? colors_.highlightedColor
                                                     : colors_.normalColor;
  targetGraphic_->CrossFadeColor(c * colors_.colorMultiplier, instant ? 0.0f : colors_.fadeDuration, true, true);
}

// UpdateCanvases also calls this every frame, which is how a change in the surrounding group's
// state shows up without a pointer event. The comparison keeps an unchanged state from restarting
// its fade.
void Selectable::UpdateState(bool instant) {
  const SelectionState s = Evaluate();
  if (s != state_ || instant) ApplyState(s, instant);
}

void Selectable::set_interactable(bool v) {
  interactable_ = v;
  // Forgets held presses, so enabling the control again does not bring it back as Pressed. Hover
  // counts stay, as the pointer may still be over it.
  if (!v) pressedPointers_ = 0;
  UpdateState();
}

void Selectable::set_colors(ColorBlock c) {
  colors_ = c;
  // Goes straight to ApplyState, because the state itself is often unchanged and the new colors
  // must still be applied.
  ApplyState(Evaluate(), true);
}

void Selectable::OnPointerDown(PointerEventData&) {
  // A count rather than a flag: with two pointers down, releasing one leaves the control pressed.
  ++pressedPointers_;
  UpdateState();
}
void Selectable::OnPointerUp(PointerEventData&) {
  // The count may have been cleared while the pointer was down, by a disable or by
  // set_interactable(false), so it must not drop below zero.
  if (pressedPointers_ > 0) --pressedPointers_;
  UpdateState();
}
void Selectable::OnPointerEnter(PointerEventData&) {
  ++hoverPointers_;
  UpdateState();
}
void Selectable::OnPointerExit(PointerEventData&) {
  if (hoverPointers_ > 0) --hoverPointers_;
  UpdateState();
}

void Selectable::OnEngineEnable() {
  if (!targetGraphic_) targetGraphic_ = GetComponent<Graphic>();
  ApplyState(Evaluate(), true);
}

void Selectable::OnEngineDisable() {
  // Stale counts would show the control pressed or highlighted when it is enabled again. No tint
  // is applied here; OnEngineEnable applies one from scratch.
  pressedPointers_ = hoverPointers_ = 0;
  state_ = SelectionState::Normal;
}

void Selectable::Reflect(TypeBuilder<Selectable>& b) {
  b.Field("interactable", &Selectable::interactable_)
      .Field("colors", &Selectable::colors_)
      .Field("transition", &Selectable::transition_)
      .Field("targetGraphic", &Selectable::targetGraphic_);
}

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != InputButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::Reflect(TypeBuilder<Button>& b) { b.Field("onClick", &Button::onClick); }

void Toggle::Set(bool v, bool notify) {
  if (v == isOn_) return;
  if (!v && group_ && !group_->allowSwitchOff && !notify) return;
  isOn_ = v;
  if (graphic) graphic->CrossFadeAlpha(v ? 1.0f : 0.0f, 0.0f, true);
  // Runs before this toggle's own event, so its listeners find the other members already off.
  // Those members raise their events even when notify is false.
  if (v && group_) group_->NotifyToggleOn(*this);
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::set_isOn(bool v) { Set(v, true); }
void Toggle::SetIsOnWithoutNotify(bool v) { Set(v, false); }
void Toggle::set_group(Ref<ToggleGroup> g) {
  group_ = g;
  // A toggle that joins while on takes over as the group's active one.
  if (isOn_ && g) g->NotifyToggleOn(*this);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != InputButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  // In a group that needs one toggle on, clicking the active one does nothing; it goes off when
  // another member is switched on.
  if (isOn_ && group_ && !group_->allowSwitchOff) return;
  set_isOn(!isOn_);
}

void Toggle::Reflect(TypeBuilder<Toggle>& b) {
  b.Field("isOn", &Toggle::isOn_)
      .Field("group", &Toggle::group_)
      .Field("graphic", &Toggle::graphic)
      .Field("onValueChanged", &Toggle::onValueChanged);
}

// Switches off every other member that is on, writing isOn_ directly and so bypassing the checks
// in Set. Members are found by comparing their group pointer across all objects, so the cost grows
// with the object count.
void ToggleGroup::NotifyToggleOn(Toggle& on) {
  for (Object* o : engine::detail::ObjectsInCreationOrder()) {
    auto* t = dynamic_cast<Toggle*>(o);
    if (!t || t == &on || t->isMarkedForDestroy() || t->group_.get() != this || !t->isOn_) continue;
    t->isOn_ = false;
    if (t->graphic) t->graphic->CrossFadeAlpha(0.0f, 0.0f, true);
    t->onValueChanged.Invoke(false);
  }
}

// Inactive and disabled toggles count too; only those marked for destruction are left out.
bool ToggleGroup::AnyTogglesOn() const {
  for (Object* o : engine::detail::ObjectsInCreationOrder())
    if (auto* t = dynamic_cast<Toggle*>(o); t && !t->isMarkedForDestroy() && t->group().get() == this && t->isOn())
      return true;
  return false;
}

// Each member that was on raises its event while allowSwitchOff is temporarily true; the saved
// setting returns afterwards.
void ToggleGroup::SetAllTogglesOff() {
  const bool saved = allowSwitchOff;
  allowSwitchOff = true;
  for (Object* o : engine::detail::ObjectsInCreationOrder())
    if (auto* t = dynamic_cast<Toggle*>(o); t && !t->isMarkedForDestroy() && t->group().get() == this) t->set_isOn(false);
  allowSwitchOff = saved;
}

void ToggleGroup::Reflect(TypeBuilder<ToggleGroup>& b) { b.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

float Slider::Clamp(float v) const {
  // Sorting the limits allows a reversed range: minValue_ 10 and maxValue_ 0 clamp to 0 through
  // 10.
  const float lo = minValue_ < maxValue_ ? minValue_ : maxValue_;
  const float hi = minValue_ < maxValue_ ? maxValue_ : minValue_;
  float c = Mathf::Clamp(v, lo, hi);
  if (wholeNumbers_) c = Mathf::Round(c);
  return c;
}

void Slider::Set(float v, bool notify) {
  const float c = Clamp(v);
  // Compared after clamping, so on a 0 to 1 slider already at 1, setting 5 changes nothing and
  // raises no event.
  if (c == value_) return;
  value_ = c;
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::set_value(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  // An empty range has no meaningful fraction, so it reads as zero.
  if (Mathf::Approximately(minValue_, maxValue_)) return 0.0f;
  return Mathf::InverseLerp(minValue_, maxValue_, value_);
}

void Slider::set_normalizedValue(float v) { set_value(Mathf::Lerp(minValue_, maxValue_, v)); }

// Maps the pointer to a fraction of the slider's own rect. With xMin -100, width 200 and a local x
// of 50 the fraction is 0.75, or 0.25 for RightToLeft.
void Slider::SetFromPointer(const PointerEventData& e) {
  auto* rt = dynamic_cast<RectTransform*>(&transform());
  if (!rt) return;
  const Vector3 local = rt->InverseTransformPoint(Vector3(e.position.x, e.position.y, 0.0f));
  const Rect r = rt->rect();
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const float size = vertical ? r.height : r.width;
  // Written as a negation so that a NaN size is rejected as well as zero, before the division.
  if (!(size > 0.0f)) return;
  float t = vertical ? (local.y - r.yMin()) / size : (local.x - r.xMin()) / size;
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.0f - t;
  set_normalizedValue(Mathf::Clamp01(t));
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  SetFromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
  // Checked on each drag event, so a slider disabled in mid-drag stops following the pointer.
  if (IsInteractable()) SetFromPointer(e);
}

void Slider::Reflect(TypeBuilder<Slider>& b) {
  b.Field("minValue", &Slider::minValue_)
      .Field("maxValue", &Slider::maxValue_)
      .Field("wholeNumbers", &Slider::wholeNumbers_)
      .Field("value", &Slider::value_)
      .Field("direction", &Slider::direction)
      .Field("onValueChanged", &Slider::onValueChanged);
}

void Scrollbar::set_value(float v) {
  float c = Mathf::Clamp01(v);
  // The steps include both ends, so 5 steps make 4 intervals: 0.3 becomes 1.2, rounds to 1 and
  // gives 0.25. With 0 or 1 steps the value stays continuous.
  if (numberOfSteps > 1) c = Mathf::Round(c * static_cast<float>(numberOfSteps - 1)) / static_cast<float>(numberOfSteps - 1);
  if (c == value_) return;
  value_ = c;
  onValueChanged.Invoke(value_);
}

void Scrollbar::Reflect(TypeBuilder<Scrollbar>& b) {
  b.Field("size", &Scrollbar::size_)
      .Field("value", &Scrollbar::value_)
      .Field("numberOfSteps", &Scrollbar::numberOfSteps)
      .Field("direction", &Scrollbar::direction)
      .Field("onValueChanged", &Scrollbar::onValueChanged);
}

RectTransform* ScrollRect::ViewRect() const {
  if (viewport) return viewport.get();
  return dynamic_cast<RectTransform*>(&transform());
}

// Callers must have checked content and ViewRect() first, as both are dereferenced here. Two
// opposite corners are enough while the content is not rotated relative to the view; the min and
// max handle mirrored axes.
Rect ScrollRect::ContentInView() const {
  RectTransform* view = ViewRect();
  std::array<Vector3, 4> c;
  content->GetWorldCorners(c);
  const Vector3 a = view->InverseTransformPoint(c[0]), b = view->InverseTransformPoint(c[2]);
  return Rect::MinMaxRect(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y));
}

// Returns the correction that would bring the content, once moved by delta, back to covering the
// view. For a view of 0 to 100 and content from -20 to 90 it is 10, which closes the gap at the
// max edge.
Vector2 ScrollRect::OffsetOutside(Vector2 delta) const {
  if (!content || !ViewRect() || movementType == MovementType::Unrestricted) return {0.0f, 0.0f};
  const Rect view = ViewRect()->rect();
  Rect c = ContentInView();
  c.x += delta.x;
  c.y += delta.y;
  Vector2 offset(0.0f, 0.0f);
  auto axis = [](float cMin, float cMax, float vMin, float vMax) {
    if (cMax - cMin < vMax - vMin) return vMax - cMax;  // content smaller than the view: keep it at the top/left
    if (cMin > vMin) return vMin - cMin;
    if (cMax < vMax) return vMax - cMax;
    return 0.0f;
  };
  if (horizontal) offset.x = axis(c.xMin(), c.xMax(), view.xMin(), view.xMax());
  if (vertical) offset.y = axis(c.yMin(), c.yMax(), view.yMin(), view.yMax());
  return offset;
}

Vector2 ScrollRect::normalizedPosition() const {
  if (!content || !ViewRect()) return {0.0f, 0.0f};
  const Rect view = ViewRect()->rect();
  const Rect c = ContentInView();
  auto axis = [](float cMin, float cSize, float vMin, float vSize) {
    // Content that fits has no scroll range; this also avoids dividing by zero when the sizes are
    // equal.
    if (cSize <= vSize) return cMin > vMin ? 1.0f : 0.0f;
    // With a view of 0 to 100 and content 300 wide starting at -50, this is 50 / 200 = 0.25.
    return (vMin - cMin) / (cSize - vSize);
  };
  return {axis(c.xMin(), c.width, view.xMin(), view.width), axis(c.yMin(), c.height, view.yMin(), view.height)};
}

void ScrollRect::set_normalizedPosition(Vector2 p) {
  set_horizontalNormalizedPosition(p.x);
  set_verticalNormalizedPosition(p.y);
}

void ScrollRect::set_horizontalNormalizedPosition(float v) {
  if (!content || !ViewRect()) return;
  const Rect view = ViewRect()->rect();
  const Rect c = ContentInView();
  // Inverse of normalizedPosition: 0.25 with content 300 wide in a view 100 wide puts the
  // content's min edge 50 before the view's. The input is not clamped.
  const float target = view.xMin() - v * (c.width - view.width);
  content->set_anchoredPosition(content->anchoredPosition() + Vector2(target - c.xMin(), 0.0f));
}

void ScrollRect::set_verticalNormalizedPosition(float v) {
  if (!content || !ViewRect()) return;
  const Rect view = ViewRect()->rect();
  const Rect c = ContentInView();
  const float target = view.yMin() - v * (c.height - view.height);
  content->set_anchoredPosition(content->anchoredPosition() + Vector2(0.0f, target - c.yMin()));
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
  if (!content) return;
  dragging_ = true;
  // Grabbing the content stops any inertia left from an earlier drag.
  velocity_ = Vector2(0.0f, 0.0f);
  lastContentPosition_ = content->anchoredPosition();
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!content || !dragging_) return;
  // The pointer delta is divided by the content's world scale so the content keeps pace with the
  // pointer; a zero scale falls back to 1 to avoid dividing by zero.
  const float scale = content->lossyScale().x != 0.0f ? content->lossyScale().x : 1.0f;
  Vector2 delta = e.delta / scale;
  if (!horizontal) delta.x = 0.0f;
  if (!vertical) delta.y = 0.0f;
  Vector2 next = content->anchoredPosition() + delta;
  // Clamped movement is corrected at once. Elastic content may be dragged past the edge, and
  // StepMovement pulls it back after release.
  if (movementType == MovementType::Clamped) next = next + OffsetOutside(next - content->anchoredPosition());
  content->set_anchoredPosition(next);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::StepMovement(float dt) {
  if (!content || !(dt > 0.0f)) return;
  const Vector2 before = content->anchoredPosition();
  if (dragging_) {
    // Blends the speed of the last step into the velocity, so a single jerky frame does not decide
    // the throw. At dt 0.02 the new speed weighs 0.2.
    if (inertia) velocity_ = Vector2::Lerp(velocity_, (before - lastContentPosition_) / dt, dt * 10.0f);
    lastContentPosition_ = before;
    return;
  }
  Vector2 position = before;
  const Vector2 offset = OffsetOutside(Vector2(0.0f, 0.0f));
  for (int axis = 0; axis < 2; ++axis) {
    float& p = axis == 0 ? position.x : position.y;
    float& v = axis == 0 ? velocity_.x : velocity_.y;
    float& ev = axis == 0 ? elasticVelocity_.x : elasticVelocity_.y;
    const float off = axis == 0 ? offset.x : offset.y;
    if (movementType == MovementType::Elastic && off != 0.0f) {
      p = Mathf::SmoothDamp(p, p + off, ev, elasticity, Mathf::Infinity, dt);
      // Hands the spring's speed to the inertia, so motion continues smoothly once the content is
      // back inside.
      v = ev;
    } else if (inertia) {
      // Raising the rate to dt makes the decay independent of frame rate: a rate of 0.25 halves
      // the speed in a step of 0.5, and two such steps leave a quarter.
      v *= static_cast<float>(std::pow(static_cast<double>(decelerationRate), static_cast<double>(dt)));
      // Exponential decay never reaches zero by itself; this cutoff lets the content come to rest
      // and the change events end.
      if (Mathf::Abs(v) < 1.0f) v = 0.0f;
      p += v * dt;
    } else {
      v = 0.0f;
    }
  }
  if (movementType == MovementType::Clamped) position = position + OffsetOutside(position - before);
  if (!(position == before)) {
    content->set_anchoredPosition(position);
    onValueChanged.Invoke(normalizedPosition());
  }
  lastContentPosition_ = position;
}

void ScrollRect::Reflect(TypeBuilder<ScrollRect>& b) {
  b.Field("content", &ScrollRect::content)
      .Field("viewport", &ScrollRect::viewport)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Field("inertia", &ScrollRect::inertia)
      .Field("movementType", &ScrollRect::movementType)
      .Field("elasticity", &ScrollRect::elasticity)
      .Field("decelerationRate", &ScrollRect::decelerationRate)
      .Field("onValueChanged", &ScrollRect::onValueChanged);
}

}  // namespace engine::ui
