/*
 * Builds the meshes of UI graphics and decides when they must be built again. Setters mark
 * vertices or material dirty, isDirty also notices a changed rect, and Rebuild has OnPopulateMesh
 * fill a VertexHelper, lets the mesh modifiers change it and gives it to the canvas renderer.
 * Image and RawImage replace the quad and texture of the base class. Fades act on the renderer's
 * colour alone, apart from the mesh. Enabled graphics are listed in State(), where the event
 * system finds them for raycasts.
 */
#include "engine/ui/Graphic.h"

#include <deque>

#include "UiState.h"
#include "engine/Mesh.h"
#include "engine/Time.h"

namespace engine::ui {

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int i) const {
  if (i < 0 || i >= currentVertCount()) throw IndexOutOfRange("VertexHelper vertex " + std::to_string(i) + " of " + std::to_string(currentVertCount()));
  vertex = vertices_[static_cast<std::size_t>(i)];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int i) {
  if (i < 0 || i >= currentVertCount()) throw IndexOutOfRange("VertexHelper vertex " + std::to_string(i) + " of " + std::to_string(currentVertCount()));
  vertices_[static_cast<std::size_t>(i)] = vertex;
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0) {
  UIVertex v = UIVertex::simpleVert();
  v.position = position;
  v.color = color;
  v.uv0 = uv0;
  vertices_.push_back(v);
}

// Only negative indices are refused here, so triangles may be added before their vertices;
// FillMesh checks the upper bound.
void VertexHelper::AddTriangle(int a, int b, int c) {
  if (a < 0 || b < 0 || c < 0) throw ArgumentError("VertexHelper.AddTriangle: negative vertex index");
  indices_.insert(indices_.end(), {a, b, c});
}

