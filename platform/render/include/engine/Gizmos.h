#pragma once
// Gizmo calls are recorded while recording is on (tests and the editing tools) and ignored otherwise;
// nothing is drawn. Positions are recorded through the current matrix.
#include <vector>

#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/Vector3.h"

namespace engine {

enum class GizmoShape { Line, Ray, Sphere, WireSphere, Cube, WireCube };

struct GizmoRecord {
  GizmoShape shape = GizmoShape::Line;
  Vector3 a, b;        // line: from, to; ray: from, direction; cube: centre, size; sphere: centre, (radius, 0, 0)
  Color color;
};

class Gizmos {
public:
  static Color color();
  static void set_color(Color c);
  static Matrix4x4 matrix();
  static void set_matrix(const Matrix4x4& m);

  static void DrawLine(Vector3 from, Vector3 to);
  static void DrawRay(Vector3 from, Vector3 direction);
  static void DrawSphere(Vector3 center, float radius);
  static void DrawWireSphere(Vector3 center, float radius);
  static void DrawCube(Vector3 center, Vector3 size);
  static void DrawWireCube(Vector3 center, Vector3 size);

  static void SetRecording(bool on);
  static bool recording();
  static const std::vector<GizmoRecord>& recorded();
  static void ClearRecorded();
  static void Reset();  // recording off, list empty, white, identity matrix
};

}  // namespace engine
