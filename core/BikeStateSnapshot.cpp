/*
 * Copies the bike's motion state and the camera's target yaw into fields when R is released, and
 * writes them back in Restore. Both directions use the references that Start looks up. Capture and
 * Restore handle the same set of values, so a value added to one belongs in the other too.
 */
#include "core/BikeStateSnapshot.h"

#include "bike/BikePhysics.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Transform.h"
#include "world/camera/CameraYawFollow.h"

void BikeStateSnapshot::Start() {
  bikePhysics = engine::FindComponent<BikePhysics>(std::string(texts::objects::kBikeRoot) + "/" + std::string(texts::objects::kBikeBody));
  cameraYawFollow = engine::FindComponent<CameraYawFollow>(texts::objects::kCameraRig);
}

void BikeStateSnapshot::Update() {
  // GetKeyUp reports the release, so holding the key down does not capture again on every frame.
  if (engine::Input::GetKeyUp(engine::KeyCode::R)) Capture();
}

void BikeStateSnapshot::Capture() {
  const BikePhysics& physics = *bikePhysics;
  gravity = physics.gravity;
  stepDisplacement = physics.stepDisplacement;
  surfaceNormal = physics.surfaceNormal;
  lockYaw = physics.lockYaw;
  pushSpeed = physics.pushSpeed;
  savedPreviousPosition = physics.savedPreviousPosition;
  savedStepMotion = physics.savedStepMotion;
  position = physics.transform().position();
  velocity = physics.velocity;
  rotation = physics.transform().rotation();
  heading = physics.get_heading();
  cameraYaw = cameraYawFollow->TargetYaw;
  // Set last, and never cleared here: a later capture replaces the values and Restore keeps
  // accepting them.
  captured = true;
}

void BikeStateSnapshot::Restore() {
  // Without a capture there is nothing to resume from: zeros would put the start inside the level.
  if (!enabledRestore || !captured) return;
  BikePhysics& physics = *bikePhysics;
  physics.holdAtStart = true;
  physics.gravity = gravity;
  physics.stepDisplacement = stepDisplacement;
  physics.surfaceNormal = surfaceNormal;
  physics.lockYaw = lockYaw;
  physics.pushSpeed = pushSpeed;
  physics.savedPreviousPosition = savedPreviousPosition;
  physics.savedStepMotion = savedStepMotion;
  // The pose goes into the physics start pose rather than the transform, with holdAtStart set
  // above.
  physics.startPosition = position;
  physics.startRotation = rotation;
  physics.set_heading(heading);
  physics.velocity = velocity;
  cameraYawFollow->TargetYaw = cameraYaw;
}

void BikeStateSnapshot::Reflect(engine::TypeBuilder<BikeStateSnapshot>& type) {
  type.Field("enabledRestore", &BikeStateSnapshot::enabledRestore)
      .Method("Capture", &BikeStateSnapshot::Capture)
      .Method("Restore", &BikeStateSnapshot::Restore);
}
