#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class BikePhysics;
class BikeState;
class CameraYawFollow;
class CrashDetector;
class LevelHintPanel;
class TrickController;

// What a trick surface and a trick zone share: the trigger pass, the stored reference take-off the
// next jump is held against, and the camera turn to the volume's yaw.
class TrickTakeOffVolume : public engine::MonoBehaviour {
public:
  std::string zoneName;
  bool recordNextJump = false;
  float referenceYaw = 0.0f;
  engine::Vector3 referenceStart = engine::Vector3::zero();
  engine::Vector3 referenceVelocity = engine::Vector3::zero();
  float sideScale = 1.0f;
  float tolerance = 1.0f;
  bool entered = false;
  bool handled = false;
  engine::Ref<BikeState> bikeState;
  engine::Ref<BikePhysics> bikePhysics;
  engine::Ref<TrickController> trickController;
  engine::Ref<CrashDetector> crashDetector;
  engine::Ref<CameraYawFollow> cameraYawFollow;
  int landingVariant = 2;
  engine::Ref<engine::Transform> startMarker;
  engine::Ref<engine::Transform> endMarker;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  virtual void CheckTakeOff() = 0;
  void WarnIfScaled();
  void ResetPass();
  void EnsureStartMarker();

  static void Reflect(engine::TypeBuilder<TrickTakeOffVolume>& type);

protected:
  void AlignCamera();
  engine::Vector3 PutOnReferenceLine(const engine::Vector3& local);
  virtual std::string_view scaledWarning() const = 0;
};

// A trigger volume at a take-off: a take-off that matches the stored reference puts the bike on the
// reference line and launches it along the surface; any other crashes at the next ground contact.
class TrickSurface : public TrickTakeOffVolume {
public:
  bool mirrorPose = false;
  float launchYaw = 0.0f;
  float launchTurnTime = 0.0f;

  void CheckTakeOff() override;
  void LaunchAlongSurface();

  static void Reflect(engine::TypeBuilder<TrickSurface>& type);

protected:
  std::string_view scaledWarning() const override;
};

// A trigger volume at an obstacle: a jump that matches the stored reference hands the bike to the
// trick controller's surface mode and names the zone's trick; any other shows a hint and crashes.
class TrickZone : public TrickTakeOffVolume {
public:
  engine::Ref<LevelHintPanel> hintPanel;
  bool lowSurfaceFactor = false;

  void Start() override;
  void CheckTakeOff() override;

  static void Reflect(engine::TypeBuilder<TrickZone>& type);

protected:
  std::string_view scaledWarning() const override;
};

// Two lazily created tables that the start-marker helpers consult; nothing fills them.
class LookupTables {
public:
  struct Entry {
    std::string text;
    std::string image;
    std::string tooltip;
  };
  static std::vector<Entry>* smallTable();  // null until first used
  static std::vector<Entry>* largeTable();

  static const std::string* MarkSmall(engine::GameObject* object, int index);
  static const std::string* MarkLarge(engine::GameObject* object, int index);
  static const std::string* TryMarkSmall(engine::GameObject* object, int index);
  static const std::string* TryMarkLarge(engine::GameObject* object, int index);
  static std::vector<Entry> MakeTable(const std::string& prefix, const std::string& suffix, int first, int count);
};
