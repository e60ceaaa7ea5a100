#pragma once
#include <string_view>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/ui/EventSystem.h"

namespace engine {
class Collider;
class Transform;
namespace ui {
class Image;
}
}  // namespace engine
class PlayerInput;
class TutorialController;

// The slow-motion lesson's gauge: held, the game runs at 0.2 and the gauge fills on real time; released
// early, the game freezes until the next press; full, it switches itself off and tells the tutorial.
class TutorialHoldGauge : public engine::MonoBehaviour,
                          public engine::ui::IPointerDownHandler,
                          public engine::ui::IPointerUpHandler {
public:
  float RequiredTime = 1.0f;
  engine::Ref<engine::ui::Image> Fill;
  float HeldTime = 0.0f;  // accumulates over several presses
  bool IsFull = false;
  bool IsPressed = false;
  engine::Ref<PlayerInput> Input;
  engine::Ref<TutorialController> Tutorial;

  void Update() override;
  void OnPointerDown(engine::ui::PointerEventData&) override;
  void OnPointerUp(engine::ui::PointerEventData&) override;
  void OnApplicationPause(bool paused) override;

  // Depth first: a match anywhere in an earlier child's subtree wins over a later direct child.
  static engine::Ref<engine::Transform> FindDeepChild(const engine::Ref<engine::Transform>& parent, std::string_view name);

  static void Reflect(engine::TypeBuilder<TutorialHoldGauge>& type);

private:
  void Lift();
};

// The stop point that opens the steering lesson, fired once by the player's bike.
class TutorialFinishTrigger : public engine::MonoBehaviour {
public:
  engine::Ref<TutorialController> Tutorial;
  bool Fired = false;

  void OnTriggerEnter(engine::Collider& other) override;

  static void Reflect(engine::TypeBuilder<TutorialFinishTrigger>& type);
};

// The slow-motion point that opens the hold lesson, fired once by the player's bike.
class TutorialFailTrigger : public engine::MonoBehaviour {
public:
  engine::Ref<TutorialController> Tutorial;
  bool Fired = false;

  void OnTriggerEnter(engine::Collider& other) override;

  static void Reflect(engine::TypeBuilder<TutorialFailTrigger>& type);
};