// The corners must go round the quad in order. With 4 vertices present, the triangles are 4, 5, 6
// and 6, 7, 4, sharing the diagonal.
void VertexHelper::AddUIVertexQuad(const std::array<UIVertex, 4>& quad) {
  const int start = currentVertCount();
  for (const UIVertex& v : quad) vertices_.push_back(v);
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::FillMesh(Mesh& mesh) const {
  // All indices are checked before the mesh is touched, so a bad one throws and leaves the mesh as
  // it was.
  for (int i : indices_)
    if (i >= currentVertCount()) throw ArgumentError("VertexHelper.FillMesh: index " + std::to_string(i) + " beyond " + std::to_string(currentVertCount()) + " vertices");
  std::vector<Vector3> positions, normals;
  std::vector<Vector4> tangents;
  std::vector<Color32> colors;
  std::vector<Vector2> uv0, uv1;
  for (const UIVertex& v : vertices_) {
    positions.push_back(v.position);
    normals.push_back(v.normal);
    tangents.push_back(v.tangent);
    colors.push_back(v.color);
    uv0.push_back(v.uv0);
    uv1.push_back(v.uv1);
  }
  mesh.Clear();
  mesh.set_vertices(std::move(positions));
  mesh.set_normals(std::move(normals));
  mesh.set_tangents(std::move(tangents));
  mesh.set_colors32(colors);
  mesh.set_uv(std::move(uv0));
  mesh.set_uv2(std::move(uv1));
  // Triangles go in last, once the vertices they refer to are set.
  mesh.set_triangles(indices_);
}

namespace {
// A mesh effect changes the result of Rebuild, so switching it on or off must rebuild the graphics
// on its object.
void DirtyGraphicsOn(const Component& c) {
  if (GameObject* go = c.ownerUnchecked())
    for (Component* other : go->components())
      if (auto* g = dynamic_cast<Graphic*>(other)) g->SetVerticesDirty();
}
}  // namespace

void BaseMeshEffect::OnEnable() { DirtyGraphicsOn(*this); }
void BaseMeshEffect::OnDisable() { DirtyGraphicsOn(*this); }

// uv holds the minimum u and v in x and y, the maximum in z and w. Corners run from the minimum
// corner up the xMin side, across at yMax and down the xMax side, the round order AddUIVertexQuad
// needs.
void AddQuad(VertexHelper& vh, const Rect& r, Vector4 uv, Color32 color) {
  std::array<UIVertex, 4> q;
  const Vector3 pos[4] = {{r.xMin(), r.yMin(), 0.0f}, {r.xMin(), r.yMax(), 0.0f}, {r.xMax(), r.yMax(), 0.0f}, {r.xMax(), r.yMin(), 0.0f}};
  const Vector2 uvs[4] = {{uv.x, uv.y}, {uv.x, uv.w}, {uv.z, uv.w}, {uv.z, uv.y}};
  for (int i = 0; i < 4; ++i) {
    q[static_cast<std::size_t>(i)] = UIVertex::simpleVert();
    q[static_cast<std::size_t>(i)].position = pos[i];
    q[static_cast<std::size_t>(i)].uv0 = uvs[i];
    q[static_cast<std::size_t>(i)].color = color;
  }
  vh.AddUIVertexQuad(q);
}

void Graphic::set_color(Color c) {
  // An unchanged colour costs no rebuild, so it may be set every frame.
  if (c.r == color_.r && c.g == color_.g && c.b == color_.b && c.a == color_.a) return;
  color_ = c;
  SetVerticesDirty();
}

void Graphic::set_material(Ref<Material> m) {
  if (m == material_) return;
  material_ = m;
  SetMaterialDirty();
}

RectTransform& Graphic::rectTransform() const {
  auto* rt = dynamic_cast<RectTransform*>(&transform());
  if (!rt) throw EngineError(typeName() + " on " + ownerUnchecked()->path() + " has no RectTransform");
  return *rt;
}

// Adds the renderer when the object has none, so even this const call can change the object's
// component list.
CanvasRenderer& Graphic::canvasRenderer() const {
  Ref<CanvasRenderer> r = GetComponent<CanvasRenderer>();
  if (!r) r = ownerUnchecked()->AddComponent<CanvasRenderer>();
  return *r;
}

// Returns the nearest enabled canvas on this object or an ancestor. The nearest canvas of any
// state is cached and looked up again only when parenting or the set of objects has changed.
Ref<Canvas> Graphic::canvas() const {
  const std::uint64_t parenting = Transform::parentingCount(), objects = detail::ObjectSetVersion();
  if (parenting != firstCanvasParenting_ || objects != firstCanvasObjects_) {
    firstCanvas_ = {};
    firstCanvasFound_ = false;
    for (const Transform* t = &transform(); t && !firstCanvasFound_; t = t->parentUnchecked()) {
      firstCanvas_ = detail::OwnerObject(*t).GetComponent<Canvas>();
      firstCanvasFound_ = static_cast<bool>(firstCanvas_);
    }
    firstCanvasParenting_ = parenting;
    firstCanvasObjects_ = objects;
  }
  // With no canvas above, the answer is known without another walk.
  if (!firstCanvasFound_) return {};
  // Enabling or disabling a canvas is not covered by the two counters, so it is tested on each
  // call. If the nearest one is disabled, the walk below looks for an enabled one further up.
  if (firstCanvas_ && firstCanvas_->enabled()) return firstCanvas_;
  for (const Transform* t = &transform(); t; t = t->parentUnchecked())
    if (auto c = detail::OwnerObject(*t).GetComponent<Canvas>(); c && c->enabled()) return c;
  return {};
}

Ref<Texture> Graphic::mainTexture() const { return Texture2D::whiteTexture(); }

bool Graphic::isDirty() const {
  if (verticesDirty_ || materialDirty_) return true;
  // The same once-resolved rect transform as the raycast's.
  if (!raycastRectResolved_) {
    raycastRect_ = dynamic_cast<const RectTransform*>(&transform());
    // Set even when the cast fails, so a missing RectTransform is not searched for again.
    raycastRectResolved_ = true;
  }
  // A resize sets no dirty flag; it shows as a difference from the rect of the last Rebuild.
  return raycastRect_ && !(raycastRect_->rect() == builtRect_);
}

// Starts from the colour shown now, so a fade that replaces a running one does not jump. Without
// useAlpha the alpha stays as it is.
void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
  CanvasRenderer& cr = canvasRenderer();
  const Color from = cr.GetColor();
  if (!useAlpha) target.a = from.a;
  // Applied at once, which also keeps a zero duration out of the division in AdvanceFade.
  if (duration <= 0.0f) {
    cr.SetColor(target);
    fade_.active = false;
    return;
  }
  fade_ = Fade{from, target, duration, 0.0f, ignoreTimeScale, true};
}

