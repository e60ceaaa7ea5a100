/*
 * Works out how canvases relate to the screen and to each other, and what the canvas groups above
 * an object add up to. Root status and group state are found by walking up the parents on every
 * call, so a reparented or disabled canvas counts from the next call. An overlay root takes its
 * factor from an enabled scaler on its object, or else its stored one, and writes it into its rect
 * transform. Enabled canvases are listed in the shared UI state.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "UiState.h"
#include "engine/Application.h"

namespace engine::ui {

// Built on the first call, so it does not depend on the initialisation order of static objects in
// other sources.
UiState& State() {
  static UiState state;
  return state;
}

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform().parentUnchecked(); t; t = t->parentUnchecked())
    if (auto c = detail::OwnerObject(*t).GetComponent<Canvas>(); c && c->enabled()) return false;
  return true;
}

Ref<Canvas> Canvas::rootCanvas() const {
  Ref<Canvas> root(const_cast<Canvas*>(this));
  // No early exit: the last match is the outermost one. With A above B above C and B disabled, the
  // root of C is A.
  for (const Transform* t = transform().parentUnchecked(); t; t = t->parentUnchecked())
    if (auto c = detail::OwnerObject(*t).GetComponent<Canvas>(); c && c->enabled()) root = c;
  return root;
}

float Canvas::scaleFactor() const {
  // Recurses once at most, since rootCanvas() uses the same test and returns a canvas that is
  // itself a root.
  if (!isRootCanvas()) return rootCanvas()->scaleFactor();
  if (auto scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled())
    return scaler->ComputeScaleFactor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  return scaleFactor_;
}

void Canvas::set_scaleFactor(float f) {
  // Written as a negation so that NaN is rejected along with zero and negatives; UpdateRootRect()
  // divides by the factor.
  if (!(f > 0.0f)) {
    Debug::LogError("Canvas.scaleFactor must be positive; " + std::to_string(f) + " ignored on " +
                    ownerUnchecked()->path());
    return;
  }
  scaleFactor_ = f;
  UpdateRootRect();
}

void Canvas::UpdateRootRect() {
  if (renderMode_ != RenderMode::ScreenSpaceOverlay || !isRootCanvas()) return;
  auto* rt = dynamic_cast<RectTransform*>(&transform());
  if (!rt) return;
  const float s = scaleFactor();
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // On a 1920x1080 screen with factor 2 the size is 960x540, scaled by 2 and centred at (960,
  // 540), so it spans the screen exactly.
  const Vector2 size(w / s, h / s);
  const Vector3 scale(s, s, s);
  const Vector3 position(w / 2.0f, h / 2.0f, 0.0f);
  // Skips the setters, each of which lays out the children again. The anchors need only coincide,
  // because sizeDelta is then the full size.
  const bool unchanged = rt->sizeDelta().x == size.x && rt->sizeDelta().y == size.y && rt->pivot().x == 0.5f &&
                         rt->pivot().y == 0.5f && rt->localScale().x == s && rt->localScale().y == s &&
                         rt->position().x == position.x && rt->position().y == position.y &&
                         rt->anchorMin().x == rt->anchorMax().x && rt->anchorMin().y == rt->anchorMax().y;
  if (unchanged) return;
  // Anchors and pivot go first: the position written below is read back as an anchored position
  // relative to them.
  rt->set_anchorMin(Vector2(0.0f, 0.0f));
  rt->set_anchorMax(Vector2(0.0f, 0.0f));
  rt->set_pivot(Vector2(0.5f, 0.5f));
  rt->set_localScale(scale);
  rt->set_position(position);
  rt->set_sizeDelta(size);
}

void Canvas::OnEngineEnable() {
  AddOnce(State().canvases, this);
  UpdateRootRect();
}

void Canvas::OnEngineDisable() { Remove(State().canvases, this); }

// Binds the fields, not the setters, so a factor written this way reaches the rect at the next
// UpdateRootRect().
void Canvas::Reflect(TypeBuilder<Canvas>& b) {
  b.Field("renderMode", &Canvas::renderMode_)
      .Field("scaleFactor", &Canvas::scaleFactor_)
      .Field("sortingOrder", &Canvas::sortingOrder_)
      .Field("overrideSorting", &Canvas::overrideSorting_)
      .DisallowMultiple();
}

float CanvasScaler::ComputeScaleFactor(float w, float h) const {
  if (uiScaleMode == ScaleMode::ScaleWithScreenSize) {
    if (!(referenceResolution.x > 0.0f) || !(referenceResolution.y > 0.0f) || !(w > 0.0f) || !(h > 0.0f))
      return 1.0f;
    // Blending logarithms makes opposite ratios cancel: twice the reference width and half its
    // height at match 0.5 give 1, where a plain average gives 1.25.
    const double lw = std::log(static_cast<double>(w) / referenceResolution.x);
    const double lh = std::log(static_cast<double>(h) / referenceResolution.y);
    const float lerped = Mathf::Lerp(static_cast<float>(lw), static_cast<float>(lh), matchWidthOrHeight);
    return static_cast<float>(std::exp(static_cast<double>(lerped)));
  }
  // A factor that is not positive becomes 1, so callers can divide by the result.
  return scaleFactor > 0.0f ? scaleFactor : 1.0f;
}

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& b) {
  b.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
      .Field("scaleFactor", &CanvasScaler::scaleFactor)
      .Field("referenceResolution", &CanvasScaler::referenceResolution)
      .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
      .Field("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit)
      .Requires<Canvas>();
}

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& b) {
  b.Field("alpha", &CanvasGroup::alpha_)
      .Field("interactable", &CanvasGroup::interactable_)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups_);
}

namespace {
const std::vector<Component*> kNoComponents;
}  // namespace

GroupState GroupStateOf(const GameObject& go) {
  GroupState s;
  const GameObject* o = &go;
  while (o) {
    bool stop = false;
    // The cached lookup says whether the object has any group before the casts over its components.
    for (Component* c : o->FirstComponent<CanvasGroup>() ? o->components() : kNoComponents) {
      auto* g = dynamic_cast<CanvasGroup*>(c);
      if (!g) continue;
      s.alpha *= g->alpha();
      s.interactable = s.interactable && g->interactable();
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts();
      // Ends the walk only after this object: its other groups still count, and so do the values
      // of the group that sets the flag.
      stop = stop || g->ignoreParentGroups();
    }
    if (stop) break;
    const Transform* parent = o->transform().parentUnchecked();
    o = parent ? &detail::OwnerObject(*parent) : nullptr;
  }
  return s;
}

void CanvasRenderer::SetMesh(VertexHelper& built) {
  // The helper now holds the previous mesh, not an empty one, so it must be cleared before it is
  // filled again.
  built.Swap(vertices_, indices_);
  ++rebuildCount_;
}

void CanvasRenderer::SetMesh(std::vector<UIVertex> vertices, std::vector<int> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  ++rebuildCount_;
}

}  // namespace engine::ui
