/*
 * Draws one textured quad whose corners come from the component's settings: when the mesh is
 * rebuilt, OnPopulateMesh pairs the first four corners with fixed texture coordinates and
 * BuildQuad turns them into vertices.
 */
#include "ui/tween/QuadGraphic.h"

#include "engine/Log.h"

void QuadGraphic::Reflect(engine::TypeBuilder<QuadGraphic>& type) {
  type.Field("Texture", &QuadGraphic::Texture).Field("Corners", &QuadGraphic::Corners);
}

engine::Ref<engine::Texture> QuadGraphic::mainTexture() const {
  // Without a texture the white one stands in, so the quad shows in the graphic's plain colour.
  return Texture ? Texture : engine::Ref<engine::Texture>(engine::Texture2D::whiteTexture());
}

void QuadGraphic::SetTexture(engine::Ref<engine::Texture> texture) {
  // Setting the same texture again must not cause a needless rebuild.
  if (Texture == texture) return;
  Texture = texture;
  SetVerticesDirty();
  SetMaterialDirty();
}

// Position and coordinate belong together by index, so both arrays must list the corners in the
// same order.
std::array<engine::ui::UIVertex, 4> QuadGraphic::BuildQuad(const std::array<engine::Vector2, 4>& positions,
                                                           const std::array<engine::Vector2, 4>& coordinates) const {
  std::array<engine::ui::UIVertex, 4> quad;
  for (std::size_t i = 0; i < 4; ++i) {
    engine::ui::UIVertex v = engine::ui::UIVertex::simpleVert();
    v.color = engine::Color32(color());
    v.position = engine::Vector3(positions[i].x, positions[i].y, 0.0f);
    v.uv0 = coordinates[i];
    quad[i] = v;
  }
  return quad;
}

void QuadGraphic::OnPopulateMesh(engine::ui::VertexHelper& vh) {
  // Clearing comes before the test, so with too few corners nothing is drawn instead of an old
  // mesh.
  vh.Clear();
  if (Corners.size() < 4) {
    engine::Debug::LogError("QuadGraphic: needs four corners on " + gameObject()->name());
    return;
  }
  const std::array<engine::Vector2, 4> positions = {Corners[0], Corners[1], Corners[2], Corners[3]};
  // The vertical coordinate is 1 at the top, so the top-left corner gets (0, 1) and the picture
  // stands upright.
  static constexpr std::array<engine::Vector2, 4> kCoordinates = {
      engine::Vector2{0.0f, 1.0f}, engine::Vector2{1.0f, 1.0f}, engine::Vector2{1.0f, 0.0f}, engine::Vector2{0.0f, 0.0f}};
  vh.AddUIVertexQuad(BuildQuad(positions, kCoordinates));
}
