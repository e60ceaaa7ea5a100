/*
 * Builds the textured quad that stands in for one object's shadow and keeps it in step with the
 * settings. Awake creates the quad as a child object; the setters then store a value and pass it
 * to the manager or the quad's parts, skipping whatever doesn't exist yet. Start and OnEnable put
 * the projector on the manager's list, and from there the manager aims, culls and shows the quad.
 * With AutoFade on, Update sizes and fades the quad by the distance to what a ray along the
 * projection direction hits.
 */
#include "world/shadows/ShadowProjector.h"

#include <algorithm>
#include <array>

#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Mathf.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"

using engine::Vector3;

// The manager holds one direction for all projectors, so this turns every shadow. Its static
// setter would create a manager, hence the HasInstance check; without one the value waits here for
// RegisterProjector.
void ShadowProjector::set_ProjectionDirection(Vector3 v) {
  projectionDirection_ = v;
  if (ShadowProjectorManager::HasInstance()) ShadowProjectorManager::set_ProjectionDirection(v);
}
void ShadowProjector::set_TextureSizeIndex(int v) {
  textureSizeIndex_ = v;
  if (ShadowProjectorManager::HasInstance()) ShadowProjectorManager::set_TextureSizeIndex(v);
}
void ShadowProjector::set_CullMode(ShadowCullMode v) {
  cullMode_ = v;
  if (ShadowProjectorManager::HasInstance()) ShadowProjectorManager::set_CullMode(v);
}
void ShadowProjector::set_CullDistance(float v) {
  cullDistance_ = v;
  if (ShadowProjectorManager::HasInstance()) ShadowProjectorManager::set_CullDistance(v);
}
// Mirroring is shared too: when the manager's value changes, it rebuilds the mesh of each listed
// projector.
void ShadowProjector::set_MirrorU(bool v) {
  mirrorU_ = v;
  if (ShadowProjectorManager::HasInstance()) ShadowProjectorManager::set_MirrorU(v);
}
void ShadowProjector::set_MirrorV(bool v) {
  mirrorV_ = v;
  if (ShadowProjectorManager::HasInstance()) ShadowProjectorManager::set_MirrorV(v);
}

void ShadowProjector::set_QuadSize(float v) {
  if (v == quadSize_) return;
  quadSize_ = v;
  if (quadMesh_) ApplySize();
}
void ShadowProjector::set_QuadTint(engine::Color c) {
  if (c == quadTint_) return;
  quadTint_ = c;
  if (quadMesh_) ApplyTint();
}
// Opacity replaces the tint's own alpha and lives in the vertex colours, so fading needs no
// separate material per projector.
void ShadowProjector::set_QuadOpacity(float v) {
  if (v == quadOpacity_) return;
  quadOpacity_ = v;
  if (quadMesh_) ApplyTint();
}
void ShadowProjector::set_QuadOffset(Vector3 v) {
  quadOffset_ = v;
  if (aim_) aim_->Offset = v;
}
void ShadowProjector::set_QuadRotationOffset(engine::Quaternion q) {
  quadRotationOffset_ = q;
  if (aim_) aim_->RotationOffset = q;
}
void ShadowProjector::set_LockX(bool v) {
  lockX_ = v;
  if (aim_) aim_->LockX = v;
}
void ShadowProjector::set_LockY(bool v) {
  lockY_ = v;
  if (aim_) aim_->LockY = v;
}
void ShadowProjector::set_LockZ(bool v) {
  lockZ_ = v;
  if (aim_) aim_->LockZ = v;
}
void ShadowProjector::set_TextureRect(engine::Rect r) {
  textureRect_ = r;
  if (quad_) RebuildMesh();
}