// The target takes its red, green and blue from the present colour. A running colour fade is
// replaced and stays at the tint it had reached.
void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  Color target = canvasRenderer().GetColor();
  target.a = alpha;
  CrossFadeColor(target, duration, ignoreTimeScale, true);
}

void Graphic::AdvanceFade(float scaledDt, float unscaledDt) {
  if (!fade_.active) return;
  fade_.elapsed += fade_.ignoreTimeScale ? unscaledDt : scaledDt;
  // With a duration of 2 and 0.5 elapsed, t is 0.25. The clamp makes a long last step end exactly
  // on the target colour.
  const float t = Mathf::Clamp01(fade_.elapsed / fade_.duration);
  canvasRenderer().SetColor(Color::Lerp(fade_.from, fade_.to, t));
  if (t >= 1.0f) fade_.active = false;
}

// Alphas multiply: 0.8 in the graphic, 0.5 in the renderer and 0.5 from the groups show as 0.2.
Color Graphic::displayedColor() const {
  Color c = color_ * canvasRenderer().GetColor();
  c.a *= GroupStateOf(*ownerUnchecked()).alpha;
  return c;
}

// Only color_ goes into the vertices. Renderer colour and group alpha are left to displayedColor,
// so a fade needs no new mesh.
void Graphic::OnPopulateMesh(VertexHelper& vh) {
  AddQuad(vh, rectTransform().rect(), Vector4(0.0f, 0.0f, 1.0f, 1.0f), color_);
}

void Graphic::Rebuild() {
  // Text and images rebuild while they animate: the buffers go round between the renderers and a
  // helper per nesting level (a mesh modifier may rebuild another graphic).
  static std::deque<VertexHelper> helpers;
  static std::size_t depth = 0;
  // A deque keeps the outer level's vh valid when a nested rebuild adds a helper.
  if (helpers.size() == depth) helpers.emplace_back();
  VertexHelper& vh = helpers[depth];
  vh.Clear();
  struct Nest {
    std::size_t& d;
    // A destructor lowers the depth, so it is restored even when OnPopulateMesh throws.
    ~Nest() { --d; }
  } nest{++depth};
  OnPopulateMesh(vh);
  // Modifiers run in component order on the same helper, each working on what the one before it
  // left.
  for (Component* c : ownerUnchecked()->components()) {
    auto* modifier = dynamic_cast<IMeshModifier*>(c);
    if (!modifier || c->isMarkedForDestroy()) continue;
    if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->enabled()) continue;
    detail::Boundary(*c, "ModifyMesh", [&] { modifier->ModifyMesh(vh); });
  }
  canvasRenderer().SetMesh(vh);
  // Cleared only after the mesh is handed over, so an exception on the way leaves the graphic
  // dirty for another attempt.
  verticesDirty_ = materialDirty_ = false;
  if (auto* rt = dynamic_cast<const RectTransform*>(&transform())) builtRect_ = rt->rect();
}

// Tests the rectangle alone, whatever the mesh or texture looks like; a graphic without a
// RectTransform is not hit.
bool Graphic::Raycast(Vector2 screenPoint) const {
  if (!raycastRectResolved_) {
    raycastRect_ = dynamic_cast<const RectTransform*>(&transform());
    raycastRectResolved_ = true;
  }
  return raycastRect_ && raycastRect_->ContainsScreenPoint(screenPoint);
}

// Everything is marked dirty because the graphic may have changed while it was off.
void Graphic::OnEngineEnable() {
  AddOnce(State().graphics, this);
  SetAllDirty();
}
void Graphic::OnEngineDisable() { Remove(State().graphics, this); }
// The list holds raw pointers, so the graphic must be out of it before its memory goes.
void Graphic::OnEngineDestroy() { Remove(State().graphics, this); }

