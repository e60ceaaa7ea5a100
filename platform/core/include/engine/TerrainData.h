#pragma once
// A terrain's height field: a square grid of heights in [0, 1] scaled by size.y, spread over size.x by
// size.z in the terrain object's local space (x and z from 0).
#include <vector>

#include "engine/Geometry.h"
#include "engine/Object.h"

namespace engine {

class TerrainData : public Object {
public:
  int heightmapResolution() const { return resolution_; }
  Vector3 size() const { return size_; }
  void set_size(Vector3 size);
  // Row-major, z rows of x samples; values are clamped to [0, 1]. A wrong count is refused.
  bool SetHeights(int resolution, std::vector<float> heights);
  // The stored height sample (0..1) at grid point (x, z); 0 outside the grid.
  float GetHeight(int x, int z) const;
  // The world height above the terrain's base at normalised (u, v) in [0, 1], bilinear between samples.
  float GetInterpolatedHeight(float u, float v) const;
  // Local bounds of the field: x and z over the size, y between the lowest and highest sample.
  Bounds bounds() const;
  // Bumped whenever heights or size change, so colliders know to rebuild.
  int version() const { return version_; }

protected:
  Object* CloneObject() const override;

private:
  int resolution_ = 0;
  std::vector<float> heights_;
  Vector3 size_ = Vector3(1000.0f, 600.0f, 1000.0f);
  int version_ = 0;
};

}  // namespace engine
