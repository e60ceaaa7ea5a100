#pragma once
#include "engine/LayerMask.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/UnityEvent.h"

class BikeAudio;
class BikeState;
class HapticFeedback;
class MaterialWear;

// Owns the crash on the bike root: every crash path ends in Crash, which marks the run record,
// raises the crash event and fires the side effects.
class CrashDetector : public engine::MonoBehaviour {
public:
  engine::Ref<BikeState> bikeState;
  engine::Ref<engine::Transform> followTransform;
  engine::LayerMask crashMask;
  engine::UnityEvent<> onCrash;
  engine::Ref<engine::Transform> headPoint;
  engine::Ref<HapticFeedback> haptics;
  bool crashOnGround = false;
  engine::Ref<MaterialWear> materialWear;
  engine::Ref<BikeAudio> bikeAudio;

  void Start() override;
  void Update() override;
  virtual void ResetDetector();
  void Crash(int reason);
  void CheckHeadRay();
  void CheckCrashZone();
  void CheckAngles();
  void CrashIfNotCrashed();
  void ForceCrash();
  void CrashIfAirborne();
  void CrashFromFall();
  void CrashUnlessCrashed();
  void CheckLandingRays(bool enabled);

  static void Reflect(engine::TypeBuilder<CrashDetector>& type);

private:
  // One crash reports its side effects once until the next reset.
  bool crashReported_ = false;
};

// On bike parts with trigger colliders: solid obstacles crash the rider, terrain and track only where set.
class CrashTrigger : public engine::MonoBehaviour {
public:
  engine::Ref<BikeState> bikeState;
  bool crashOnTerrain = false;
  bool crashOnSurface = false;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;

  static void Reflect(engine::TypeBuilder<CrashTrigger>& type);
};

// On the rider's body parts: hit sounds after a crash.
class RiderCollisionSensor : public engine::MonoBehaviour {
public:
  engine::Ref<BikeState> bikeState;
  engine::Ref<BikeAudio> bikeAudio;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
};
