#pragma once
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"

// What the game keeps of the object scatter tool (tools/scatter.py paints; levels carry the result):
// the per-world list of what to scatter, the brush that remembers what it placed, and the random
// variation given to a placed object.

// One kind of scattered object; the field names are those of the definition files.
struct SPS_Scatter_Object {
  std::string hierarchyName;
  engine::Ref<engine::GameObject> prefab;
  bool include = true;
  float spacing = 5.0f;
  float minScale = 1.0f;
  float maxScale = 1.0f;
  float minYOffset = 0.0f;
  float maxYOffset = 0.0f;
  float tilt = 0.0f;
  float rotation = 360.0f;
  float yRotationOffset = 0.0f;
  float alignment = 0.0f;
  float slopeLimit = 0.0f;
  float perlinScale = 0.1f;
  float minPerlin = 0.0f;
  float maxPerlin = 1.0f;
  int seed = 0;
};

// A data asset (resources/scatter/<world>.data.json) of one world or level.
struct ScatterWorldDefinition {
  std::vector<SPS_Scatter_Object> scatterObjects;
};

class ScatterBrush : public engine::MonoBehaviour {
public:
  std::vector<engine::Ref<engine::GameObject>> Placed;

  void ClearPlaced() { Placed.clear(); }

  static void Reflect(engine::TypeBuilder<ScatterBrush>& type);
};

struct ScatterRange {
  float min = 0.0f;
  float max = 0.0f;
};

struct ScatterSettings {
  bool RandomScale = false;
  bool UniformScale = true;
  // Read by the painter only.
  bool SnapToGround = true;
  bool AlignToGround = true;
  ScatterRange ScaleX{0.8f, 1.2f};  // also the uniform range
  ScatterRange ScaleY{0.8f, 1.2f};
  ScatterRange ScaleZ{0.8f, 1.2f};
  bool RandomRotationX = false;
  ScatterRange RotationRangeX{-25.0f, 25.0f};
  bool RandomRotationY = false;
  ScatterRange RotationRangeY{-180.0f, 180.0f};
  bool RandomRotationZ = false;
  ScatterRange RotationRangeZ{-25.0f, 25.0f};

  ScatterSettings Clone() const { return *this; }
  static void Apply(engine::Transform& transform, const ScatterSettings& settings);
};

struct ScatterItem {
  explicit ScatterItem(engine::Ref<engine::GameObject> target) : Target(std::move(target)) {}
  engine::Ref<engine::GameObject> Target;
};

void RegisterScatterTypes(engine::TypeRegistry& registry);
