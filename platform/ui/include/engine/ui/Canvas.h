#pragma once
#include <vector>

#include "engine/Color.h"
#include "engine/Reflection.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexHelper.h"

namespace engine::ui {



enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour {
public:
  RenderMode renderMode() const { return renderMode_; }
  void set_renderMode(RenderMode m) { renderMode_ = m; }
  // The root canvas's factor (from its CanvasScaler when it has an enabled one); nested canvases inherit it.
  float scaleFactor() const;
  void set_scaleFactor(float f);
  int sortingOrder() const { return sortingOrder_; }
  void set_sortingOrder(int o) { sortingOrder_ = o; }
  bool overrideSorting() const { return overrideSorting_; }
  void set_overrideSorting(bool v) { overrideSorting_ = v; }
  bool isRootCanvas() const;
  Ref<Canvas> rootCanvas() const;

  // Overlay root canvases: the root rect covers the screen (size / scale factor, scaled by the factor).
  void UpdateRootRect();

  static void Reflect(TypeBuilder<Canvas>& b);

protected:
  void OnEngineEnable() override;
  void OnEngineDisable() override;

private:
  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  float scaleFactor_ = 1.0f;
  int sortingOrder_ = 0;
  bool overrideSorting_ = false;
};

class CanvasScaler : public Behaviour {
public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1.0f;
  Vector2 referenceResolution{800.0f, 600.0f};
  float matchWidthOrHeight = 0.0f;
  float referencePixelsPerUnit = 100.0f;

  float ComputeScaleFactor(float screenWidth, float screenHeight) const;
  static void Reflect(TypeBuilder<CanvasScaler>& b);
};

class CanvasGroup : public Component {
public:
  float alpha() const { return alpha_; }
  void set_alpha(float a) { alpha_ = Mathf::Clamp01(a); }
  bool interactable() const { return interactable_; }
  void set_interactable(bool v) { interactable_ = v; }
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void set_blocksRaycasts(bool v) { blocksRaycasts_ = v; }
  bool ignoreParentGroups() const { return ignoreParentGroups_; }
  void set_ignoreParentGroups(bool v) { ignoreParentGroups_ = v; }

  static void Reflect(TypeBuilder<CanvasGroup>& b);

private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

// The combined effect of the canvas groups on an object and its ancestors.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateOf(const GameObject& go);

class CanvasRenderer : public Component {
public:
  Color GetColor() const { return color_; }
  void SetColor(Color c) { color_ = c; }
  float GetAlpha() const { return color_.a; }
  void SetAlpha(float a) { color_.a = a; }
  bool cull = false;

  // The mesh of the last canvas update.
  const std::vector<UIVertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  void SetMesh(std::vector<UIVertex> vertices, std::vector<int> indices);
  // Takes the helper's mesh and gives it the old one's buffers to fill next time.
  void SetMesh(VertexHelper& built);
  int rebuildCount() const { return rebuildCount_; }

  static void Reflect(TypeBuilder<CanvasRenderer>&) {}

private:
  Color color_ = Color::white();
  std::vector<UIVertex> vertices_;
  std::vector<int> indices_;
  int rebuildCount_ = 0;
};

}  // namespace engine::ui
