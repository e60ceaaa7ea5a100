/*
 * Turns the bike's speed, its falls and explicit requests into camera shake, field-of-view jitter
 * and an effect strength, and passes level settings to the camera rig. The speed-driven parts read
 * BikeState every frame and evaluate curves with it. CameraShake works apart from them: a static
 * call reaches the one registered instance, whose coroutine moves the local position and puts it
 * back at the end.
 */
#include "world/camera/CameraEffects.h"

#include "bike/BikeState.h"
#include "core/GameTexts.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "world/camera/CameraYawFollow.h"

void SpeedEffectSetting::Reflect(engine::TypeBuilder<SpeedEffectSetting>& type) {
  type.Field("EffectAmount", &SpeedEffectSetting::EffectAmount);
}

void SpeedCameraEffects::Start() {
  bikeState = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
  ShakeElapsed = 99.0f;
}

// The fall check comes last, so a shake it starts takes its first step in the next frame.
void SpeedCameraEffects::Update() {
  UpdateSpeedAndShake();
  ApplySpeedCurve();
  ApplyFovJitter();
  CheckFall();
}

void SpeedCameraEffects::UpdateSpeedAndShake() {
  Speed = bikeState->IsCrashed ? 0.0f : bikeState->Velocity.magnitude();
  if (ShakeElapsed < ShakeDuration) ShakeStep();
}

void SpeedCameraEffects::ShakeStep() {
  const float rx = engine::Random::Range(-ShakeMagnitude, ShakeMagnitude);
  const float ry = engine::Random::Range(-ShakeMagnitude, ShakeMagnitude);
  // Fades linearly: at half of ShakeDuration the offsets are scaled by 0.5.
  const float k = 1.0f - ShakeElapsed / ShakeDuration;
  ShakeTarget->set_position(ShakeTarget->position() + engine::Vector3(k * rx, k * ry, 0.0f));
  ShakeElapsed += engine::Time::deltaTime();
}

void SpeedCameraEffects::ApplySpeedCurve() { EffectTarget->EffectAmount = EffectCurve.Evaluate(Speed); }

void SpeedCameraEffects::ApplyFovJitter() {
  const float j = FovJitterCurve.Evaluate(Speed);
  auto camera = engine::Camera::main();
  camera->set_fieldOfView(camera->fieldOfView() + engine::Random::Range(-j, j));
}

void SpeedCameraEffects::CheckFall() {
  const float vy = bikeState->Velocity.y;
  if (vy > -10.0f) return;
  // Restarting the clock in every frame of a fast fall keeps the fade from setting in until the
  // fall slows. A vertical speed of -40 gives a magnitude of -0.1.
  ShakeElapsed = 0.0f;
  // Negative for a fall; the draws between -m and +m come out the same either way.
  ShakeMagnitude = (vy + 10.0f) / 300.0f;
}

void SpeedCameraEffects::Reflect(engine::TypeBuilder<SpeedCameraEffects>& type) {
  type.Field("ShakeTarget", &SpeedCameraEffects::ShakeTarget)
      .Field("ShakeDuration", &SpeedCameraEffects::ShakeDuration)
      .Field("FovJitterCurve", &SpeedCameraEffects::FovJitterCurve)
      .Field("EffectCurve", &SpeedCameraEffects::EffectCurve)
      .Field("EffectTarget", &SpeedCameraEffects::EffectTarget);
}

void SpeedShake::Start() {
  engine::Random::InitState(0);
  bikeState = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
}

void SpeedShake::Update() {
  const float s = bikeState->Velocity.magnitude();
  // In the air the range is zero, which also takes back the last offset.
  const float c = bikeState->IsAirborne ? 0.0f : ShakeCurve.Evaluate(s) * Strength;
  engine::Random::Range(-c, c);
  engine::Random::Range(-c, c);
  const float y = engine::Random::Range(-c, c);
  engine::Transform& self = transform();
  // Turns by the difference from the last offset, so the jitter does not add up: going from 2 to
  // -1 degrees is a turn of -3.
  self.RotateAround(self.position(), self.up(), y - LastYawOffset);
  LastYawOffset = y;
}

void SpeedShake::Reflect(engine::TypeBuilder<SpeedShake>& type) {
  type.Field("Strength", &SpeedShake::Strength).Field("ShakeCurve", &SpeedShake::ShakeCurve);
}

engine::Ref<CameraShake> CameraShake::Instance;

void CameraShake::Awake() { Instance = engine::Ref<CameraShake>(this); }

void CameraShake::Update() {
  const float now = engine::Time::realtimeSinceStartup();
  RealDelta = now - LastRealTime;
  LastRealTime = now;
}

void CameraShake::Shake(float duration, float magnitude) {
  // Needs an instance whose Awake has run.
  CameraShake& shake = *Instance;
  shake.Origin = shake.transform().localPosition();
  // Stopping the running shake leaves one routine writing the position.
  shake.StopAllCoroutines();
  shake.StartCoroutine(shake.ShakeRoutine(duration, magnitude));
}

engine::Coroutine CameraShake::ShakeRoutine(float duration, float magnitude) {
  float remaining = duration;
  while (remaining > 0.0f) {
    transform().set_localPosition(Origin + engine::Random::insideUnitSphere() * magnitude);
    // Counts down by the real time between Updates, so a time scale of zero does not stall the
    // shake.
    remaining -= RealDelta;
    co_yield nullptr;
  }
  transform().set_localPosition(Origin);
}

void CameraShake::Reflect(engine::TypeBuilder<CameraShake>& type) {
  type.CoroutineMethod("ShakeRoutine", &CameraShake::ShakeRoutine);
}

void CameraParamsCopy::Start() {
  cameraYawFollow = engine::FindComponent<CameraYawFollow>(texts::objects::kCameraRig);
  bikeState = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
}

void CameraParamsCopy::Update() {
  // In the air the rig keeps the values written last; on the ground they are rewritten in every
  // Update, ahead of the rig's LateUpdate.
  if (bikeState->IsAirborne) return;
  CameraYawFollow& rig = *cameraYawFollow;
  rig.TargetYaw = YawSetting;
  rig.TargetOffsetAngle = OffsetSetting;
  rig.SmoothTime = SmoothTimeSetting;
}

void CameraParamsCopy::Reflect(engine::TypeBuilder<CameraParamsCopy>& type) {
  type.Field("YawSetting", &CameraParamsCopy::YawSetting)
      .Field("OffsetSetting", &CameraParamsCopy::OffsetSetting)
      .Field("SmoothTimeSetting", &CameraParamsCopy::SmoothTimeSetting);
}
