/*
 * Moves the menu camera between fixed poses and can let the main camera circle the world origin.
 * The rig stores the targets' local positions at Start, shifts the targets by an amount that
 * depends on the screen's proportions, and later tweens its own transform to whichever target is
 * requested. The orbit is a separate component with its own switch and acts on Camera::main.
 */
#include "ui/tween/MenuCameraRig.h"

#include "core/GameManager.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/tween/Shortcuts.h"

using namespace engine::tween;

void MenuCameraRig::Reflect(engine::TypeBuilder<MenuCameraRig>& type) {
  type.Field("Target1", &MenuCameraRig::Target1)
      .Field("Target2", &MenuCameraRig::Target2)
      .Field("Target4", &MenuCameraRig::Target4)
      .Field("Target5", &MenuCameraRig::Target5)
      .Method("MoveToTarget1", &MenuCameraRig::MoveToTarget1)
      .Method("MoveToTarget2", &MenuCameraRig::MoveToTarget2)
      .Method("MoveToTarget3", &MenuCameraRig::MoveToTarget3)
      .Method("MoveToTarget4", &MenuCameraRig::MoveToTarget4)
      .Method("MoveToTarget5", &MenuCameraRig::MoveToTarget5);
}

void MenuCameraRig::Start() {
  // Must be stored before the first offset is applied; otherwise the shift would become part of
  // the base and add up on repeated calls.
  StartLocalPositions = {Target1->localPosition(), Target2->localPosition(), Target4->localPosition(),
                         Target5->localPosition()};
  ApplyScreenOffset();
}

// Applying it again for the same screen gives the same poses: it starts from the stored positions.
void MenuCameraRig::ApplyScreenOffset() {
  // Height over width, so 1920 by 1080 gives 0.5625. The casts matter: integer division would give
  // 0 on a landscape screen.
  AspectRatio = static_cast<float>(engine::Screen::height()) / static_cast<float>(engine::Screen::width());
  // Turns a world-space x shift into Target4's local axes, and all four targets get this same
  // vector. A vector conversion ignores position, so moving Target4 below does not alter the next
  // result.
  const engine::Vector3 offset = Target4->InverseTransformVector(engine::Vector3(AspectRatio, 0.0f, 0.0f));
  engine::Transform* targets[] = {Target1.get(), Target2.get(), Target4.get(), Target5.get()};
  for (std::size_t i = 0; i < 4; ++i) targets[i]->set_localPosition(StartLocalPositions[i] + offset);
}

void MenuCameraRig::MoveTo(engine::Transform& target, float duration) {
  const auto& ease = GameManager::Instance()->UiEaseCurve;
  // The target's pose is read when the move starts; a later ApplyScreenOffset does not redirect a
  // tween already running.
  DOMove(transform(), target.position(), duration).SetEase(ease);
  DORotate(transform(), target.eulerAngles(), duration, engine::tween::RotateMode::Fast).SetEase(ease);
}

void MenuCameraRig::MoveToTarget1() { MoveTo(*Target1, 0.3f); }
void MenuCameraRig::MoveToTarget2() { MoveTo(*Target2, 0.3f); }
// Shares Target2 with the method above, since there is no Target3; only the duration differs.
void MenuCameraRig::MoveToTarget3() { MoveTo(*Target2, 0.35f); }
void MenuCameraRig::MoveToTarget4() { MoveTo(*Target4, 0.3f); }
void MenuCameraRig::MoveToTarget5() { MoveTo(*Target5, 0.3f); }

// ---------------------------------------------------------------------------------------------

void MenuCameraOrbit::Reflect(engine::TypeBuilder<MenuCameraOrbit>& type) {
  type.Field("Orbiting", &MenuCameraOrbit::Orbiting)
      .Field("ToggledObject", &MenuCameraOrbit::ToggledObject)
      .Method("Toggle", &MenuCameraOrbit::Toggle);
}

void MenuCameraOrbit::Update() {
  if (!Orbiting) return;
  engine::Ref<engine::Camera> main = engine::Camera::main();
  if (!main) return;
  // 40 degrees per second makes a full circle in nine seconds. Scaled time is used, so the orbit
  // stops at a time scale of 0.
  main->transform().RotateAround(engine::Vector3::zero(), engine::Vector3::up(),
                                 40.0f * engine::Time::deltaTime());
}

void MenuCameraOrbit::Toggle() {
  Orbiting = !Orbiting;
  // Set from the new flag instead of flipping the object's own state, so one call brings the two
  // into step even if they started out different.
  ToggledObject->gameObject()->SetActive(Orbiting);
}
