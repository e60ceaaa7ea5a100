#pragma once
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Vector.h"

// Nine fixed cross-section profiles for building level meshes; callers always get copies.
class ProfileShapes : public engine::MonoBehaviour {
public:
  // Types outside 0..8 log and give type 0.
  static std::vector<engine::Vector2> GetProfile(int type);
  // x of the seventh point; 0 (after the profile message) for a profile of fewer than seven points.
  static float SeventhPointX(int type);
};

// A flat band of fixed width along an outline of world points, textured along its length.
class PolygonMesh : public engine::MonoBehaviour {
public:
  std::vector<engine::Vector3> Points;
  float Width = 1.0f;

  void ClearPoints() { Points.clear(); }
  void AddPoint(engine::Vector3 point) { Points.push_back(point); }
  engine::Vector3 GetCenter() const;
  void ClosePolygon();
  void BuildMesh();
  void Rebuild() { BuildMesh(); }

  static void Reflect(engine::TypeBuilder<PolygonMesh>& type);
};
