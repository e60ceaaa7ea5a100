#pragma once
#include <array>
#include <optional>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/GeometryUtility.h"
#include "engine/Matrix4x4.h"
#include "engine/Ray.h"
#include "engine/Rect.h"
#include "engine/Reflection.h"
#include "engine/Texture.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
enum class OpaqueSortMode { Default = 0, FrontToBack = 1, NoDistanceSort = 2 };
enum class DepthTextureMode { None = 0, Depth = 1, DepthNormals = 2, MotionVectors = 4 };

class Camera : public Behaviour {
public:
  float fieldOfView() const { return fieldOfView_; }
  void set_fieldOfView(float v) { fieldOfView_ = v; }
  float nearClipPlane() const { return near_; }
  void set_nearClipPlane(float v) { near_ = v; }
  float farClipPlane() const { return far_; }
  void set_farClipPlane(float v) { far_ = v; }
  float orthographicSize() const { return orthographicSize_; }
  void set_orthographicSize(float v) { orthographicSize_ = v; }
  bool orthographic() const { return orthographic_; }
  void set_orthographic(bool v) { orthographic_ = v; }
  float depth() const { return depth_; }
  void set_depth(float v) { depth_ = v; }
  CameraClearFlags clearFlags() const { return clearFlags_; }
  void set_clearFlags(CameraClearFlags f) { clearFlags_ = f; }
  Color backgroundColor() const { return background_; }
  void set_backgroundColor(Color c) { background_ = c; }
  int cullingMask() const { return cullingMask_; }
  void set_cullingMask(int mask) { cullingMask_ = mask; }
  Rect rect() const { return rect_; }
  void set_rect(Rect r) { rect_ = r; }
  Rect pixelRect() const;
  void set_pixelRect(Rect r);
  Ref<RenderTexture> targetTexture() const { return target_; }
  void set_targetTexture(Ref<RenderTexture> t) { target_ = t; }
  OpaqueSortMode opaqueSortMode() const { return opaqueSort_; }
  void set_opaqueSortMode(OpaqueSortMode m) { opaqueSort_ = m; }
  DepthTextureMode depthTextureMode() const { return depthMode_; }
  void set_depthTextureMode(DepthTextureMode m) { depthMode_ = m; }
  bool useOcclusionCulling() const { return occlusion_; }
  void set_useOcclusionCulling(bool v) { occlusion_ = v; }

  int pixelWidth() const;   // the target texture's size, else the screen times the rect
  int pixelHeight() const;
  float aspect() const;     // pixelWidth / pixelHeight unless set
  void set_aspect(float a) { aspect_ = a; }
  void ResetAspect() { aspect_.reset(); }

  Matrix4x4 worldToCameraMatrix() const;  // Scale(1, 1, -1) * inverse(TRS(position, rotation, 1))
  void set_worldToCameraMatrix(const Matrix4x4& m) { view_ = m; }
  void ResetWorldToCameraMatrix() { view_.reset(); }
  Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
  Matrix4x4 projectionMatrix() const;
  void set_projectionMatrix(const Matrix4x4& m) { projection_ = m; }
  void ResetProjectionMatrix() { projection_.reset(); }
  Matrix4x4 CalculateObliqueMatrix(Vector4 cameraSpacePlane) const;

  // Viewport and screen points: origin bottom-left; z is the distance along the camera's forward axis.
  Vector3 WorldToViewportPoint(Vector3 p) const;
  Vector3 WorldToScreenPoint(Vector3 p) const;
  Vector3 ViewportToWorldPoint(Vector3 p) const;
  Vector3 ScreenToWorldPoint(Vector3 p) const;
  Vector3 ScreenToViewportPoint(Vector3 p) const;
  Vector3 ViewportToScreenPoint(Vector3 p) const;
  Ray ViewportPointToRay(Vector3 p) const;  // from the near plane
  Ray ScreenPointToRay(Vector3 p) const;

  // Renders now with the full camera sequence, also when disabled; a recursive render of the same
  // camera is refused with an error.
  void Render();
  // Every camera setting (matrix overrides and target included), the world pose and the layer.
  void CopyFrom(const Camera& other);

  static Ref<Camera> main();     // first enabled camera on an active object tagged MainCamera
  static Ref<Camera> current();  // the camera being rendered; null outside rendering
  static std::vector<Ref<Camera>> allCameras();  // enabled, active, by depth then creation
  static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

  static void Reflect(TypeBuilder<Camera>& t);

  // Engine state.
  bool rendering = false;

private:
  float fieldOfView_ = 60.0f, near_ = 0.3f, far_ = 1000.0f, orthographicSize_ = 5.0f, depth_ = 0.0f;
  bool orthographic_ = false;
  CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
  Color background_{0.192f, 0.302f, 0.475f, 0.0f};
  int cullingMask_ = -1;
  Rect rect_{0.0f, 0.0f, 1.0f, 1.0f};
  Ref<RenderTexture> target_;
  OpaqueSortMode opaqueSort_ = OpaqueSortMode::Default;
  DepthTextureMode depthMode_ = DepthTextureMode::None;
  bool occlusion_ = true;
  std::optional<float> aspect_;
  std::optional<Matrix4x4> view_, projection_;
};

namespace GeometryUtility {
std::array<Plane, 6> CalculateFrustumPlanes(const Camera& camera);
void CalculateFrustumPlanes(const Camera& camera, std::span<Plane> out);
}  // namespace GeometryUtility

}  // namespace engine
