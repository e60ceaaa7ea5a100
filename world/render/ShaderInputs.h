#pragma once
#include <deque>

#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Reflection.h"
#include "engine/RenderComponents.h"
#include "engine/Renderer.h"
#include "engine/Vector4.h"

// Material inputs fed from the object: past positions, sprite rectangles, collisions and scene events.

// Feeds a shader its object's position of DelayFrames + 1 frames ago beside the current one (trails, lag).
class DelayedPositionShader : public engine::MonoBehaviour {
public:
  std::deque<engine::Vector3> History;
  int DelayFrames = 0;
  engine::Ref<engine::Renderer> TargetRenderer;

  engine::Ref<engine::Material> Material() const { return material_; }
  void set_Material(engine::Ref<engine::Material> m) { material_ = m; }

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<DelayedPositionShader>& type);

private:
  engine::Ref<engine::Material> material_;
};

class SpriteUVToMaterial : public engine::MonoBehaviour {
public:
  engine::Ref<engine::SpriteRenderer> SpriteSource;
  engine::Vector4 InnerUV;

  void Start() override;
};

// A ripple from each contact that fades out over half a second.
class ImpactShaderEffect : public engine::MonoBehaviour {
public:
  float Intensity = 0.0f;
  engine::Ref<engine::Material> Material;

  void Start() override;
  void Update() override;
  void OnCollisionEnter(engine::Collision& collision) override;
};

class MaterialFloatSwitch : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Material> Material;

  void Start() override;
  void On() { SetState(true); }
  void Off() { SetState(false); }
  void SetState(bool on);

  static void Reflect(engine::TypeBuilder<MaterialFloatSwitch>& type);
};

void RegisterShaderInputTypes(engine::TypeRegistry& registry);
