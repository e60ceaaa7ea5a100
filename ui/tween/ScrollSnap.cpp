/*
 * Runs a snapping carousel and the fading of its entries. EndDrag picks CurrentIndex, Update eases
 * the content towards that entry and sets the scrollbar, and LateUpdate shifts the parallax layer
 * by what the content moved since the last frame. Start must have measured the spacing first;
 * until then these steps are skipped. CarouselItemFade works on its own from world positions.
 */
#include "ui/tween/ScrollSnap.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

void ScrollSnap::Reflect(engine::TypeBuilder<ScrollSnap>& type) {
  type.Field("Content", &ScrollSnap::Content)
      .Field("Items", &ScrollSnap::Items)
      .Field("Center", &ScrollSnap::Center)
      .Field("CurrentIndex", &ScrollSnap::CurrentIndex)
      .Field("Scrollbar", &ScrollSnap::Scrollbar)
      .Field("ParallaxLayer", &ScrollSnap::ParallaxLayer)
      .Field("SnapVelocity", &ScrollSnap::SnapVelocity)
      .Method("BeginDrag", &ScrollSnap::BeginDrag)
      .Method("EndDrag", &ScrollSnap::EndDrag)
      .Method("JumpTo", &ScrollSnap::JumpTo)
      .Method("ResetScroll", &ScrollSnap::ResetScroll);
}

void ScrollSnap::Start() {
  View = engine::Ref<engine::ui::RectTransform>(static_cast<engine::ui::RectTransform*>(&transform()));
  ScrollRect = GetComponent<engine::ui::ScrollRect>();
  // EndDrag writes one distance per entry into this list, so Items must not grow after Start.
  Distances.assign(Items.size(), 0.0f);
  // The spacing is measured between the first two entries: with fewer the carousel does not start.
  if (Items.size() < 2) {
    engine::Debug::LogError("ScrollSnap: needs at least two entries on " + gameObject()->name());
    return;
  }
  // The fraction is cut off: entries 400.6 apart give a spacing of 400.
  Spacing = static_cast<int>(std::fabs(Items[0]->anchoredPosition().x - Items[1]->anchoredPosition().x));
  if (Scrollbar) ScrollbarSize = Scrollbar->size();
  started_ = true;
}

void ScrollSnap::Update() {
  if (!started_) return;
  engine::Vector2 at = Content->anchoredPosition();
  // Easing waits until the finger is off and the scroll rect's own glide has slowed to
  // SnapVelocity, so the two do not pull against each other.
  if (!Dragging && std::fabs(ScrollRect->velocity().x) <= static_cast<float>(SnapVelocity)) {
    // With a spacing of 400, entry 2 rests at -800. At 60 frames a second each frame covers about
    // a sixth of the way left, and Lerp's clamp keeps a long frame from overshooting.
    const int target = -(CurrentIndex * Spacing);
    at.x = engine::Mathf::Lerp(at.x, static_cast<float>(target), engine::Time::deltaTime() * 10.0f);
    Content->set_anchoredPosition(at);
  }
  if (Scrollbar) {
    const float range = static_cast<float>(Spacing) * static_cast<float>(Items.size() - 1);
    // Maps the first entry to 0.025 and the last to 0.975. With five entries 400 apart the range
    // is 1600, so -800 gives 0.5.
    const float p = at.x / range * -0.95f + 0.025f;
    const float overshoot = (p > 1.0f || p < 0.0f) ? std::fabs(std::fmod(p, 1.0f)) : 0.0f;
    // Past either end the handle shrinks by the overshoot: a p of 1.1 or -0.1 takes off 0.1.
    // Starting from the size saved in Start keeps the shrinking from adding up.
    Scrollbar->set_size(ScrollbarSize - overshoot);
    Scrollbar->set_value(p);
  }
}

// The content has moved by the late update (the scroll rect's inertia runs in the frame's UI step).
void ScrollSnap::LateUpdate() {
  if (!started_) return;
  // The layer must move before the reference is stored, or the difference would be zero.
  MoveParallax();
  StoreParallaxReference();
}

void ScrollSnap::BeginDrag() { Dragging = true; }