// A live manager's mirror flags win over this projector's own copies, which count only while there
// is no manager.
engine::Ref<engine::Mesh> ShadowProjector::BuildQuadMesh() const {
  const bool mu = ShadowProjectorManager::HasInstance() ? ShadowProjectorManager::MirrorU() : mirrorU_;
  const bool mv = ShadowProjectorManager::HasInstance() ? ShadowProjectorManager::MirrorV() : mirrorV_;
  const float x = textureRect_.x, y = textureRect_.y, w = textureRect_.width, h = textureRect_.height;
  // Mirroring swaps the two edges: x = 0.25 and width 0.5 give 0.25 to 0.75 from left to right, or
  // 0.75 to 0.25 when mirrored.
  const float uLeft = mu ? x + w : x, uRight = mu ? x : x + w;
  const float vTop = mv ? y : y + h, vBottom = mv ? y + h : y;
  const engine::Color c(quadTint_.r, quadTint_.g, quadTint_.b, quadOpacity_);
  engine::Ref<engine::Mesh> m = engine::Object::New<engine::Mesh>();
  m->set_name(std::string(texts::rendering::kShadowQuad));
  // A unit square in the local XZ plane around the origin, so the object's scale is directly the
  // quad's size.
  m->set_vertices({{-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}});
  m->set_uv({{uLeft, vTop}, {uRight, vTop}, {uLeft, vBottom}, {uRight, vBottom}});
  m->set_colors({c, c, c, c});
  m->set_triangles({0, 1, 2, 2, 1, 3});
  m->RecalculateBounds();
  return m;
}

void ShadowProjector::RebuildMesh() {
  quadMesh_ = BuildQuadMesh();
  if (quadFilter_) quadFilter_->set_sharedMesh(quadMesh_);
}

void ShadowProjector::ApplySize() {
  if (quad_) quad_->transform().set_localScale(Vector3(quadSize_, quadSize_, quadSize_));
}

void ShadowProjector::ApplyTint() {
  const engine::Color c(quadTint_.r, quadTint_.g, quadTint_.b, quadOpacity_);
  const std::array<engine::Color, 4> colors{c, c, c, c};
  quadMesh_->SetColors(colors);
}

void ShadowProjector::Awake() {
  quadMesh_ = BuildQuadMesh();
  quad_ = engine::GameObject::Create(std::string(texts::rendering::kShadowQuad));
  aim_ = quad_->AddComponent<ProjectorCameraAim>();
  quad_->transform().SetParent(engine::Ref<engine::Transform>(&transform()), false);
  quad_->transform().set_localPosition(Vector3::zero());
  const int layer = engine::LayerMask::NameToLayer(texts::rendering::kShadowLayer);
  // The fallback number must match ShadowLayer() in the manager, or the shadow cameras' culling
  // mask would miss the quad.
  quad_->set_layer(layer < 0 ? 20 : layer);
  aim_->Offset = quadOffset_;
  aim_->RotationOffset = quadRotationOffset_;
  aim_->LockX = lockX_;
  aim_->LockY = lockY_;
  aim_->LockZ = lockZ_;
  ApplySize();
  quadRenderer_ = quad_->AddComponent<engine::MeshRenderer>();
  quadRenderer_->set_receiveShadows(false);
  quadRenderer_->set_shadowCastingMode(engine::ShadowCastingMode::Off);
  quadRenderer_->set_sharedMaterial(QuadMaterial);
  quadRenderer_->set_enabled(false);
  quadFilter_ = quad_->AddComponent<engine::MeshFilter>();
  quadFilter_->set_sharedMesh(quadMesh_);
  // Update multiplies these by its fade factor. It writes the results back into quadSize_ and
  // quadOpacity_, so scaling those instead would compound from frame to frame.
  BaseSize = quadSize_;
  BaseOpacity = quadOpacity_;
  culled_ = false;
}

// Reached from both OnEnable and Start; the manager ignores a projector it already lists, so the
// second call adds nothing.
void ShadowProjector::Register() {
  ShadowProjectorManager::Instance().RegisterProjector(*this);
  if (quadRenderer_) quadRenderer_->set_enabled(true);
}

void ShadowProjector::OnEnable() { Register(); }

// Instance() would create a new manager here if the old one were already gone, for example during
// shutdown.
void ShadowProjector::OnDisable() {
  if (!ShadowProjectorManager::HasInstance()) return;
  ShadowProjectorManager::Instance().UnregisterProjector(*this);
  if (quadRenderer_) quadRenderer_->set_enabled(false);
}

void ShadowProjector::OnDestroy() {
  if (ShadowProjectorManager::HasInstance()) ShadowProjectorManager::Instance().UnregisterProjector(*this);
}

