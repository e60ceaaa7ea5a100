#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Coroutine.h"
#include "engine/LayerMask.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Reflection.h"

// Keeps a level's ambient creatures alive around the camera from a fixed pool: tops the active count
// up once a second with creatures spawned behind the camera, returns far creatures out of view to the
// pool, answers their requests for a spot and shows a pooled hit effect.
class AmbientSpawner : public engine::MonoBehaviour {
public:
  int MinActive = 0;
  int PoolSize = 0;
  engine::Ref<engine::Camera> ViewCamera;
  float Range = 10.0f;
  bool UseVariantNames = true;
  bool ObstacleChecks = true;
  engine::LayerMask GroundMask;
  float Scale = 1.0f;
  bool IncludeType1 = true, IncludeType2 = true, IncludeType3 = true, IncludeType4 = true, IncludeType5 = true,
       IncludeType6 = true, IncludeType7 = true;

  std::vector<std::string> TypeNames;
  std::vector<engine::Ref<engine::GameObject>> Pool;
  std::vector<engine::Ref<engine::GameObject>> AreaSpots, PointSpots;
  int ActiveCount = 0;
  int CheckIndex = 0;
  std::array<engine::Ref<engine::GameObject>, 3> HitEffects{};
  bool AllPaused = false;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Tick();
  void SendToSpot(engine::Ref<engine::GameObject> creature);
  void ShowHitEffect(engine::Vector3 position);
  void FleeAll();
  void PauseAll();
  void ResumeAll();
  void TogglePause();
  void SpawnMany(int n);
  void SetCamera(engine::Ref<engine::Camera> camera);
  void Spawn();
  void Despawn(engine::Ref<engine::GameObject> creature);
  bool HasSpots() const;
  bool IsOutOfView(engine::Vector3 point) const;
  engine::Vector3 PickSpawnPoint();
  engine::Vector3 PickPointOnSpot(const engine::Ref<engine::GameObject>& spot);
  engine::Coroutine RefreshSpots();
  engine::Coroutine HideEffectLater(engine::Ref<engine::GameObject> effect);

  // Colliders overlapping a sphere, in a buffer the spawner keeps (valid until the next call).
  const std::vector<engine::Ref<engine::Collider>>& OverlapScratch(engine::Vector3 center, float radius);

  static void Reflect(engine::TypeBuilder<AmbientSpawner>& type);

private:
  void SendToActive(std::string_view message);
  engine::Vector3 CameraPosition() const;
  std::vector<engine::Ref<engine::Collider>> overlap_;
};

// A trigger that knocks down every creature entering it (for example one carried by the bike).
class TagMessageTrigger : public engine::MonoBehaviour {
public:
  void OnTriggerEnter(engine::Collider& other) override;
};
