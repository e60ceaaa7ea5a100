/*
 * Turns the registered projectors' quads into shadow textures and lays those textures over the
 * receivers. Two passes, one for shadows and one for the inverse effect, run through the same
 * methods, each with its own camera, texture, material and projector list. In LateUpdate a pass
 * culls its quads, fits its camera around the rest and submits the receiver meshes with matching
 * matrices. The callbacks around the camera's own rendering then show and aim the quads, read back
 * texels for the triggers and hide the quads again.
 */
#include "world/shadows/ShadowProjectorManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/GameTexts.h"
#include "core/MathUtils.h"
#include "engine/GameObject.h"
#include "engine/Graphics.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"
#include "world/props/EventRelay.h"
#include "world/shadows/ShadowProjector.h"
#include "world/shadows/ShadowReceiver.h"

using engine::Matrix4x4;
using engine::Vector3;
namespace r = texts::rendering;

namespace {

// Width of the one-row readback texture. Each trigger has its own column, so this also caps how
// many are sampled.
constexpr int kReadbackColumns = 512;

int ShadowLayer() {
  const int layer = engine::LayerMask::NameToLayer(r::kShadowLayer);
  return layer < 0 ? 20 : layer;
}

template <class T>
bool Contains(const std::vector<engine::Ref<T>>& list, const T& item) {
  const engine::Ref<T> ref(const_cast<T*>(&item));
  return std::find(list.begin(), list.end(), ref) != list.end();
}

template <class T>
bool Remove(std::vector<engine::Ref<T>>& list, const T& item) {
  const engine::Ref<T> ref(const_cast<T*>(&item));
  const auto it = std::find(list.begin(), list.end(), ref);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

}  // namespace

// ---- ShadowTextureHolder

ShadowTextureHolder::ShadowTextureHolder(engine::Camera& camera, int size) {
  texture_ = engine::Object::New<engine::RenderTexture>(size, size, 0, engine::RenderTextureFormat::ARGB32);
  texture_->set_name("ShadowTexture");
  texture_->set_useMipMap(false);
  texture_->Create();
  texture_->set_anisoLevel(0);
  texture_->set_filterMode(engine::FilterMode::Bilinear);
  camera.set_targetTexture(texture_);
}

void ShadowTextureHolder::Release() {
  if (!texture_) return;
  texture_->Release();
  texture_ = {};
}

// ---- ProjectorCameraAim

void ProjectorCameraAim::Aim(const engine::Camera& camera) {
  // The rotation is rebuilt on each call from the camera's axes, in world space. An unlocked axis
  // adds the quad's offset angle to the parent's: with the default locks, a parent turned 30
  // degrees about Y and an offset of 10 turn the shadow by 40 within the camera's picture.
  const Vector3 e = RotationOffset.eulerAngles();
  engine::Transform& t = transform();
  const Vector3 p = t.parent() ? t.parent()->rotation().eulerAngles() : Vector3::zero();
  const engine::Transform& c = camera.transform();
  engine::Quaternion rot = engine::Quaternion::identity();
  if (!LockX) rot = rot * engine::Quaternion::AngleAxis(e.x + p.x, c.right());
  if (!LockY) rot = rot * engine::Quaternion::AngleAxis(e.y + p.y, -c.forward());
  if (!LockZ) rot = rot * engine::Quaternion::AngleAxis(e.z + p.z, c.up());
  // Takes effect first, being rightmost: it lays the quad across the view, with its local Z along
  // the camera's up. The turns above then act on the facing quad.
  rot = rot * engine::Quaternion::LookRotation(c.up(), c.forward());
  t.set_rotation(rot);
  t.set_localPosition(Offset);
}

// ---- ShadowProjectorManager: class-wide

ShadowProjectorManager& ShadowProjectorManager::Instance() {
  // Created on first use. liveRef_ is set before Initialise, so a call that comes back here during
  // set-up finds this object instead of making another.
  if (!liveRef_) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create(std::string(r::kShadowManager));
    liveRef_ = go->AddComponent<ShadowProjectorManager>();
    liveRef_->Initialise();
  }
  return *liveRef_;
}

