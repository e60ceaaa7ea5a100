/*
 * Gathers shadow projectors, receivers and triggers into lists held by one manager, which drives
 * two render passes over them. Each pass bundles its own camera, texture holder, material and
 * projector list, so the private helpers take a Pass and can serve either one. Objects enter and
 * leave through the Register and Unregister pairs; LateUpdate is the frame's entry point, and the
 * pre-render and post-render callbacks bracket the first pass. Settings are reached through static
 * accessors, while their values are fields of the manager object.
 */
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// Forward declarations are enough here, since these types appear only by reference or inside Ref;
// code that calls their members includes their headers itself.
class ShadowProjector;
class ShadowReceiver;
class ShadowTrigger;

enum class ShadowCullMode { None = 0, RendererBounds = 1, Extrusion = 2 };

// The square render texture of one shadow pass and the camera it renders from.
class ShadowTextureHolder {
public:
  ShadowTextureHolder(engine::Camera& camera, int size);
  engine::Ref<engine::RenderTexture> Texture() const { return texture_; }
  void Release();
  void AfterRender() {}

private:
  engine::Ref<engine::RenderTexture> texture_;
};

// Turns a projector's quad to face the shadow camera just before it renders.
class ProjectorCameraAim : public engine::MonoBehaviour {
public:
  engine::Vector3 Offset{0.0f, 0.0f, 0.0f};
  engine::Quaternion RotationOffset{0.0f, 0.0f, 0.0f, 0.0f};
  bool LockX = false, LockY = false, LockZ = false;
  void Aim(const engine::Camera& camera);
};

// Photographs the projector quads with two orthographic cameras and draws the receivers again with the
// shadow materials; samples the shadow texture under the triggers.
class ShadowProjectorManager : public engine::MonoBehaviour {
public:
  // Returns a reference, so a caller has no null to test. Code that may run during teardown asks
  // HasInstance first, as ShadowReceiver::Unregister does.
  static ShadowProjectorManager& Instance();
  static bool HasInstance();

  static engine::Vector3 ProjectionDirection();
  static void set_ProjectionDirection(engine::Vector3 direction);
  static int TextureSizeIndex();
  static void set_TextureSizeIndex(int index);
  static ShadowCullMode CullMode();
  static void set_CullMode(ShadowCullMode mode);
  static float CullDistance();
  static void set_CullDistance(float distance);
  static bool MirrorU();
  static void set_MirrorU(bool value);
  static bool MirrorV();
  static void set_MirrorV(bool value);

  bool ShadowsActive = true;
  bool UseSharedFrustumPlanes = false;

  void RegisterProjector(ShadowProjector& projector);
  void UnregisterProjector(ShadowProjector& projector);
  // Must expect the same object more than once: a ShadowReceiver registers from Start, OnEnable
  // and OnBecameVisible, and the vector behind the list does not reject duplicates by itself.
  void RegisterReceiver(ShadowReceiver& receiver);
  void UnregisterReceiver(ShadowReceiver& receiver);
  void RegisterTrigger(ShadowTrigger& trigger);
  void UnregisterTrigger(ShadowTrigger& trigger);
  engine::Ref<engine::RenderTexture> GetShadowTexture() const;
  void RecreateTextures() { CreateTextures(true, true); }
  void RefreshProjectorMeshes();
  void ClearTerrainTemplates() {}

  // Aiming in both places covers the first start as well as every later re-enabling.
  void Start() override { AimCameras(); }
  void OnEnable() override { AimCameras(); }
  void OnDestroy() override;
  void LateUpdate() override;
  // Both callbacks pass first_ only; the inverse pass is not reached through them.
  void OnPreRender() override { BeforeShadowRender(first_); }
  void OnPostRender() override { AfterShadowRender(first_); }

  // Inspection (tests, tools).
  engine::Ref<engine::Camera> FirstCamera() const { return first_.camera; }
  engine::Ref<engine::Camera> InverseCamera() const { return inverse_.camera; }
  // The holder is null until the inverse pass has been given one, so an empty Ref is returned then
  // instead of dereferencing it.
  engine::Ref<engine::RenderTexture> InverseTexture() const {
    return inverse_.holder ? inverse_.holder->Texture() : engine::Ref<engine::RenderTexture>();
  }
  engine::Ref<engine::Material> FirstMaterial() const { return first_.material; }
  // Hands out a reference to the member: copy it to compare values across frames, and do not keep
  // it beyond the manager's life.
  const engine::Matrix4x4& FirstPassMatrix() const { return m1_; }
  int ReceiverCount() const { return static_cast<int>(receivers_.size()); }
  int ProjectorCount(bool inverse) const {
    return static_cast<int>((inverse ? inverse_ : first_).projectors.size());
  }

private:
  // The unique_ptr makes a Pass movable but not copyable, so helpers must take it by reference;
  // replacing the holder destroys the previous one.
  struct Pass {
    engine::Ref<engine::Camera> camera;
    std::unique_ptr<ShadowTextureHolder> holder;
    engine::Ref<engine::Material> material;
    std::vector<engine::Ref<ShadowProjector>> projectors;
    // Starts true in both passes, so inverse_ reads as first until this is cleared on it.
    bool isFirst = true;
  };

  void Initialise();
  void CreateInverseCamera();
  void CreateTextures(bool first, bool inverse);
  void AimCameras();
  void RenderPass(Pass& pass);
  void FitCamera(Pass& pass);
  void EnsureFrustumPlanes();
  bool TestExtrusion(ShadowProjector& projector);
  void DrawReceivers(Pass& pass);
  void BeforeShadowRender(Pass& pass);
  void AfterShadowRender(Pass& pass);
  void SampleTriggers(bool first);
  void SampleTexel(Pass& pass, int column, engine::Vector3 point);
  int TextureSize() const;

  // Being inline, this is the one definition shared by all source files that include the header; a
  // .cpp must not define it again.
  static inline engine::Ref<ShadowProjectorManager> liveRef_;

  // A new manager starts again from these defaults: projecting straight down the y axis, with no
  // culling and no mirroring.
  engine::Vector3 projectionDirection_{0.0f, -1.0f, 0.0f};
  int textureSizeIndex_ = 2;
  ShadowCullMode cullMode_ = ShadowCullMode::None;
  float cullDistance_ = 1000.0f;
  bool mirrorU_ = false, mirrorV_ = false;

  Pass first_, inverse_;
  std::vector<engine::Ref<ShadowReceiver>> receivers_;
  std::vector<engine::Ref<ShadowTrigger>> triggers_;
  engine::Matrix4x4 bias_, ortho_, perspective_, view_, m1_, m2_;
  engine::MaterialPropertyBlock block_;
  engine::Ref<engine::Texture2D> readback_;
  std::array<engine::Plane, 6> planes_{};
  bool planesComputed_ = false;
  engine::Bounds counted_;
  bool hasTriggers_ = false;
  bool sampling_ = false;
  bool warnedTriggers_ = false;
  int receiverLayer_ = 0;

  // ShadowProjector may touch everything private here, so check it too before changing a private
  // member.
  friend class ShadowProjector;
};
