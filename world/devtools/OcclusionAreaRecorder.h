#pragma once
#include <vector>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"

// Lays occlusion areas along the path the bike rides, one whenever it is 15 units from all earlier ones.
class OcclusionAreaRecorder : public engine::MonoBehaviour {
public:
  bool StartRecording = false;
  engine::Vector3 LastPoint;
  engine::Ref<engine::GameObject> Self;
  engine::Ref<engine::Transform> Tracked;
  std::vector<engine::Vector3> Points;
  bool IsRecording = false;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<OcclusionAreaRecorder>& type);
};