bool ShadowProjectorManager::HasInstance() { return static_cast<bool>(liveRef_); }

Vector3 ShadowProjectorManager::ProjectionDirection() { return Instance().projectionDirection_; }
void ShadowProjectorManager::set_ProjectionDirection(Vector3 d) {
  ShadowProjectorManager& m = Instance();
  if (m.projectionDirection_ == d) return;
  m.projectionDirection_ = d;
  m.AimCameras();
}
int ShadowProjectorManager::TextureSizeIndex() { return Instance().textureSizeIndex_; }
void ShadowProjectorManager::set_TextureSizeIndex(int index) {
  ShadowProjectorManager& m = Instance();
  index = std::clamp(index, 0, static_cast<int>(r::kShadowTextureSizes.size()) - 1);
  if (m.textureSizeIndex_ == index) return;
  m.textureSizeIndex_ = index;
  // The first pass always has a texture; the inverse one gets its texture in RegisterProjector
  // when it is first needed.
  m.CreateTextures(true, !m.inverse_.projectors.empty());
}
ShadowCullMode ShadowProjectorManager::CullMode() { return Instance().cullMode_; }
void ShadowProjectorManager::set_CullMode(ShadowCullMode mode) { Instance().cullMode_ = mode; }
float ShadowProjectorManager::CullDistance() { return Instance().cullDistance_; }
void ShadowProjectorManager::set_CullDistance(float d) { Instance().cullDistance_ = d; }
bool ShadowProjectorManager::MirrorU() { return Instance().mirrorU_; }
void ShadowProjectorManager::set_MirrorU(bool v) {
  ShadowProjectorManager& m = Instance();
  if (m.mirrorU_ == v) return;
  m.mirrorU_ = v;
  m.RefreshProjectorMeshes();
}
bool ShadowProjectorManager::MirrorV() { return Instance().mirrorV_; }
void ShadowProjectorManager::set_MirrorV(bool v) {
  ShadowProjectorManager& m = Instance();
  if (m.mirrorV_ == v) return;
  m.mirrorV_ = v;
  m.RefreshProjectorMeshes();
}

// ---- set-up

int ShadowProjectorManager::TextureSize() const {
  return r::kShadowTextureSizes[static_cast<std::size_t>(std::clamp(textureSizeIndex_, 0, 4))];
}

