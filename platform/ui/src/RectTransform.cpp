/*
 * Works out UI rectangles from anchors, pivot, size delta and anchored position, and writes the
 * result into the transform's local position. The setters here change those inputs and then call
 * ApplyLayout, which also lays out the children; OnTransformChanged goes the other way and derives
 * the anchored position from a local position written directly. The applying_ flag keeps the two
 * directions from feeding each other. Sizes are recomputed on demand up the parent chain, and only
 * the hit-test bounds are cached, keyed by version counters.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

const RectTransform* RectTransform::parentRect() const {
  return dynamic_cast<const RectTransform*>(parentUnchecked());
}

// Without a RectTransform as direct parent the size is zero, so the anchors add nothing and
// sizeDelta_ alone gives the size.
Vector2 RectTransform::parentSize() const {
  const RectTransform* p = parentRect();
  return p ? p->rect().size() : Vector2(0.0f, 0.0f);
}

// The rect is in local space with the pivot at the origin. With anchors 0 to 1 in a parent 200
// wide and sizeDelta_.x of -20, the width is 180, and a pivot of 0.5 puts xMin at -90.
Rect RectTransform::rect() const {
  const Vector2 size = Vector2::Scale(anchorMax_ - anchorMin_, parentSize()) + sizeDelta_;
  return Rect(Vector2(-pivot_.x * size.x, -pivot_.y * size.y), size);
}

// Gives the point, in the parent's local space, that anchoredPosition_ is measured from: the
// pivot's fraction of the way between the two anchors. Anchors 0.25 and 0.75 with pivot 0.5 give
// 0.5, the middle of the parent.
Vector2 RectTransform::AnchorReference() const {
  const RectTransform* p = parentRect();
  if (!p) return {0.0f, 0.0f};
  const Rect pr = p->rect();
  const Vector2 anchor = anchorMin_ + Vector2::Scale(anchorMax_ - anchorMin_, pivot_);
  return pr.min() + Vector2::Scale(pr.size(), anchor);
}

void RectTransform::ApplyLayout() {
  const Vector2 ref = AnchorReference();
  const Vector3 local = localPosition();
  const Vector3 target(ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, local.z);
  // Makes OnTransformChanged return early, so this write is not read back as an outside move.
  applying_ = true;
  if (target.x != local.x || target.y != local.y) set_localPosition(target);
  applying_ = false;
  // OnTransformChanged compares against these two to tell an outside move or a new parent from its
  // own layout.
  laidOut_ = target;
  laidOutParent_ = parentUnchecked();
  // Counts up even if the position stayed the same, because the size may have changed and
  // ContainsScreenPoint must then rebuild its bounds.
  ++layoutVersion_;
  for (Transform* child : children())
    if (auto* rt = dynamic_cast<RectTransform*>(child)) rt->ApplyLayout();
}

void RectTransform::OnTransformChanged() {
  if (applying_) return;
  const Vector3 local = localPosition();
  const bool reparented = parentUnchecked() != laidOutParent_;
  const bool moved = local.x != laidOut_.x || local.y != laidOut_.y;
  // A re-parent that kept the local values keeps the anchored position, as SetParent(p, false) does.
  if (moved) {
    // Inverse of ApplyLayout: with the reference at x 30 and a local x of 50, the anchored x
    // becomes 20, so the following layout lands on the same spot.
    const Vector2 ref = AnchorReference();
    anchoredPosition_ = Vector2(local.x - ref.x, local.y - ref.y);
  }
  if (moved || reparented) ApplyLayout();
  else laidOut_.z = local.z;
}

Vector3 RectTransform::anchoredPosition3D() const {
  return Vector3(anchoredPosition_.x, anchoredPosition_.y, localPosition().z);
}

void RectTransform::set_anchoredPosition3D(Vector3 v) {
  anchoredPosition_ = Vector2(v.x, v.y);
  const Vector3 local = localPosition();
  // The depth goes in first under applying_; ApplyLayout then sets x and y and carries this z
  // along.
  if (local.z != v.z) {
    applying_ = true;
    set_localPosition(Vector3(local.x, local.y, v.z));
    applying_ = false;
  }
  ApplyLayout();
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition_ - Vector2::Scale(sizeDelta_, pivot_); }

Vector2 RectTransform::offsetMax() const {
  return anchoredPosition_ + Vector2::Scale(sizeDelta_, Vector2(1.0f, 1.0f) - pivot_);
}

// Moves the min edges and leaves the max edges in place. With size 100, pivot 0.5 and anchored
// position 0, going from -50 to -30 gives size 80 and position 10, so offsetMax is still 50.
void RectTransform::set_offsetMin(Vector2 v) {
  const Vector2 offset = v - offsetMin();
  sizeDelta_ = sizeDelta_ - offset;
  anchoredPosition_ = anchoredPosition_ + Vector2::Scale(offset, Vector2(1.0f, 1.0f) - pivot_);
  ApplyLayout();
}

void RectTransform::set_offsetMax(Vector2 v) {
  const Vector2 offset = v - offsetMax();
  sizeDelta_ = sizeDelta_ + offset;
  // The min edges stay put here, so the pivot moves by only its own fraction of the growth.
  anchoredPosition_ = anchoredPosition_ + Vector2::Scale(offset, pivot_);
  ApplyLayout();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  const Vector2 parent = parentSize();
  // The part of the size that the anchors already supply. If they span 100 and 150 is wanted,
  // sizeDelta_ becomes 50.
  const float span = i == 0 ? (anchorMax_.x - anchorMin_.x) * parent.x : (anchorMax_.y - anchorMin_.y) * parent.y;
  if (i == 0) sizeDelta_.x = size - span;
  else sizeDelta_.y = size - span;
  ApplyLayout();
}

// Both anchors on the axis collapse onto the chosen edge, so sizeDelta_ becomes the full size. For
// Right with inset 10, size 100 and pivot 0.5 the anchored x is -60, which puts the right side 10
// inside the parent's edge.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  const bool end = edge == Edge::Top || edge == Edge::Right;
  const float anchor = end ? 1.0f : 0.0f;
  if (axis == 0) {
    anchorMin_.x = anchorMax_.x = anchor;
    sizeDelta_.x = size;
    anchoredPosition_.x = end ? -inset - size * (1.0f - pivot_.x) : inset + size * pivot_.x;
  } else {
    anchorMin_.y = anchorMax_.y = anchor;
    sizeDelta_.y = size;
    anchoredPosition_.y = end ? -inset - size * (1.0f - pivot_.y) : inset + size * pivot_.y;
  }
  ApplyLayout();
}

// Corners run from (xMin, yMin) through (xMin, yMax), so indices 0 and 2 are opposite; ScrollRect
// and DescribeCanvas rely on that order.
void RectTransform::GetLocalCorners(std::array<Vector3, 4>& corners) const {
  const Rect r = rect();
  corners[0] = Vector3(r.xMin(), r.yMin(), 0.0f);
  corners[1] = Vector3(r.xMin(), r.yMax(), 0.0f);
  corners[2] = Vector3(r.xMax(), r.yMax(), 0.0f);
  corners[3] = Vector3(r.xMax(), r.yMin(), 0.0f);
}

void RectTransform::GetWorldCorners(std::array<Vector3, 4>& corners) const {
  GetLocalCorners(corners);
  for (Vector3& c : corners) c = TransformPoint(c);
}

// A cached axis-aligned box rejects most distant points cheaply; the rest are tested in local
// space. A rotated rect fills only part of its box, so passing the first test is not enough.
bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
  if (bounds_.changeVersion != changeVersion() || bounds_.layoutVersion != layoutVersion_) {
    std::array<Vector3, 4> corners;
    GetWorldCorners(corners);
    Bounds b{corners[0].x, corners[0].y, corners[0].x, corners[0].y, changeVersion(), layoutVersion_};
    for (const Vector3& c : corners) {
      b.xMin = std::min(b.xMin, c.x);
      b.yMin = std::min(b.yMin, c.y);
      b.xMax = std::max(b.xMax, c.x);
      b.yMax = std::max(b.yMax, c.y);
    }
    // Padded, so that rounding never rejects a point the exact test below accepts.
    const float pad = 1e-3f * std::max({1.0f, b.xMax - b.xMin, b.yMax - b.yMin, std::abs(b.xMin), std::abs(b.yMin),
                                        std::abs(b.xMax), std::abs(b.yMax)});
    b.xMin -= pad;
    b.yMin -= pad;
    b.xMax += pad;
    b.yMax += pad;
    bounds_ = b;
  }
  // NaN bounds (a degenerate scale) never reject: the exact test decides.
  if (screenPoint.x < bounds_.xMin || screenPoint.x > bounds_.xMax || screenPoint.y < bounds_.yMin ||
      screenPoint.y > bounds_.yMax)
    return false;
  const Vector3 local = InverseTransformPoint(Vector3(screenPoint.x, screenPoint.y, 0.0f));
  const Rect r = rect();
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& b) {
  b.Field("anchorMin", &RectTransform::anchorMin_)
      .Field("anchorMax", &RectTransform::anchorMax_)
      .Field("anchoredPosition", &RectTransform::anchoredPosition_)
      .Field("sizeDelta", &RectTransform::sizeDelta_)
      .Field("pivot", &RectTransform::pivot_);
  // Serialized writes go to the members directly; lay out after each so positions are current at once.
  auto& info = const_cast<TypeInfo&>(b.info());
  for (FieldInfo& f : info.fields) {
    // The original function is captured by value, since f.read is about to be replaced by the
    // wrapper that calls it.
    auto read = f.read;
    f.read = [read](void* p, const nlohmann::json& j, FieldReadContext& ctx) {
      read(p, j, ctx);
      static_cast<RectTransform*>(static_cast<Object*>(p))->ApplyLayout();
    };
    auto copy = f.copy;
    f.copy = [copy](const void* src, void* dst, const RemapFn& remap) {
      copy(src, dst, remap);
      static_cast<RectTransform*>(static_cast<Object*>(dst))->ApplyLayout();
    };
  }
}

}  // namespace engine::ui
