#pragma once
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {
class Button;
class CanvasGroup;
class RectTransform;
class ScrollRect;
class Scrollbar;
}  // namespace engine::ui

// Turns a horizontal scroll rect into a paged carousel: after a drag it picks the entry to rest on,
// eases the content there, drives a scrollbar as the page indicator and moves a tiled layer in parallax.
class ScrollSnap : public engine::MonoBehaviour,
                   public engine::ui::IBeginDragHandler,
                   public engine::ui::IEndDragHandler {
public:
  engine::Ref<engine::ui::RectTransform> Content;
  std::vector<engine::Ref<engine::ui::RectTransform>> Items;
  engine::Ref<engine::Transform> Center;
  int CurrentIndex = 0;  // counted from 0
  engine::Ref<engine::ui::Scrollbar> Scrollbar;
  engine::Ref<engine::ui::RectTransform> ParallaxLayer;
  int SnapVelocity = 1000;
  int Spacing = 0;
  float ScrollbarSize = 0.0f;
  std::vector<float> Distances;
  bool Dragging = false;
  engine::Ref<engine::ui::ScrollRect> ScrollRect;
  engine::Ref<engine::ui::RectTransform> View;
  float LastContentX = 0.0f;
  float LastViewY = 0.0f;

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void BeginDrag();
  void EndDrag();
  void OnBeginDrag(engine::ui::PointerEventData&) override { BeginDrag(); }
  void OnEndDrag(engine::ui::PointerEventData&) override { EndDrag(); }
  void JumpTo(int number);  // counted from 1
  void ResetScroll();
  void MoveParallax();
  void StoreParallaxReference();

  static void Reflect(engine::TypeBuilder<ScrollSnap>& type);

private:
  bool started_ = false;
};

// Fades a carousel entry by its horizontal distance from its root object; faded entries take no clicks.
class CarouselItemFade : public engine::MonoBehaviour {
public:
  int Width = 600;
  bool FadeRight = true;
  bool FadeLeft = true;
  engine::Ref<engine::ui::CanvasGroup> Group;
  engine::Ref<engine::ui::Button> Button;
  bool InitialInteractable = true;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<CarouselItemFade>& type);
};
