#pragma once
#include "engine/Bounds.h"
#include "engine/Rect.h"
#include "engine/Texture.h"
#include "engine/Vector.h"

namespace engine {

// A rectangle of a texture. rect and pivot are in texture pixels (the pivot relative to the rect's
// bottom-left corner); border is left, bottom, right, top in pixels.
class Sprite : public Object {
public:
  // normalizedPivot in [0, 1] of the rect; an empty or out-of-texture rect throws ArgumentError.
  static Ref<Sprite> Create(Ref<Texture2D> texture, Rect rect, Vector2 normalizedPivot = {0.5f, 0.5f},
                            float pixelsPerUnit = 100.0f, Vector4 border = {});

  Ref<Texture2D> texture() const { return texture_; }
  Rect rect() const { return rect_; }
  Rect textureRect() const { return rect_; }
  Vector2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
  Vector2 normalizedPivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  Vector4 border() const { return border_; }
  Bounds bounds() const;  // in units, around the pivot

  Sprite(Ref<Texture2D> texture, Rect rect, Vector2 normalizedPivot, float pixelsPerUnit, Vector4 border);

protected:
  Object* CloneObject() const override { return new Sprite(*this); }

private:
  Sprite(const Sprite&) = default;
  Ref<Texture2D> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixelsPerUnit_;
  Vector4 border_;
};

namespace Sprites {
struct DataUtility {
  // (uMin, vMin, uMax, vMax) of the sprite's rect in its texture; (0, 0, 1, 1) without a texture.
  static Vector4 GetOuterUV(const Sprite& sprite);
  // The same rectangle inset by the border.
  static Vector4 GetInnerUV(const Sprite& sprite);
  static Vector4 GetPadding(const Sprite&) { return {}; }
};
}  // namespace Sprites

}  // namespace engine
