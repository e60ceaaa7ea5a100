/*
 * Stores a square grid of heights from 0 to 1 and answers height queries and bounds from it.
 * SetHeights replaces the whole grid, with x running fastest, and size_ is applied only when
 * results are computed. Both setters raise version_, which lets a reader detect a change.
 */
#include "engine/TerrainData.h"

#include <algorithm>
#include <cmath>

namespace engine {

void TerrainData::set_size(Vector3 size) {
  size_ = size;
  ++version_;
}

bool TerrainData::SetHeights(int resolution, std::vector<float> heights) {
  if (resolution < 2 || heights.size() != static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution))
    return false;
  // std::clamp lets NaN through, so values that are not finite are set to 0 first.
  for (float& h : heights) h = std::isfinite(h) ? std::clamp(h, 0.0f, 1.0f) : 0.0f;
  resolution_ = resolution;
  heights_ = std::move(heights);
  ++version_;
  return true;
}

float TerrainData::GetHeight(int x, int z) const {
  if (x < 0 || z < 0 || x >= resolution_ || z >= resolution_) return 0.0f;
  return heights_[static_cast<std::size_t>(z) * static_cast<std::size_t>(resolution_) + static_cast<std::size_t>(x)];
}

float TerrainData::GetInterpolatedHeight(float u, float v) const {
  if (resolution_ < 2) return 0.0f;
  const float fx = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(resolution_ - 1);
  const float fz = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(resolution_ - 1);
  // Capping the cell keeps x0 + 1 inside the grid at the far edge: resolution 5 with u = 1 gives
  // fx 4, x0 3 and tx 1.
  const int x0 = std::min(static_cast<int>(fx), resolution_ - 2);
  const int z0 = std::min(static_cast<int>(fz), resolution_ - 2);
  const float tx = fx - static_cast<float>(x0), tz = fz - static_cast<float>(z0);
  const float a = GetHeight(x0, z0) + (GetHeight(x0 + 1, z0) - GetHeight(x0, z0)) * tx;
  const float b = GetHeight(x0, z0 + 1) + (GetHeight(x0 + 1, z0 + 1) - GetHeight(x0, z0 + 1)) * tx;
  return (a + (b - a) * tz) * size_.y;
}

Bounds TerrainData::bounds() const {
  float low = 0.0f, high = 0.0f;
  if (!heights_.empty()) {
    const auto [mn, mx] = std::minmax_element(heights_.begin(), heights_.end());
    low = *mn * size_.y;
    high = *mx * size_.y;
  }
  // The box starts at 0 in x and z.
  return Bounds(Vector3(size_.x * 0.5f, (low + high) * 0.5f, size_.z * 0.5f), Vector3(size_.x, high - low, size_.z));
}

Object* TerrainData::CloneObject() const {
  auto* copy = new TerrainData();
  copy->set_name(name());
  copy->resolution_ = resolution_;
  copy->heights_ = heights_;
  copy->size_ = size_;
  return copy;
}

}  // namespace engine
