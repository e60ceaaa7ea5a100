/*
 * Interactive widgets driven by pointer events: the event system looks for a handler interface on
 * an object or its ancestors, and the widget turns the call into a state change, a new value or an
 * event. Selectable holds the interaction state shared by the button, toggle, slider and
 * scrollbar, and shows it on a target graphic. The toggle and slider also have setters that skip
 * their change event. ScrollRect stands apart from Selectable and splits its work between the drag
 * calls and a late step on unscaled time.
 */
#pragma once
#include "engine/UnityEvent.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// Handed out and taken by value: changing the result of Selectable::colors() has no effect until
// the block is passed back to set_colors().
struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
  Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
  Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
  Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;
  static ColorBlock defaultColorBlock() { return {}; }
};

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
  enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2, Animation = 3 };
  enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

  // The own flag alone: this can be true while a canvas group above makes IsInteractable() false.
  bool interactable() const { return interactable_; }
  void set_interactable(bool v);
  ColorBlock colors() const { return colors_; }
  void set_colors(ColorBlock c);
  Transition transition() const { return transition_; }
  // Only stores the choice; it does not re-evaluate or repaint the current state.
  void set_transition(Transition t) { transition_ = t; }
  Ref<Graphic> targetGraphic() const { return targetGraphic_; }
  void set_targetGraphic(Ref<Graphic> g) { targetGraphic_ = g; }
  Ref<Image> image() const { return targetGraphic_.As<Image>(); }

  // Own flag and every canvas group above.
  bool IsInteractable() const;
  // The state as last stored, not a fresh evaluation: after a canvas group changes, it can be out
  // of date until UpdateState() runs.
  SelectionState currentSelectionState() const { return state_; }
  // Re-evaluates the state (groups may have changed); fades when it changed.
  void UpdateState(bool instant = false);

  void OnPointerDown(PointerEventData&) override;
  void OnPointerUp(PointerEventData&) override;
  void OnPointerEnter(PointerEventData&) override;
  void OnPointerExit(PointerEventData&) override;

  static void Reflect(TypeBuilder<Selectable>& b);

protected:
  void OnEngineEnable() override;
  void OnEngineDisable() override;

private:
  SelectionState Evaluate() const;
  void ApplyState(SelectionState s, bool instant);
  bool interactable_ = true;
  ColorBlock colors_;
  Transition transition_ = Transition::ColorTint;
  Ref<Graphic> targetGraphic_;
  SelectionState state_ = SelectionState::Normal;
  // Counts rather than flags, because the event system tracks each pointer id separately and two
  // touches can be on the same object at once.
  int pressedPointers_ = 0;
  int hoverPointers_ = 0;
};

// The click interface is added here and not in Selectable, so a search for a click handler passes
// over a plain Selectable or a Slider and goes on to the ancestors.
class Button : public Selectable, public IPointerClickHandler {
public:
  UnityEvent<> onClick;
  void OnPointerClick(PointerEventData&) override;
  static void Reflect(TypeBuilder<Button>& b);
};

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
  bool isOn() const { return isOn_; }
  void set_isOn(bool v);
  void SetIsOnWithoutNotify(bool v);
  Ref<ToggleGroup> group() const { return group_; }
  void set_group(Ref<ToggleGroup> g);
  Ref<Graphic> graphic;  // shown while on
  UnityEvent<bool> onValueChanged;
  void OnPointerClick(PointerEventData&) override;
  static void Reflect(TypeBuilder<Toggle>& b);

private:
  // Lets the group reach Set() and isOn_, so it can change a member with or without notification.
  friend class ToggleGroup;
  void Set(bool v, bool notify);
  bool isOn_ = true;
  Ref<ToggleGroup> group_;
};

