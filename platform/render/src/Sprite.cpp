#include "engine/Sprite.h"

namespace engine {

Sprite::Sprite(Ref<Texture2D> texture, Rect rect, Vector2 normalizedPivot, float pixelsPerUnit, Vector4 border)
    : texture_(texture), rect_(rect), pivot_(normalizedPivot), pixelsPerUnit_(pixelsPerUnit), border_(border) {}

Ref<Sprite> Sprite::Create(Ref<Texture2D> texture, Rect rect, Vector2 normalizedPivot, float pixelsPerUnit,
                           Vector4 border) {
  if (!texture) throw ArgumentError("Sprite.Create: the texture is null");
  if (rect.width <= 0.0f || rect.height <= 0.0f || rect.x < 0.0f || rect.y < 0.0f ||
      rect.x + rect.width > static_cast<float>(texture->width()) ||
      rect.y + rect.height > static_cast<float>(texture->height()))
    throw ArgumentError("Sprite.Create: the rectangle " + rect.ToString() + " is outside the texture '" +
                        texture->name() + "' of " + std::to_string(texture->width()) + " x " +
                        std::to_string(texture->height()));
  if (!(pixelsPerUnit > 0.0f)) throw ArgumentError("Sprite.Create: pixelsPerUnit must be positive");
  Ref<Sprite> s = Object::New<Sprite>(texture, rect, normalizedPivot, pixelsPerUnit, border);
  s->set_name(texture->name());
  return s;
}

Bounds Sprite::bounds() const {
  const Vector2 size(rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_);
  const Vector2 centre((0.5f - pivot_.x) * size.x, (0.5f - pivot_.y) * size.y);
  return Bounds(Vector3(centre.x, centre.y, 0.0f), Vector3(size.x, size.y, 0.0f));
}

namespace Sprites {

Vector4 DataUtility::GetOuterUV(const Sprite& sprite) {
  const Ref<Texture2D> t = sprite.texture();
  if (!t) return {0.0f, 0.0f, 1.0f, 1.0f};
  const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
  const Rect r = sprite.rect();
  return {r.x / w, r.y / h, (r.x + r.width) / w, (r.y + r.height) / h};
}

Vector4 DataUtility::GetInnerUV(const Sprite& sprite) {
  const Ref<Texture2D> t = sprite.texture();
  if (!t) return {0.0f, 0.0f, 1.0f, 1.0f};
  const float w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
  const Rect r = sprite.rect();
  const Vector4 b = sprite.border();
  return {(r.x + b.x) / w, (r.y + b.y) / h, (r.x + r.width - b.z) / w, (r.y + r.height - b.w) / h};
}

}  // namespace Sprites
}  // namespace engine
