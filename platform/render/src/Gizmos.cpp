/*
 * Records gizmo shapes into a list instead of drawing them. The Draw calls pass through Record,
 * which stores the shape with the colour and matrix set at that moment, and only while recording
 * is on. All calls share one static state.
 */
#include "engine/Gizmos.h"

namespace engine {
namespace {

struct GizmoState {
  bool recording = false;
  Color color = Color::white();
  Matrix4x4 matrix = Matrix4x4::identity();
  std::vector<GizmoRecord> records;
};
GizmoState& G() {
  static GizmoState s;
  return s;
}

// Points are transformed now, so a later set_matrix leaves earlier records alone. b is transformed
// only when it is a point; a radius or size is stored as given, and DrawRay has already rotated
// its direction.
void Record(GizmoShape shape, Vector3 a, Vector3 b, bool bIsPoint) {
  GizmoState& s = G();
  if (!s.recording) return;
  s.records.push_back({shape, s.matrix.MultiplyPoint3x4(a), bIsPoint ? s.matrix.MultiplyPoint3x4(b) : b, s.color});
}

}  // namespace

Color Gizmos::color() { return G().color; }
void Gizmos::set_color(Color c) { G().color = c; }
Matrix4x4 Gizmos::matrix() { return G().matrix; }
void Gizmos::set_matrix(const Matrix4x4& m) { G().matrix = m; }

void Gizmos::DrawLine(Vector3 from, Vector3 to) { Record(GizmoShape::Line, from, to, true); }
void Gizmos::DrawRay(Vector3 from, Vector3 direction) {
  Record(GizmoShape::Ray, from, G().matrix.MultiplyVector(direction), false);
}
void Gizmos::DrawSphere(Vector3 center, float radius) { Record(GizmoShape::Sphere, center, {radius, 0.0f, 0.0f}, false); }
void Gizmos::DrawWireSphere(Vector3 center, float radius) {
  Record(GizmoShape::WireSphere, center, {radius, 0.0f, 0.0f}, false);
}
void Gizmos::DrawCube(Vector3 center, Vector3 size) { Record(GizmoShape::Cube, center, size, false); }
void Gizmos::DrawWireCube(Vector3 center, Vector3 size) { Record(GizmoShape::WireCube, center, size, false); }

void Gizmos::SetRecording(bool on) { G().recording = on; }
bool Gizmos::recording() { return G().recording; }
const std::vector<GizmoRecord>& Gizmos::recorded() { return G().records; }
void Gizmos::ClearRecorded() { G().records.clear(); }
// Also turns recording off.
void Gizmos::Reset() { G() = GizmoState{}; }

}  // namespace engine
