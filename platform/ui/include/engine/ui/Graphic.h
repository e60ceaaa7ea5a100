#pragma once
#include "engine/Material.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/VertexHelper.h"

namespace engine::ui {

class Graphic : public Behaviour {
public:
  Color color() const { return color_; }
  void set_color(Color c);
  bool raycastTarget() const { return raycastTarget_; }
  void set_raycastTarget(bool v) { raycastTarget_ = v; }
  Ref<Material> material() const { return material_; }
  void set_material(Ref<Material> m);

  RectTransform& rectTransform() const;  // EngineError on an object without a rect transform
  CanvasRenderer& canvasRenderer() const;
  Ref<Canvas> canvas() const;  // the nearest enabled canvas above, itself included
  virtual Ref<Texture> mainTexture() const;

  void SetVerticesDirty() { verticesDirty_ = true; }
  void SetMaterialDirty() { materialDirty_ = true; }
  void SetAllDirty() { verticesDirty_ = materialDirty_ = true; }
  bool isDirty() const;

  // Fades the canvas-renderer colour towards targetColor (its alpha too when useAlpha).
  void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  // Colour as shown: colour x canvas-renderer colour, alpha x the canvas groups.
  Color displayedColor() const;

  // The canvas update: populate, run the mesh modifiers, store in the canvas renderer.
  void Rebuild();
  void AdvanceFade(float scaledDt, float unscaledDt);
  // Raycast test at a screen point (overlay: world = screen).
  virtual bool Raycast(Vector2 screenPoint) const;

  static void Reflect(TypeBuilder<Graphic>& b);

protected:
  virtual void OnPopulateMesh(VertexHelper& vh);
  void OnEngineEnable() override;
  void OnEngineDisable() override;
  void OnEngineDestroy() override;

  Color color_ = Color::white();
  bool raycastTarget_ = true;
  Ref<Material> material_;

private:
  struct Fade {
    Color from, to;
    float duration = 0.0f, elapsed = 0.0f;
    bool ignoreTimeScale = true, active = false;
  };
  Fade fade_;
  bool verticesDirty_ = true;
  bool materialDirty_ = true;
  Rect builtRect_;
  std::uint64_t builtLayout_ = ~0ull;
  // A component's transform is fixed for its life: the rect transform is looked up once.
  mutable const RectTransform* raycastRect_ = nullptr;
  mutable bool raycastRectResolved_ = false;
  // The first canvas above (itself included), enabled or not, as of the hierarchy and object set it
  // was found in; canvas() walks on from there only when that one is disabled or destroyed.
  mutable Ref<Canvas> firstCanvas_;
  mutable bool firstCanvasFound_ = false;
  mutable std::uint64_t firstCanvasParenting_ = ~0ull, firstCanvasObjects_ = ~0ull;
};

class MaskableGraphic : public Graphic {
public:
  bool maskable = true;
};

class Image : public MaskableGraphic {
public:
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
  enum class OriginHorizontal { Left = 0, Right = 1 };
  enum class OriginVertical { Bottom = 0, Top = 1 };

  Ref<Sprite> sprite() const { return sprite_; }
  void set_sprite(Ref<Sprite> s);
  Type type() const { return type_; }
  void set_type(Type t) { type_ = t; SetVerticesDirty(); }
  FillMethod fillMethod() const { return fillMethod_; }
  void set_fillMethod(FillMethod m) { fillMethod_ = m; SetVerticesDirty(); }
  int fillOrigin() const { return fillOrigin_; }
  void set_fillOrigin(int o) { fillOrigin_ = o; SetVerticesDirty(); }
  float fillAmount() const { return fillAmount_; }
  void set_fillAmount(float f);  // clamped to [0, 1]
  bool fillClockwise() const { return fillClockwise_; }
  void set_fillClockwise(bool v) { fillClockwise_ = v; SetVerticesDirty(); }
  bool preserveAspect() const { return preserveAspect_; }
  void set_preserveAspect(bool v) { preserveAspect_ = v; SetVerticesDirty(); }

  Ref<Texture> mainTexture() const override;
  static void Reflect(TypeBuilder<Image>& b);

protected:
  void OnPopulateMesh(VertexHelper& vh) override;

private:
  Ref<Sprite> sprite_;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  int fillOrigin_ = 0;
  float fillAmount_ = 1.0f;
  bool fillClockwise_ = true;
  bool preserveAspect_ = false;
};

class RawImage : public MaskableGraphic {
public:
  Ref<Texture> texture() const { return texture_; }
  void set_texture(Ref<Texture> t);
  Rect uvRect() const { return uvRect_; }
  void set_uvRect(Rect r) { uvRect_ = r; SetVerticesDirty(); }

  Ref<Texture> mainTexture() const override;
  static void Reflect(TypeBuilder<RawImage>& b);

protected:
  void OnPopulateMesh(VertexHelper& vh) override;

private:
  Ref<Texture> texture_;
  Rect uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

// Appends the quad of rect r with uv (uMin, vMin, uMax, vMax): bottom-left, top-left, top-right, bottom-right.
void AddQuad(VertexHelper& vh, const Rect& r, Vector4 uv, Color32 color);

}  // namespace engine::ui