void Graphic::Reflect(TypeBuilder<Graphic>& b) {
  b.Field("color", &Graphic::color_)
      .Field("raycastTarget", &Graphic::raycastTarget_)
      .Field("material", &Graphic::material_)
      .Requires<CanvasRenderer>();
}

void Image::set_sprite(Ref<Sprite> s) {
  if (s == sprite_) return;
  sprite_ = s;
  // A sprite brings both its texture and its UV rectangle, so material and vertices are affected.
  SetAllDirty();
}

void Image::set_fillAmount(float f) {
  // Clamped before the comparison, so setting 1.5 on a full image changes nothing.
  const float clamped = Mathf::Clamp01(f);
  if (clamped == fillAmount_) return;
  fillAmount_ = clamped;
  SetVerticesDirty();
}

Ref<Texture> Image::mainTexture() const {
  if (sprite_ && sprite_->texture()) return sprite_->texture();
  return Texture2D::whiteTexture();
}

// A fill crops the rect and the UVs by the same share, so the picture is cut off, not squeezed.
// With width 200, UVs 0 to 1 and fill 0.25, the quad is 50 wide: origin 1 keeps the xMax side with
// u from 0.75 to 1, otherwise u runs from 0 to 0.25.
void Image::OnPopulateMesh(VertexHelper& vh) {
  Rect r = rectTransform().rect();
  Vector4 uv = sprite_ ? Sprites::DataUtility::GetOuterUV(*sprite_) : Vector4(0.0f, 0.0f, 1.0f, 1.0f);
  if (type_ == Type::Filled && fillMethod_ == FillMethod::Horizontal) {
    const float w = r.width * fillAmount_, du = (uv.z - uv.x) * fillAmount_;
    if (fillOrigin_ == 1) {
      r.set_xMin(r.xMax() - w);
      uv.x = uv.z - du;
    } else {
      r.width = w;
      uv.z = uv.x + du;
    }
  } else if (type_ == Type::Filled && fillMethod_ == FillMethod::Vertical) {
    const float h = r.height * fillAmount_, dv = (uv.w - uv.y) * fillAmount_;
    if (fillOrigin_ == 1) {
      r.set_yMin(r.yMax() - h);
      uv.y = uv.w - dv;
    } else {
      r.height = h;
      uv.w = uv.y + dv;
    }
  }
  // An empty fill leaves the helper without vertices instead of adding a quad of no area.
  if (type_ == Type::Filled && fillAmount_ <= 0.0f) return;
  AddQuad(vh, r, uv, color_);
}

void Image::Reflect(TypeBuilder<Image>& b) {
  b.Field("sprite", &Image::sprite_)
      .Field("type", &Image::type_)
      .Field("fillMethod", &Image::fillMethod_)
      .Field("fillOrigin", &Image::fillOrigin_)
      .Field("fillAmount", &Image::fillAmount_)
      .Field("fillClockwise", &Image::fillClockwise_)
      .Field("preserveAspect", &Image::preserveAspect_);
}

void RawImage::set_texture(Ref<Texture> t) {
  if (t == texture_) return;
  texture_ = t;
  // The UVs come from uvRect_, not from the texture, so the vertices can stay.
  SetMaterialDirty();
}

Ref<Texture> RawImage::mainTexture() const { return texture_ ? texture_ : Ref<Texture>(Texture2D::whiteTexture()); }

void RawImage::OnPopulateMesh(VertexHelper& vh) {
  // AddQuad wants minimum and maximum, not a size: x 0.5 with width 0.25 becomes u from 0.5 to
  // 0.75.
  AddQuad(vh, rectTransform().rect(), Vector4(uvRect_.xMin(), uvRect_.yMin(), uvRect_.xMax(), uvRect_.yMax()), color_);
}

void RawImage::Reflect(TypeBuilder<RawImage>& b) {
  b.Field("texture", &RawImage::texture_).Field("uvRect", &RawImage::uvRect_);
}

}  // namespace engine::ui