void ShadowProjectorManager::Initialise() {
  const int layer = ShadowLayer();
  gameObject()->set_layer(layer);
  const int receiverLayer = engine::LayerMask::NameToLayer(r::kReceiverLayer);
  receiverLayer_ = receiverLayer < 0 ? 21 : receiverLayer;
  first_.material = engine::Object::New<engine::Material>(engine::Shader::Find(r::kReceiverShader));
  inverse_.material = engine::Object::New<engine::Material>(engine::Shader::Find(r::kReceiverInverseShader));
  inverse_.isFirst = false;
  first_.camera = gameObject()->AddComponent<engine::Camera>();
  engine::Camera& c = *first_.camera;
  c.set_clearFlags(engine::CameraClearFlags::SolidColor);
  // Zero alpha marks a texel that no quad has touched, which is what SampleTriggers tests for.
  c.set_backgroundColor(engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
  c.set_cullingMask(1 << layer);
  c.set_orthographic(true);
  // With a single projector FitCamera places the camera exactly at the quad, so a near plane at or
  // above 0 could cut it off.
  c.set_nearClipPlane(-1.0f);
  c.set_farClipPlane(100000.0f);
  c.set_aspect(1.0f);
  c.set_depth(std::numeric_limits<float>::lowest());
  // Maps clip coordinates from -1..1 to texture coordinates 0..1: -1 becomes 0, 0 becomes 0.5 and
  // 1 stays 1.
  bias_ = Matrix4x4::identity();
  bias_.m00 = bias_.m11 = bias_.m22 = 0.5f;
  bias_.m03 = bias_.m13 = bias_.m23 = 0.5f;
  ortho_ = perspective_ = Matrix4x4::zero();
  CreateInverseCamera();
  first_.camera->set_enabled(false);
  inverse_.camera->set_enabled(false);
  CreateTextures(true, !inverse_.projectors.empty());
  readback_ = engine::Object::New<engine::Texture2D>(kReadbackColumns, 1, engine::TextureFormat::ARGB32, false);
  std::vector<engine::Color> clear(kReadbackColumns, engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
  readback_->SetPixels(clear);
  readback_->Apply();
}

void ShadowProjectorManager::CreateInverseCamera() {
  engine::Ref<engine::GameObject> go = engine::GameObject::Create(std::string(r::kShadowInverseCamera));
  // As a child with no rotation of its own, this camera turns with the manager when AimCameras
  // sets the direction.
  go->transform().SetParent(engine::Ref<engine::Transform>(&transform()), false);
  go->transform().set_localPosition(Vector3::zero());
  go->transform().set_localRotation(engine::Quaternion::identity());
  engine::Ref<EventRelay> relay = go->AddComponent<EventRelay>();
  // FirstCallback is the step after rendering and SecondCallback the one before; swapped, the
  // quads would be hidden while the camera draws.
  relay->FirstCallback = [this] { AfterShadowRender(inverse_); };
  relay->SecondCallback = [this] { BeforeShadowRender(inverse_); };
  inverse_.camera = go->AddComponent<engine::Camera>();
  inverse_.camera->CopyFrom(*first_.camera);
  inverse_.camera->set_backgroundColor(engine::Color(0.0f, 0.0f, 0.0f, 0.0f));
  inverse_.camera->set_depth(-2.0f);
}

void ShadowProjectorManager::CreateTextures(bool first, bool inverse) {
  for (Pass* pass : {&first_, &inverse_}) {
    if ((pass == &first_ && !first) || (pass == &inverse_ && !inverse)) continue;
    if (pass->holder) pass->holder->Release();
    pass->holder = std::make_unique<ShadowTextureHolder>(*pass->camera, TextureSize());
    // The material has to be given the new texture as well, or the receivers would keep sampling
    // the released one.
    pass->material->SetTexture(r::kShadowTex, pass->holder->Texture());
  }
}

void ShadowProjectorManager::AimCameras() {
  const engine::Ref<engine::Camera> camera = GetComponent<engine::Camera>();
  if (!camera) return;
  transform().set_rotation(engine::Quaternion::LookRotation(projectionDirection_, Vector3::up()));
}

void ShadowProjectorManager::OnDestroy() {
  // Only the live manager clears the reference; destroying another instance leaves it in place.
  if (liveRef_ == engine::Ref<ShadowProjectorManager>(this)) liveRef_ = {};
}

// ---- registration

void ShadowProjectorManager::RegisterProjector(ShadowProjector& p) {
  Pass& pass = p.IsInverse ? inverse_ : first_;
  if (!pass.holder) CreateTextures(&pass == &first_, &pass == &inverse_);
  if (Contains(pass.projectors, p)) return;
  pass.projectors.emplace_back(&p);
  p.registeredInverse_ = p.IsInverse;
  if (!pass.camera->enabled()) pass.camera->set_enabled(true);
  // Direction and cull mode are shared, so the projector registered last decides them for all.
  if (p.ProjectionDirection() != projectionDirection_) set_ProjectionDirection(p.ProjectionDirection());
  if (p.CullMode() != cullMode_) cullMode_ = p.CullMode();
  if (p.TextureSizeIndex() != textureSizeIndex_) textureSizeIndex_ = std::clamp(p.TextureSizeIndex(), 0, 4);
}

// The pass it was registered in, even when IsInverse changed since.
void ShadowProjectorManager::UnregisterProjector(ShadowProjector& p) {
  Pass& pass = p.registeredInverse_ ? inverse_ : first_;
  if (!Remove(pass.projectors, p)) return;
  if (pass.projectors.empty()) pass.camera->set_enabled(false);
}

void ShadowProjectorManager::RegisterReceiver(ShadowReceiver& receiver) {
  if (Contains(receivers_, receiver)) return;
  receivers_.emplace_back(&receiver);
}

void ShadowProjectorManager::UnregisterReceiver(ShadowReceiver& receiver) { Remove(receivers_, receiver); }

void ShadowProjectorManager::RegisterTrigger(ShadowTrigger& trigger) {
  if (Contains(triggers_, trigger)) return;
  triggers_.emplace_back(&trigger);
  hasTriggers_ = true;
}

void ShadowProjectorManager::UnregisterTrigger(ShadowTrigger& trigger) {
  if (!Remove(triggers_, trigger)) return;
  if (triggers_.empty()) hasTriggers_ = false;
}

engine::Ref<engine::RenderTexture> ShadowProjectorManager::GetShadowTexture() const {
  return first_.holder ? first_.holder->Texture() : engine::Ref<engine::RenderTexture>();
}

void ShadowProjectorManager::RefreshProjectorMeshes() {
  for (Pass* pass : {&first_, &inverse_})
    for (const auto& p : pass->projectors)
      if (p) p->RebuildMesh();
}

// ---- the frame

void ShadowProjectorManager::LateUpdate() {
  if (!ShadowsActive) return;
  // Flips each frame, so with triggers present the costly read from the GPU happens on every other
  // frame.
  if (hasTriggers_) sampling_ = !sampling_;
  // The order matters: the inverse camera is a child of the object that carries the first camera,
  // so fitting the first pass later would move the inverse camera away from the position its
  // matrices were built for.
  RenderPass(first_);
  RenderPass(inverse_);
}

void ShadowProjectorManager::RenderPass(Pass& pass) {
  if (!ShadowsActive || pass.projectors.empty() || receivers_.empty()) return;
  // Comes before the rest, since it sets the position and size from which the matrices are built.
  FitCamera(pass);
  const engine::Camera& c = *pass.camera;
  const float n = c.nearClipPlane(), f = c.farClipPlane(), s = c.orthographicSize();
  ortho_ = Matrix4x4::zero();
  // orthographicSize is half the view's height, and the aspect is 1: with s = 5 a point 5 units
  // off centre lands on 1, the edge, and the bias keeps that at texture coordinate 1.
  ortho_.m00 = 1.0f / s;
  ortho_.m11 = 1.0f / s;
  ortho_.m22 = -2.0f / (f - n);
  ortho_.m33 = 1.0f;
  perspective_ = Matrix4x4::zero();
  perspective_.m00 = 0.1f / s;
  perspective_.m11 = 0.1f / s;
  perspective_.m22 = -1.002002f;
  perspective_.m23 = -0.2002002f;
  perspective_.m32 = -1.0f;
  view_ = c.transform().localToWorldMatrix().inverse();
  m1_ = bias_ * ortho_ * view_;
  m2_ = bias_ * perspective_ * view_;
  DrawReceivers(pass);
}

void ShadowProjectorManager::FitCamera(Pass& pass) {
  planesComputed_ = false;
  float xMin = std::numeric_limits<float>::max(), xMax = std::numeric_limits<float>::lowest();
  float yMin = xMin, yMax = xMax;
  float largest = 0.0f;
  int count = 0;
  engine::Camera& camera = *pass.camera;
  const engine::Ref<engine::Camera> main = engine::Camera::main();
  for (const auto& ref : pass.projectors) {
    if (!ref) continue;
    ShadowProjector& p = *ref;
    // Without a main camera there is nothing to measure against: every projector counts.
    if (main && p.UseDistanceCull) {
      const float d = Vector3::Distance(p.transform().position(), main->transform().position());
      if (d > cullDistance_) {
        p.SetCulled(true);
        continue;
      }
      p.SetCulled(false);
    }
    if (main && cullMode_ != ShadowCullMode::None) {
      EnsureFrustumPlanes();
      // RendererBounds asks whether the quad itself is in view. Otherwise the test covers the path
      // of its shadow, which may be visible while the quad isn't.
      const bool visible = cullMode_ == ShadowCullMode::RendererBounds
                               ? engine::GeometryUtility::TestPlanesAABB(planes_, p.GetRendererBounds())
                               : TestExtrusion(p);
      p.SetCulled(!visible);
      if (!visible) continue;
    }
    p.SetQuadVisible(true);
    const Vector3 q = p.GetQuadPosition();
    // Measured with the camera as the last fit left it, so the spans below are fractions of the
    // old view size.
    const Vector3 v = camera.WorldToViewportPoint(q);
    if (count == 0) counted_ = engine::Bounds(q, Vector3::zero());
    else counted_.Encapsulate(q);
    xMin = std::min(xMin, v.x);
    xMax = std::max(xMax, v.x);
    yMin = std::min(yMin, v.y);
    yMax = std::max(yMax, v.y);
    largest = std::max(largest, p.GetQuadWorldSize());
    ++count;
  }
  if (count == 0) return;
  // The view is two orthographic sizes wide, so this is the largest quad's width as a fraction of
  // it, kept free on each side. With size 10, a largest quad of 2 and centres spanning 0.3 by 0.1,
  // pad is 0.1, k is 0.5 and the new size 5.
  const float pad = std::max(0.08f, largest / (2.0f * camera.orthographicSize()));
  // Stepping back by the half-diagonal of the bounds puts each counted centre level with the
  // camera or in front of it.
  camera.transform().set_position(counted_.center - projectionDirection_.normalized() * counted_.extents.magnitude());
  const float k = std::max(2.0f * pad + (xMax - xMin), 2.0f * pad + (yMax - yMin));
  // Scales the old size, so a fit can take several frames: the minimum pad limits shrinking to a
  // factor of 0.16 per step. A lone quad of size 2 takes it from 100 to 16, 2.56 and then 2, where
  // k is 1 and it stays.
  camera.set_orthographicSize(k * camera.orthographicSize());
}

void ShadowProjectorManager::EnsureFrustumPlanes() {
  // FitCamera resets the flag at its start, so the planes are computed at most once per pass and
  // only if a projector needs them. The main camera must exist; the caller checks.
  if (planesComputed_) return;
  const engine::Ref<engine::Camera> main = engine::Camera::main();
  if (UseSharedFrustumPlanes) MathUtils::CalculateFrustumPlanes(planes_, *main);
  else planes_ = engine::GeometryUtility::CalculateFrustumPlanes(*main);
  planesComputed_ = true;
}

bool ShadowProjectorManager::TestExtrusion(ShadowProjector& p) {
  const Vector3 q = p.GetQuadPosition();
  const Vector3 n = projectionDirection_.normalized();
  // A box reaching from the quad's centre 1,000,000 units along the direction: for straight down,
  // its centre lies 500,000 below and it has height but no width until the quad's own box is
  // added. For a slanted direction it is larger than the path, so it may keep a shadow that is out
  // of view.
  engine::Bounds a(q + n * 500000.0f, Vector3(std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)) * 1000000.0f);
  const float s = p.GetQuadWorldSize();
  a.Encapsulate(engine::Bounds(q, Vector3(s, s, s)));
  return engine::GeometryUtility::TestPlanesAABB(planes_, a);
}

void ShadowProjectorManager::DrawReceivers(Pass& pass) {
  static const int shadowMatrix = engine::Shader::PropertyToID(r::kShadowMatrix);
  static const int perspMatrix = engine::Shader::PropertyToID(r::kShadowPerspMatrix);
  for (const auto& ref : receivers_) {
    if (!ref) continue;
    ShadowReceiver& receiver = *ref;
    // The pass matrices take world positions, so the receiver's own transform is multiplied in and
    // the shader can start from mesh coordinates.
    const Matrix4x4 l = receiver.transform().localToWorldMatrix();
    block_.Clear();
    block_.SetMatrix(shadowMatrix, m1_ * l);
    block_.SetMatrix(perspMatrix, m2_ * l);
    const engine::Ref<engine::Mesh> mesh = receiver.GetMesh();
    if (!mesh) continue;
    for (int j = 0; j < mesh->subMeshCount(); ++j)
      engine::Graphics::DrawMesh(mesh, l, pass.material, receiverLayer_, {}, j, &block_);
  }
}

void ShadowProjectorManager::BeforeShadowRender(Pass& pass) {
  for (const auto& p : pass.projectors) {
    if (!p || p->IsCulled()) continue;
    p->SetQuadVisible(true);
    p->AimQuad(*pass.camera);
  }
}

// Sampling belongs here because the texture now holds the finished picture. Hiding the quads keeps
// the first pass's shadows out of the inverse camera, which has the same culling mask and draws
// later.
void ShadowProjectorManager::AfterShadowRender(Pass& pass) {
  if (pass.holder) pass.holder->AfterRender();
  SampleTriggers(&pass == &first_);
  for (const auto& p : pass.projectors)
    if (p) p->SetQuadVisible(false);
}

void ShadowProjectorManager::SampleTriggers(bool first) {
  if (!sampling_) return;
  if (triggers_.size() > static_cast<std::size_t>(kReadbackColumns) && !warnedTriggers_) {
    warnedTriggers_ = true;
    engine::Debug::Log("ShadowProjectorManager: only the first " + std::to_string(kReadbackColumns) + " of " +
                       std::to_string(triggers_.size()) + " triggers are sampled");
  }
  // A trigger's list index is also its column, in both loops.
  const int count = std::min(static_cast<int>(triggers_.size()), kReadbackColumns);
  Pass& pass = first ? first_ : inverse_;
  for (int i = 0; i < count; ++i) {
    const auto& t = triggers_[static_cast<std::size_t>(i)];
    if (!t) continue;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(t->transform().position(), projectionDirection_, hit)) continue;
    if (first ? t->WatchShadows : t->WatchInverse) SampleTexel(pass, i, hit.point);
  }
  readback_->Apply();
  const std::vector<engine::Color> texels = readback_->GetPixels(0, 0, std::max(count, 1), 1);
  for (int j = 0; j < count; ++j) {
    const auto& t = triggers_[static_cast<std::size_t>(j)];
    // Any alpha above the cleared 0 counts as covered.
    if (t && (first ? t->WatchShadows : t->WatchInverse)) t->UpdateState(texels[static_cast<std::size_t>(j)].a > 0.0f);
  }
}

void ShadowProjectorManager::SampleTexel(Pass& pass, int column, Vector3 point) {
  if (!pass.holder) return;
  const engine::Camera& camera = *pass.camera;
  const Vector3 p = camera.WorldToScreenPoint(point);
  const engine::Ref<engine::RenderTexture> texture = pass.holder->Texture();
  const int w = texture->width(), h = texture->height();
  // Rescales from the camera's pixels to the texture's: with a pixel width of 1024 and a texture
  // of 512, 600 becomes 300.
  const int x = static_cast<int>(p.x / static_cast<float>(camera.pixelWidth()) * static_cast<float>(w));
  const int y = static_cast<int>(p.y / static_cast<float>(camera.pixelHeight()) * static_cast<float>(h));
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  // ReadPixels copies from the active render texture, so this must come first.
  engine::RenderTexture::set_active(texture);
  readback_->ReadPixels(engine::Rect(static_cast<float>(x), static_cast<float>(y), 1.0f, 1.0f), column, 0, false);
}
