#pragma once
#include "engine/Mesh.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Renderer.h"
#include "engine/Vector3.h"

// On the bike root: freezes the rider's and the bike's current pose into the photo set's posed model.
class PoseBaker : public engine::MonoBehaviour {
public:
  engine::Ref<engine::SkinnedMeshRenderer> FirstSkin;
  engine::Ref<engine::SkinnedMeshRenderer> SecondSkin;
  engine::Ref<engine::MeshFilter> FirstFilter;
  engine::Ref<engine::MeshFilter> SecondFilter;
  engine::Ref<engine::Transform> Holder;
  engine::Ref<engine::Mesh> FirstMesh;
  engine::Ref<engine::Mesh> SecondMesh;
  engine::Ref<engine::Transform> FirstSource;
  engine::Ref<engine::Transform> SecondSource;
  engine::Ref<engine::Transform> Pivot;

  void Start() override;
  void Bake();
  // Scales target so that pivot keeps its place in the world.
  static void ScaleAround(engine::Transform& target, engine::Transform& pivot, engine::Vector3 scale);

  static void Reflect(engine::TypeBuilder<PoseBaker>& type);
};