// Holds no list of its members: the link is stored on the toggle side, in Toggle::group_, so there
// is no second record to keep in step when a toggle changes group.
class ToggleGroup : public Behaviour {
public:
  bool allowSwitchOff = false;
  void NotifyToggleOn(Toggle& toggle);
  bool AnyTogglesOn() const;
  void SetAllTogglesOff();
  static void Reflect(TypeBuilder<ToggleGroup>& b);
};

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
  float minValue() const { return minValue_; }
  // The value is passed through set_value() again to bring it into the new range, which can
  // notify: with 0.2 in [0, 1], a minimum of 0.5 moves it to 0.5. To move a range up, as from [0,
  // 1] to [5, 10], set the maximum first; otherwise the value is clamped while the minimum exceeds
  // the maximum.
  void set_minValue(float v) { minValue_ = v; set_value(value_); }
  float maxValue() const { return maxValue_; }
  void set_maxValue(float v) { maxValue_ = v; set_value(value_); }
  bool wholeNumbers() const { return wholeNumbers_; }
  // Switching this on rounds the current value at once, so 2.4 becomes 2; switching it off again
  // does not bring the fraction back.
  void set_wholeNumbers(bool v) { wholeNumbers_ = v; set_value(value_); }
  float value() const { return value_; }
  void set_value(float v);  // clamped to [min, max], rounded when wholeNumbers; notifies on change
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void set_normalizedValue(float v);
  Direction direction = Direction::LeftToRight;
  UnityEvent<float> onValueChanged;

  // Replaces Selectable's handler for sliders, so the base press handling runs only if this
  // override calls it.
  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  // Drops the drag threshold for this pointer, so the slider follows small movements instead of
  // waiting for pixelDragThreshold pixels.
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  static void Reflect(TypeBuilder<Slider>& b);

private:
  float Clamp(float v) const;
  void SetFromPointer(const PointerEventData& e);
  void Set(float v, bool notify);
  float minValue_ = 0.0f, maxValue_ = 1.0f, value_ = 0.0f;
  bool wholeNumbers_ = false;
};

class Scrollbar : public Selectable {
public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
  float size() const { return size_; }
  // Clamped like the value, so 1.4 is stored as 1, but with no notification.
  void set_size(float v) { size_ = Mathf::Clamp01(v); }
  float value() const { return value_; }
  void set_value(float v);  // clamped to [0, 1]; notifies on change
  int numberOfSteps = 0;
  Direction direction = Direction::LeftToRight;
  UnityEvent<float> onValueChanged;
  static void Reflect(TypeBuilder<Scrollbar>& b);

private:
  float size_ = 0.2f, value_ = 0.0f;
};

class ScrollRect : public Behaviour, public IInitializePotentialDragHandler, public IBeginDragHandler,
                   public IDragHandler, public IEndDragHandler {
public:
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };
  Ref<RectTransform> content, viewport;
  bool horizontal = true, vertical = true, inertia = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f, decelerationRate = 0.135f, scrollSensitivity = 1.0f;
  UnityEvent<Vector2> onValueChanged;

  Vector2 velocity() const { return velocity_; }
  void set_velocity(Vector2 v) { velocity_ = v; }
  Vector2 normalizedPosition() const;
  void set_normalizedPosition(Vector2 p);
  // Computes both axes and returns one; read normalizedPosition() once when both are needed.
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void set_horizontalNormalizedPosition(float v);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void set_verticalNormalizedPosition(float v);
  bool dragging() const { return dragging_; }
  void StopMovement() { velocity_ = Vector2(0.0f, 0.0f); }

  // Comes before any drag has begun, so pressing on coasting content stops it. Unlike the slider,
  // it leaves useDragThreshold alone, so a slightly unsteady press need not become a drag.
  void OnInitializePotentialDrag(PointerEventData&) override { velocity_ = Vector2(0.0f, 0.0f); }
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  // The late update: inertia and the elastic or clamped return, on unscaled time.
  void StepMovement(float unscaledDt);
  static void Reflect(TypeBuilder<ScrollRect>& b);

private:
  RectTransform* ViewRect() const;
  // The content's rect (min, max) in the viewport's space.
  Rect ContentInView() const;
  Vector2 OffsetOutside(Vector2 delta) const;
  bool dragging_ = false;
  Vector2 velocity_{0.0f, 0.0f};
  Vector2 lastContentPosition_{0.0f, 0.0f};
  // Kept apart from velocity_: StopMovement() and a new press clear that one and leave this as it
  // is.
  Vector2 elasticVelocity_{0.0f, 0.0f};
};

}  // namespace engine::ui
