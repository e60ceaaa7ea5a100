#pragma once
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Vector.h"

// Merges the meshes of the active mesh filters below it into one new object, in world coordinates.
class MeshCombiner : public engine::MonoBehaviour {
public:
  engine::Ref<engine::GameObject> Combine();
  static void Reflect(engine::TypeBuilder<MeshCombiner>& type);
};

// Bakes each vertex's height above the terrain below into the vertex colours of a copy of its mesh.
class MeshRebuilder : public engine::MonoBehaviour {
public:
  void BakeDepthColors();
  static void Reflect(engine::TypeBuilder<MeshRebuilder>& type);
};

// A cubic Bezier curve and its first derivative; t is clamped to [0, 1].
class BezierCurve : public engine::MonoBehaviour {
public:
  static engine::Vector3 PointAt(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3, float t);
  static engine::Vector3 DerivativeAt(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3,
                                      float t);
};