// With ProbeLength 10, no start offset and a hit at distance 4, f is 0.6: the default FarScale of
// 2 gives 1.4 times BaseSize, and opacity is 0.6 times BaseOpacity. A miss leaves the size alone
// and sets opacity to 0.
void ShadowProjector::Update() {
  if (!AutoFade) return;
  engine::RaycastHit hit;
  float opacity = 0.0f;
  if (engine::Physics::Raycast(transform().position(), projectionDirection_, hit, ProbeLength, 1 << ProbeLayer)) {
    // Clamped to 0..ProbeLength so that f stays between 0 and 1; hits closer than ProbeStartOffset
    // count as distance 0, with full opacity and normal size.
    const float t = std::min(ProbeLength, std::max(0.0f, hit.distance - ProbeStartOffset));
    const float f = 1.0f - t / ProbeLength;
    set_QuadSize(engine::Mathf::Lerp(FarScale, 1.0f, f) * BaseSize);
    opacity = f * BaseOpacity;
  }
  set_QuadOpacity(opacity);
}

void ShadowProjector::SetQuadVisible(bool visible) {
  if (quadRenderer_) quadRenderer_->set_enabled(visible);
}
bool ShadowProjector::IsQuadVisible() const { return quadRenderer_ && quadRenderer_->enabled(); }
void ShadowProjector::SetCulled(bool culled) {
  culled_ = culled;
  if (quadRenderer_) quadRenderer_->set_enabled(!culled);
}
engine::Bounds ShadowProjector::GetRendererBounds() const { return quadRenderer_ ? quadRenderer_->bounds() : engine::Bounds(); }
Vector3 ShadowProjector::GetQuadPosition() const { return quad_ ? quad_->transform().position() : transform().position(); }
engine::Matrix4x4 ShadowProjector::GetQuadMatrix() const {
  return quad_ ? quad_->transform().localToWorldMatrix() : transform().localToWorldMatrix();
}
// Includes the parents' scale: a quad of size 1.5 under a parent scaled by 2 measures 3. FitCamera
// derives its margin from this.
float ShadowProjector::GetQuadWorldSize() const {
  const engine::Matrix4x4 m = GetQuadMatrix();
  return std::max(m.MultiplyVector(Vector3(1, 0, 0)).magnitude(), m.MultiplyVector(Vector3(0, 1, 0)).magnitude());
}
void ShadowProjector::AimQuad(const engine::Camera& camera) {
  if (aim_) aim_->Aim(camera);
}

// Registers the fields themselves, not the setters, so a value written this way reaches neither
// the quad nor the manager by itself.
void ShadowProjector::Reflect(engine::TypeBuilder<ShadowProjector>& type) {
  type.Field("ProjectionDirection", &ShadowProjector::projectionDirection_)
      .Field("TextureSizeIndex", &ShadowProjector::textureSizeIndex_)
      .Field("CullMode", &ShadowProjector::cullMode_)
      .Field("UseDistanceCull", &ShadowProjector::UseDistanceCull)
      .Field("CullDistance", &ShadowProjector::cullDistance_)
      .Field("MirrorU", &ShadowProjector::mirrorU_)
      .Field("MirrorV", &ShadowProjector::mirrorV_)
      .Field("QuadSize", &ShadowProjector::quadSize_)
      .Field("QuadTint", &ShadowProjector::quadTint_)
      .Field("QuadOpacity", &ShadowProjector::quadOpacity_)
      .Field("QuadMaterial", &ShadowProjector::QuadMaterial)
      .Field("IsInverse", &ShadowProjector::IsInverse)
      .Field("QuadOffset", &ShadowProjector::quadOffset_)
      .Field("LockX", &ShadowProjector::lockX_)
      .Field("LockY", &ShadowProjector::lockY_)
      .Field("LockZ", &ShadowProjector::lockZ_)
      .Field("TextureRect", &ShadowProjector::textureRect_)
      .Field("AutoFade", &ShadowProjector::AutoFade)
      .Field("ProbeLength", &ShadowProjector::ProbeLength)
      .Field("ProbeStartOffset", &ShadowProjector::ProbeStartOffset)
      .Field("FarScale", &ShadowProjector::FarScale)
      .Field("ProbeLayer", &ShadowProjector::ProbeLayer);
}
