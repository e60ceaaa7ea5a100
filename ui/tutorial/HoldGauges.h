#pragma once
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/UnityEvent.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {
class Image;
}

// A press-and-hold button: holding fills the image on scaled time, an early release empties it, a full
// gauge raises OnFull once and flashes its done indicator.
class HoldGauge : public engine::MonoBehaviour,
                  public engine::ui::IPointerDownHandler,
                  public engine::ui::IPointerUpHandler {
public:
  float RequiredTime = 1.0f;
  engine::Ref<engine::ui::Image> Fill;
  float HeldTime = 0.0f;
  bool IsFull = false;
  bool IsPressed = false;
  engine::Ref<engine::Behaviour> DoneIndicator;
  engine::UnityEvent<> OnFull;

  void Update() override;
  void OnPointerDown(engine::ui::PointerEventData&) override;
  void OnPointerUp(engine::ui::PointerEventData&) override;
  void Release();
  void ResetGauge();
  void OnApplicationPause(bool paused) override;
  engine::Coroutine HideRoutine();

  static void Reflect(engine::TypeBuilder<HoldGauge>& type);
};

// A second pointer area that restarts its gauge from empty and holds it.
class GaugeResetTrigger : public engine::MonoBehaviour,
                          public engine::ui::IPointerDownHandler,
                          public engine::ui::IPointerUpHandler {
public:
  engine::Ref<HoldGauge> Gauge;

  void OnPointerDown(engine::ui::PointerEventData&) override;
  void OnPointerUp(engine::ui::PointerEventData&) override;

  static void Reflect(engine::TypeBuilder<GaugeResetTrigger>& type);
};

// Blocks and unblocks all UI input by switching the event system on its own object.
class BehaviourToggle : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::EventSystem> Target;

  void Start() override;
  void SetDisabled(bool disabled);

  static void Reflect(engine::TypeBuilder<BehaviourToggle>& type);
};
