/*
 * Declares camera picture effects and small components that set render state. The engine drives
 * them through its callbacks: Start or OnEnable prepares, OnRenderImage draws, and Update
 * republishes the light matrix. Public fields named in a Reflect method are the exposed settings;
 * the others hold state that the component fills itself.
 */
#pragma once
#include "engine/Camera.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/RenderSettings.h"

// Draws the camera's picture through a scene material.
class BlitEffect : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Material> EffectMaterial;
  void OnEnable() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  static void Reflect(engine::TypeBuilder<BlitEffect>& type);
};

// Applies gamma and intensity to the picture, passing the texture size to the shader on some
// graphics devices only.
class GammaEffect : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Shader> EffectShader;
  float Gamma = 2.2f;
  float Intensity = 1.0f;
  // Made on the first picture from EffectShader, not assigned from outside.
  engine::Ref<engine::Material> EffectMaterial;
  // Decided in Start from the beginning of the graphics version text.
  bool PassTextureSize = false;
  void Start() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  static void Reflect(engine::TypeBuilder<GammaEffect>& type);
};

// Passes sample count, strength, centre and amount to a shader that is found by name when none is
// assigned.
class RadialBlurEffect : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Shader> EffectShader;
  int SampleCount = 10;
  float Strength = 1.0f;
  engine::Vector2 Center{0.5f, 0.5f};
  float BlurAmount = 1.0f;
  engine::Ref<engine::Material> EffectMaterial;
  void Start() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  static void Reflect(engine::TypeBuilder<RadialBlurEffect>& type);
};

// Blurs along the camera's motion since the previous frame.
class CameraMotionBlur : public engine::MonoBehaviour {
public:
  // Handed to the shader as 1 - Amount, so the default 0 arrives as 1.
  float Amount = 0.0f;
  // Divisor of the screen's width and height for the intermediate texture; larger values make it
  // smaller and coarser.
  int Downsample = 4;
  engine::Ref<engine::Camera> TargetCamera;
  engine::Ref<engine::Material> EffectMaterial;
  engine::Ref<engine::Texture> GlobalTexture;
  // Meaningful only while HasPrevious is set; the first picture after enabling overwrites the zero
  // matrix.
  engine::Matrix4x4 PreviousViewProjection = engine::Matrix4x4::zero();
  engine::Matrix4x4 CurrentViewProjection = engine::Matrix4x4::zero();
  engine::Matrix4x4 Reprojection = engine::Matrix4x4::zero();
  bool HasPrevious = false;  // cleared on every enabling

  void OnEnable() override { HasPrevious = false; }
  void Start() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  static void Reflect(engine::TypeBuilder<CameraMotionBlur>& type);
};

// Publishes a light's projection over a square of LightScale as a global matrix.
class ProjectionMatrixSetter : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Light> SourceLight;
  // Written to all three axes of the light's local scale on each Update, replacing any scale set
  // there.
  float LightScale = 1.0f;
  // Shader property id, -1 until Awake has looked it up.
  int Property = -1;
  void Awake() override;
  void Start() override;
  void Update() override;
  static void Reflect(engine::TypeBuilder<ProjectionMatrixSetter>& type);
};

// Turns off distance sorting of opaque objects on the main camera, once at start.
class CameraSortMode : public engine::MonoBehaviour {
public:
  void Start() override;
};

// Switches the depth texture of the camera on the same object on or off, leaving its other depth
// modes alone.
class CameraDepthTextureToggle : public engine::MonoBehaviour {
public:
  bool DepthTextureOn = true;
  void OnEnable() override { ApplyDepthTexture(); }
  // The editor calls this when a value changes, so the switch takes effect without enabling the
  // component again.
  void OnValidate() override { ApplyDepthTexture(); }
  void ApplyDepthTexture();
  static void Reflect(engine::TypeBuilder<CameraDepthTextureToggle>& type);
};