void ScrollSnap::EndDrag() {
  Dragging = false;
  if (!started_) return;
  const float vx = ScrollRect->velocity().x;
  const float centre = Center->position().x;
  const std::size_t last = Items.size() - 1;
  for (std::size_t i = 0; i < Items.size(); ++i) {
    // Positive when the entry lies left of the centre. Say the current entry is 100 to the left
    // and still moving left, and the next one is 300 to the right: the weight makes it 600, so the
    // next one wins. A velocity of zero counts as moving away too.
    const float d = centre - Items[i]->position().x;
    float distance = std::fabs(d);
    if (static_cast<int>(i) == CurrentIndex && ((d <= 0.0f && vx >= 0.0f) || (d >= 0.0f && vx <= 0.0f))) {
      distance *= 6.0f;  // moving away from the centre: favour the neighbour it heads for
    }
    // Without this the end entries could lose to the neighbour behind them: a last entry pulled
    // 100 to the left would weigh 600 against 500 for the one before it at a spacing of 400.
    // Dividing brings it back to 100.
    if (i == 0 && d < 0.0f) {
      distance /= 6.0f;  // pulled right past the start
    } else if (i == last && d > 0.0f) {
      distance /= 6.0f;  // pulled left past the end
    }
    Distances[i] = distance;
  }
  float smallest = Distances[0];
  for (float d : Distances) smallest = std::min(smallest, d);
  for (std::size_t i = 0; i < Distances.size(); ++i) {
    // Comparing floats exactly works because smallest is a copy of one of these values.
    if (Distances[i] == smallest) CurrentIndex = static_cast<int>(i);  // ties go to the rightmost entry
  }
}

// Number 3 with a spacing of 400 puts the content at -800 and sets the index to 2, the same place
// Update aims for, so nothing eases back. The number is not checked and must lie between 1 and the
// number of entries.
void ScrollSnap::JumpTo(int number) {
  engine::Vector2 at = Content->anchoredPosition();
  at.x = static_cast<float>((1 - number) * Spacing);
  Content->set_anchoredPosition(at);
  CurrentIndex = number - 1;
}

void ScrollSnap::ResetScroll() {
  engine::Vector2 at = Content->anchoredPosition();
  at.x = 0.0f;
  Content->set_anchoredPosition(at);
}

void ScrollSnap::MoveParallax() {
  const engine::Vector2 layer = ParallaxLayer->anchoredPosition();
  // The layer follows at two thirds of the content's movement: 30 to the right moves it by 20. The
  // remainder keeps its sign and the offset within 256 either way, so 270 becomes 14.
  const float x = std::fmod(layer.x + (LastContentX - Content->anchoredPosition().x) / -1.5f, 256.0f);
  const float y = std::fmod(layer.y + (LastViewY - View->anchoredPosition().y) / -1.5f, 256.0f);
  ParallaxLayer->set_anchoredPosition({x, y});
}

void ScrollSnap::StoreParallaxReference() {
  LastContentX = Content->anchoredPosition().x;
  LastViewY = View->anchoredPosition().y;
}

// ---------------------------------------------------------------------------------------------

void CarouselItemFade::Reflect(engine::TypeBuilder<CarouselItemFade>& type) {
  type.Field("Width", &CarouselItemFade::Width)
      .Field("FadeRight", &CarouselItemFade::FadeRight)
      .Field("FadeLeft", &CarouselItemFade::FadeLeft);
}

void CarouselItemFade::Start() {
  Button = GetComponent<engine::ui::Button>();
  Group = GetComponent<engine::ui::CanvasGroup>();
  // Update compares world positions, so the width is scaled to world units once: 600 at a scale of
  // 0.5 becomes 300.
  Width = static_cast<int>(static_cast<float>(Width) * transform().lossyScale().x);
  // Must be read before Update first changes the group, as it is the value restored when the entry
  // is visible again.
  InitialInteractable = Group->interactable();
}

void CarouselItemFade::Update() {
  const float dx = transform().position().x - transform().root()->position().x;
  // With a width of 600 the entry is fully opaque up to a distance of 60 and falls below 0.2
  // beyond about 540, where it stops taking input.
  float alpha = 1.1f - std::fabs(dx) / static_cast<float>(Width);
  if (dx > 0.0f && !FadeRight) alpha = 1.0f;
  if (dx < 0.0f && !FadeLeft) alpha = 1.0f;
  Group->set_alpha(alpha);
  if (Group->alpha() < 0.2f) {
    Button->set_interactable(false);
    Group->set_interactable(false);
    Group->set_blocksRaycasts(false);
  } else {
    Button->set_interactable(true);
    Group->set_interactable(InitialInteractable);
    Group->set_blocksRaycasts(true);
  }
}
