/*
 * Holds one projector's settings and the parts of its quad. Settings that the manager or the quad
 * must hear about at once sit behind setters; the plain public fields are read when next needed,
 * QuadMaterial in Awake, IsInverse at registration and the fade settings in Update.
 * ShadowProjectorManager is a friend so that it can note which pass it listed the projector in.
 */
#pragma once
#include "engine/Color.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/MonoBehaviour.h"
#include "engine/Rect.h"
#include "engine/Reflection.h"
#include "world/shadows/ShadowProjectorManager.h"

namespace engine {
class MeshRenderer;
class MeshFilter;
}

// Gives its object a blob shadow (or a light spot in the inverse pass): a textured quad on the shadow layer
// that only the shadow cameras see.
class ShadowProjector : public engine::MonoBehaviour {
public:
  // Forwarded settings (copies of the manager's).
  engine::Vector3 ProjectionDirection() const { return projectionDirection_; }
  void set_ProjectionDirection(engine::Vector3 v);
  int TextureSizeIndex() const { return textureSizeIndex_; }
  void set_TextureSizeIndex(int v);
  ShadowCullMode CullMode() const { return cullMode_; }
  void set_CullMode(ShadowCullMode v);
  float CullDistance() const { return cullDistance_; }
  void set_CullDistance(float v);
  bool MirrorU() const { return mirrorU_; }
  void set_MirrorU(bool v);
  bool MirrorV() const { return mirrorV_; }
  void set_MirrorV(bool v);

  // Tests this projector's distance to the main camera against the manager's cull distance, in
  // addition to the cull mode.
  bool UseDistanceCull = false;
  float QuadSize() const { return quadSize_; }
  void set_QuadSize(float v);
  engine::Color QuadTint() const { return quadTint_; }
  void set_QuadTint(engine::Color c);
  float QuadOpacity() const { return quadOpacity_; }
  void set_QuadOpacity(float v);
  engine::Ref<engine::Material> QuadMaterial;
  // Picks the manager's list at registration; a change while listed takes effect only after
  // disabling and enabling again.
  bool IsInverse = false;
  engine::Vector3 QuadOffset() const { return quadOffset_; }
  void set_QuadOffset(engine::Vector3 v);
  engine::Quaternion QuadRotationOffset() const { return quadRotationOffset_; }
  void set_QuadRotationOffset(engine::Quaternion q);
  void set_LockX(bool v);
  void set_LockY(bool v);
  void set_LockZ(bool v);
  engine::Rect TextureRect() const { return textureRect_; }
  void set_TextureRect(engine::Rect r);
  bool AutoFade = false;
  // Must be above 0 while AutoFade is on, since Update divides by it.
  float ProbeLength = 10.0f;
  float ProbeStartOffset = 0.0f;
  // Size factor at the far end of the probe; it moves towards 1 as the hit comes closer.
  float FarScale = 2.0f;
  int ProbeLayer = 0;

  // Taken from the quad's size and opacity in Awake, which overwrites earlier values.
  float BaseSize = 1.0f, BaseOpacity = 1.0f;

  // What the manager uses.
  void SetQuadVisible(bool visible);
  bool IsQuadVisible() const;
  void SetCulled(bool culled);
  bool IsCulled() const { return culled_; }
  engine::Bounds GetRendererBounds() const;
  engine::Vector3 GetQuadPosition() const;
  engine::Matrix4x4 GetQuadMatrix() const;
  float GetQuadWorldSize() const;
  void AimQuad(const engine::Camera& camera);
  void RebuildMesh();
  engine::Ref<engine::Mesh> BuildQuadMesh() const;
  engine::Ref<engine::Mesh> QuadMesh() const { return quadMesh_; }
  engine::Ref<engine::GameObject> Quad() const { return quad_; }

  void Awake() override;
  void Start() override { Register(); }
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<ShadowProjector>& type);

private:
  void Register();
  void ApplySize();
  void ApplyTint();

  engine::Vector3 projectionDirection_{0.0f, -1.0f, 0.0f};
  int textureSizeIndex_ = 1;
  ShadowCullMode cullMode_ = ShadowCullMode::None;
  float cullDistance_ = 0.0f;
  bool mirrorU_ = false, mirrorV_ = false;
  float quadSize_ = 1.0f;
  engine::Color quadTint_ = engine::Color::white();
  float quadOpacity_ = 1.0f;
  engine::Vector3 quadOffset_{0.0f, 0.0f, 0.0f};
  engine::Quaternion quadRotationOffset_{0.0f, 0.0f, 0.0f, 0.0f};
  // A locked axis is left out of the turn in ProjectorCameraAim::Aim; by default only Y follows
  // the parent's rotation.
  bool lockX_ = true, lockY_ = false, lockZ_ = true;
  engine::Rect textureRect_{0.0f, 0.0f, 1.0f, 1.0f};

  engine::Ref<engine::GameObject> quad_;
  engine::Ref<ProjectorCameraAim> aim_;
  engine::Ref<engine::MeshRenderer> quadRenderer_;
  engine::Ref<engine::MeshFilter> quadFilter_;
  // Null until Awake; the size, tint and opacity setters test it before touching the quad.
  engine::Ref<engine::Mesh> quadMesh_;
  // Kept apart from the renderer's enabled flag, because AfterShadowRender also hides quads that
  // aren't culled.
  bool culled_ = false;
  bool registered_ = false;
  bool registeredInverse_ = false;  // the pass it was registered in

  friend class ShadowProjectorManager;
};
