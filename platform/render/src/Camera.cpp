/*
 * Computes a camera's matrices, converts points between world, viewport and screen space, and
 * finds the cameras that are to draw. A world point passes through worldToCameraMatrix and
 * projectionMatrix into viewport coordinates, where 0 to 1 spans the view, and then through
 * pixelRect into pixels. The way back un-projects with the inverse matrices. Aspect, view and
 * projection can each hold an override, which replaces the computed value for the conversions
 * built on it.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "RenderState.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {

void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView_)
      .Field("nearClipPlane", &Camera::near_)
      .Field("farClipPlane", &Camera::far_)
      .Field("orthographicSize", &Camera::orthographicSize_)
      .Field("orthographic", &Camera::orthographic_)
      .Field("depth", &Camera::depth_)
      .Field("clearFlags", &Camera::clearFlags_)
      .Field("backgroundColor", &Camera::background_)
      .Field("cullingMask", &Camera::cullingMask_)
      .Field("rect", &Camera::rect_)
      .Field("targetTexture", &Camera::target_);
}

int Camera::pixelWidth() const {
  if (target_) return target_->width();
  // lround rounds halves away from zero: a rect width of 0.5 on an 801 pixel screen gives 400.5,
  // so 401. The minimum of 1 keeps aspect() from dividing by zero when the rect is tiny or the
  // screen has no size.
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(Screen::width()) * rect_.width)));
}

int Camera::pixelHeight() const {
  if (target_) return target_->height();
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(Screen::height()) * rect_.height)));
}

Rect Camera::pixelRect() const {
  const float w = target_ ? static_cast<float>(target_->width()) : static_cast<float>(Screen::width());
  const float h = target_ ? static_cast<float>(target_->height()) : static_cast<float>(Screen::height());
  return {rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

void Camera::set_pixelRect(Rect r) {
  const float w = target_ ? static_cast<float>(target_->width()) : static_cast<float>(Screen::width());
  const float h = target_ ? static_cast<float>(target_->height()) : static_cast<float>(Screen::height());
  // Stored as fractions of the target, so the area follows a later change of its size. Without a
  // size there is nothing to divide by, and the old rect stays.
  if (w > 0.0f && h > 0.0f) rect_ = {r.x / w, r.y / h, r.width / w, r.height / h};
}

float Camera::aspect() const {
  if (aspect_) return *aspect_;
  return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  if (view_) return *view_;
  const Transform& t = transform();
  // The scale is left out on purpose: a scaled transform must not stretch the view.
  const Matrix4x4 world = Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one());
  // Flips z, because the transform looks along +z but camera space looks along -z. A point 5 units
  // in front of the camera gets z = -5.
  return Matrix4x4::Scale(Vector3(1.0f, 1.0f, -1.0f)) * world.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  if (projection_) return *projection_;
  const float a = aspect();
  if (orthographic_) {
    // orthographicSize_ is half the visible height; the aspect stretches it to half the width.
    const float s = orthographicSize_;
    return Matrix4x4::Ortho(-s * a, s * a, -s, s, near_, far_);
  }
  return Matrix4x4::Perspective(fieldOfView_, a, near_, far_);
}

// Replaces the near plane of the projection by the camera-space plane c. q is the corner of the
// far plane on the side c points to. Scaling c so that its product with q is 2 makes the sum of
// rows 2 and 3 equal to the scaled plane, while q still lands on depth 1 (2 - 1).
Matrix4x4 Camera::CalculateObliqueMatrix(Vector4 c) const {
  Matrix4x4 p = projectionMatrix();
  auto sign = [](float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); };
  const Vector4 q = p.inverse() * Vector4(sign(c.x), sign(c.y), 1.0f, 1.0f);
  const float dot = c.x * q.x + c.y * q.y + c.z * q.z + c.w * q.w;
  const float k = 2.0f / dot;
  const Vector4 cc(c.x * k, c.y * k, c.z * k, c.w * k);
  const Vector4 row3 = p.GetRow(3);
  p.SetRow(2, Vector4(cc.x - row3.x, cc.y - row3.y, cc.z - row3.z, cc.w - row3.w));
  return p;
}

Vector3 Camera::WorldToViewportPoint(Vector3 p) const {
  const Vector4 view = worldToCameraMatrix() * Vector4(p.x, p.y, p.z, 1.0f);
  const Vector4 clip = projectionMatrix() * view;
  // A point in the camera's own plane has w = 0; dividing by 1 instead keeps the result finite.
  const float w = clip.w == 0.0f ? 1.0f : clip.w;
  // Clip -1 to 1 becomes 0 to 1, so the view's centre is 0.5. z is the distance along the forward
  // axis and is negative behind the camera.
  return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, -view.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 p) const {
  const Rect r = pixelRect();
  return {r.x + p.x * r.width, r.y + p.y * r.height, p.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 p) const {
  const Rect r = pixelRect();
  return {(p.x - r.x) / r.width, (p.y - r.y) / r.height, p.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 p) const { return ViewportToScreenPoint(WorldToViewportPoint(p)); }

Vector3 Camera::ViewportToWorldPoint(Vector3 p) const {
  // The point at distance z along the forward axis: un-project on the near and far planes, then
  // interpolate in camera space where depth is linear.
  const Matrix4x4 invProj = projectionMatrix().inverse();
  const float nx = p.x * 2.0f - 1.0f, ny = p.y * 2.0f - 1.0f;
  auto unproject = [&](float nz) {
    const Vector4 v = invProj * Vector4(nx, ny, nz, 1.0f);
    return Vector3(v.x / v.w, v.y / v.w, v.z / v.w);
  };
  const Vector3 a = unproject(-1.0f), b = unproject(1.0f);
  Vector3 camPoint;
  if (b.z == a.z) {
    camPoint = Vector3(a.x, a.y, -p.z);
  } else {
    // Camera-space z is negative in front, hence -p.z. With near 1, far 11 and a distance of 6, t
    // = (-6 + 1) / (-11 + 1) = 0.5. The unclamped lerp also serves distances outside the clip
    // range.
    const float t = (-p.z - a.z) / (b.z - a.z);
    camPoint = Vector3::LerpUnclamped(a, b, t);
  }
  const Matrix4x4 toWorld = cameraToWorldMatrix();
  return toWorld.MultiplyPoint(camPoint);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 p) const { return ViewportToWorldPoint(ScreenToViewportPoint(p)); }

Ray Camera::ViewportPointToRay(Vector3 p) const {
  // p.z is ignored: the ray starts on the near plane and runs towards the same viewport point on
  // the far plane.
  const Vector3 nearPoint = ViewportToWorldPoint(Vector3(p.x, p.y, near_));
  const Vector3 farPoint = ViewportToWorldPoint(Vector3(p.x, p.y, far_));
  return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(Vector3 p) const { return ViewportPointToRay(ScreenToViewportPoint(p)); }

void Camera::CopyFrom(const Camera& other) {
  fieldOfView_ = other.fieldOfView_;
  near_ = other.near_;
  far_ = other.far_;
  orthographicSize_ = other.orthographicSize_;
  depth_ = other.depth_;
  orthographic_ = other.orthographic_;
  clearFlags_ = other.clearFlags_;
  background_ = other.background_;
  cullingMask_ = other.cullingMask_;
  rect_ = other.rect_;
  target_ = other.target_;
  opaqueSort_ = other.opaqueSort_;
  depthMode_ = other.depthMode_;
  occlusion_ = other.occlusion_;
  // The overrides are copied too, set or unset, so a computed matrix on the source stays computed
  // here. The enabled state and the transform's scale are not taken over.
  aspect_ = other.aspect_;
  view_ = other.view_;
  projection_ = other.projection_;
  transform().SetPositionAndRotation(other.transform().position(), other.transform().rotation());
  gameObject()->set_layer(other.gameObject()->layer());
}

Ref<Camera> Camera::main() {
  // The first match in the object list wins; depth plays no part. The result is null when no
  // enabled camera has the tag.
  for (Camera* c : engine::detail::AllObjectsOfType<Camera>())
    if (engine::detail::IsFindable(*c) && c->enabled() && c->CompareTag("MainCamera")) return Ref<Camera>(c);
  return {};
}

Ref<Camera> Camera::current() { return render::detail::S().current; }

void render::detail::CamerasInDepthOrder(std::vector<Camera*>& out) {
  out.clear();
  for (Camera* c : engine::detail::AllObjectsOfType<Camera>())
    if (engine::detail::IsFindable(*c) && c->enabled() && !c->isMarkedForDestroy()) out.push_back(c);
  // Equal depths keep creation order.
  std::sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
    // std::sort does not keep the order of equal elements, so the creation sequence has to be
    // compared explicitly.
    if (a->depth() != b->depth()) return a->depth() < b->depth();
    return a->creationSequence() < b->creationSequence();
  });
}

std::vector<Ref<Camera>> Camera::allCameras() {
  std::vector<Camera*> cameras;
  render::detail::CamerasInDepthOrder(cameras);
  return std::vector<Ref<Camera>>(cameras.begin(), cameras.end());
}

namespace GeometryUtility {
std::array<Plane, 6> CalculateFrustumPlanes(const Camera& camera) {
  // Projection times view takes world space to clip space, so the planes come out in world space.
  return CalculateFrustumPlanes(camera.projectionMatrix() * camera.worldToCameraMatrix());
}
void CalculateFrustumPlanes(const Camera& camera, std::span<Plane> out) {
  CalculateFrustumPlanes(camera.projectionMatrix() * camera.worldToCameraMatrix(), out);
}
}  // namespace GeometryUtility

}  // namespace engine
