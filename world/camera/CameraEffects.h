#pragma once
#include "engine/AnimationCurve.h"
#include "engine/Coroutine.h"
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class BikeState;
class CameraYawFollow;

// The float setting that SpeedCameraEffects drives from the bike's speed (read by an image effect).
class SpeedEffectSetting : public engine::MonoBehaviour {
public:
  float EffectAmount = 0.0f;

  static void Reflect(engine::TypeBuilder<SpeedEffectSetting>& type);
};

// Speed drives an effect setting and a field-of-view jitter of the main camera; a fast fall starts a
// positional shake that fades out.
class SpeedCameraEffects : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Transform> ShakeTarget;
  float ShakeDuration = 0.0f;
  float ShakeMagnitude = 0.0f;
  float ShakeElapsed = 99.0f;
  engine::AnimationCurve FovJitterCurve;
  engine::AnimationCurve EffectCurve;
  engine::Ref<SpeedEffectSetting> EffectTarget;
  float Speed = 0.0f;
  engine::Ref<BikeState> bikeState;

  void Start() override;
  // After the brain (execution order), so that the jitter lasts one frame.
  void Update() override;
  void UpdateSpeedAndShake();
  void ApplySpeedCurve();
  void ApplyFovJitter();
  void CheckFall();

  static void Reflect(engine::TypeBuilder<SpeedCameraEffects>& type);

private:
  void ShakeStep();
};

// A yaw jitter that grows with speed on the ground.
class SpeedShake : public engine::MonoBehaviour {
public:
  float Strength = 40.0f;
  engine::AnimationCurve ShakeCurve;
  float LastYawOffset = 0.0f;
  engine::Ref<BikeState> bikeState;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<SpeedShake>& type);
};

// A scene-wide shake on its own real-time clock, so that it also runs while paused.
class CameraShake : public engine::MonoBehaviour {
public:
  static engine::Ref<CameraShake> Instance;
  engine::Vector3 Origin = engine::Vector3::zero();
  float LastRealTime = 0.0f;
  float RealDelta = 0.0f;

  void Awake() override;
  void Update() override;
  static void Shake(float duration, float magnitude);
  engine::Coroutine ShakeRoutine(float duration, float magnitude);

  static void Reflect(engine::TypeBuilder<CameraShake>& type);
};

// Feeds the camera rig with the level's yaw, offset angle and smooth time while the bike is grounded.
class CameraParamsCopy : public engine::MonoBehaviour {
public:
  float YawSetting = 0.0f;
  float OffsetSetting = 0.0f;
  float SmoothTimeSetting = 0.5f;
  engine::Ref<CameraYawFollow> cameraYawFollow;
  engine::Ref<BikeState> bikeState;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<CameraParamsCopy>& type);
};
