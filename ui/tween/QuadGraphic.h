#pragma once
#include <array>
#include <vector>

#include "engine/Reflection.h"
#include "engine/Texture.h"
#include "engine/Vector2.h"
#include "engine/ui/Graphic.h"

// A UI graphic drawn as one textured quad from four corner points of its settings.
class QuadGraphic : public engine::ui::MaskableGraphic {
public:
  engine::Ref<engine::Texture> Texture;
  std::vector<engine::Vector2> Corners;  // top-left, top-right, bottom-right, bottom-left

  engine::Ref<engine::Texture> mainTexture() const override;
  void SetTexture(engine::Ref<engine::Texture> texture);
  std::array<engine::ui::UIVertex, 4> BuildQuad(const std::array<engine::Vector2, 4>& positions,
                                                const std::array<engine::Vector2, 4>& coordinates) const;

  static void Reflect(engine::TypeBuilder<QuadGraphic>& type);

protected:
  void OnPopulateMesh(engine::ui::VertexHelper& vh) override;
};
