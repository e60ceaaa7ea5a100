#pragma once
// The anchored position, anchors, pivot and size delta are stored; the local position follows them and
// the parent's rect, and a direct write of the local or world position is read back as a new anchored
// position.
#include <array>

#include "engine/Geometry.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"

namespace engine::ui {

class RectTransform : public Transform {
public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

  RectTransform() = default;

  Vector2 anchorMin() const { return anchorMin_; }
  void set_anchorMin(Vector2 v) { anchorMin_ = v; ApplyLayout(); }
  Vector2 anchorMax() const { return anchorMax_; }
  void set_anchorMax(Vector2 v) { anchorMax_ = v; ApplyLayout(); }
  Vector2 anchoredPosition() const { return anchoredPosition_; }
  void set_anchoredPosition(Vector2 v) { anchoredPosition_ = v; ApplyLayout(); }
  Vector3 anchoredPosition3D() const;
  void set_anchoredPosition3D(Vector3 v);
  Vector2 sizeDelta() const { return sizeDelta_; }
  void set_sizeDelta(Vector2 v) { sizeDelta_ = v; ApplyLayout(); }
  Vector2 pivot() const { return pivot_; }
  void set_pivot(Vector2 v) { pivot_ = v; ApplyLayout(); }

  Rect rect() const;  // (-pivot * size, size) in its own space
  Vector2 offsetMin() const;
  void set_offsetMin(Vector2 v);
  Vector2 offsetMax() const;
  void set_offsetMax(Vector2 v);
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
  // Bottom-left, top-left, top-right, bottom-right.
  void GetLocalCorners(std::array<Vector3, 4>& corners) const;
  void GetWorldCorners(std::array<Vector3, 4>& corners) const;
  // The screen point (overlay canvases: world = screen pixels) inside the rect.
  bool ContainsScreenPoint(Vector2 screenPoint) const;

  // Recomputes the local position from the stored values and the parent's rect, then the children's.
  void ApplyLayout();
  Vector2 parentSize() const;
  std::uint64_t layoutVersion() const { return layoutVersion_; }

  static void Reflect(TypeBuilder<RectTransform>& b);

protected:
  void OnTransformChanged() override;

private:
  Vector2 AnchorReference() const;
  const RectTransform* parentRect() const;

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 anchoredPosition_{0.0f, 0.0f};
  Vector2 sizeDelta_{100.0f, 100.0f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector3 laidOut_{0.0f, 0.0f, 0.0f};
  const Transform* laidOutParent_ = nullptr;
  std::uint64_t layoutVersion_ = 0;
  bool applying_ = false;
  // World-space bounds of the rect, kept while neither the transforms above nor the layout changed:
  // a point outside them needs no inverse transform.
  struct Bounds {
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::uint64_t changeVersion = 0, layoutVersion = ~0ull;
  };
  mutable Bounds bounds_;
};

}  // namespace engine::ui
