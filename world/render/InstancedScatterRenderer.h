#pragma once
#include <span>
#include <vector>

#include "engine/Color.h"
#include "engine/Material.h"
#include "engine/Matrix4x4.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class MeshFilter;
}

// Draws the template's mesh at every transform of its own hierarchy, instanced, in calls of at most 1023.
class InstancedScatterRenderer : public engine::MonoBehaviour {
public:
  engine::Ref<engine::GameObject> Template;
  engine::Ref<engine::Material> InstanceMaterial;
  engine::Ref<engine::MeshFilter> TemplateMeshFilter;
  std::vector<engine::Matrix4x4> InstanceMatrices;
  std::vector<engine::Color> PaletteColors;
  std::vector<engine::MaterialPropertyBlock> PropertyBlocks;

  void Awake() override { CollectInstances(); }
  void Start() override { PrepareBlocks(); }
  void Update() override { DrawBatches(); }

  void CollectInstances();
  void PrepareBlocks();
  void DrawBatches();
  // A view of the instances: the draw copies what it is given.
  std::span<const engine::Matrix4x4> SliceMatrices(int start, int count) const;

  static void Reflect(engine::TypeBuilder<InstancedScatterRenderer>& type);
};
