#pragma once
#include <vector>

#include "engine/Camera.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Ray.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"

// On-screen controls for testing the ambient creatures: spawn, flee and pause buttons sent to their
// spawner, two cameras to switch between, keys that turn the first camera, and click-to-knock-down.
class DebugControlPanel : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Transform> MessageTarget;  // of the creatures' spawner object
  engine::Ref<engine::Camera> CameraA;
  engine::Ref<engine::Camera> CameraB;
  engine::Ref<engine::Camera> ActiveCamera;
  bool ShowLabels = true;
  engine::Ray ClickRay;
  std::vector<engine::RaycastHit> ClickHits;

  void Start() override;
  engine::Coroutine SpawnAfterStart();
  void Update() override;
  void OnGUI() override;
  void ToggleCameras();

  static void Reflect(engine::TypeBuilder<DebugControlPanel>& type);

private:
  void Send(std::string_view message, const engine::Variant& arg = {}) const;
  void ClickTest();
};
