/*
 * Implements full-screen effects that run on a camera's finished picture, and small components
 * that set camera or shader state. Each effect receives source and destination in OnRenderImage,
 * writes its parameters into a material where it has some, and blits through it. The gamma and
 * radial blur effects create their material on the first picture from a shader settled in Start,
 * while the plain blit and the motion blur use an assigned one. The motion blur also carries the
 * view-projection matrix from one picture to the next. The remaining components publish a light
 * matrix, set the sort mode or switch the depth texture.
 */
#include "world/render/ImageEffects.h"

#include "core/GameTexts.h"
#include "engine/Application.h"
#include "engine/Graphics.h"
#include "engine/Transform.h"

namespace r = texts::rendering;

namespace {

// Creates the material only while the reference is empty, so a shader changed later does not reach
// a material that already exists. The hide flag keeps it out of the hierarchy and out of saved
// scenes.
void MakeMaterial(engine::Ref<engine::Material>& material, const engine::Ref<engine::Shader>& shader) {
  if (material) return;
  material = engine::Object::New<engine::Material>(shader);
  material->set_hideFlags(engine::HideFlags::HideAndDontSave);
}

engine::Ref<engine::Texture> AsTexture(engine::RenderTexture* t) {
  return t ? engine::Ref<engine::Texture>(t) : engine::Ref<engine::Texture>();
}
// A null target becomes an empty reference, which Blit takes as drawing to the screen.
engine::Ref<engine::RenderTexture> AsTarget(engine::RenderTexture* t) {
  return t ? engine::Ref<engine::RenderTexture>(t) : engine::Ref<engine::RenderTexture>();
}

}  // namespace

void BlitEffect::OnEnable() {
  // Without a material there is nothing to draw through, so the component switches itself off and
  // the camera skips it.
  if (!EffectMaterial) set_enabled(false);
}

void BlitEffect::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
  // Pass -1 draws all passes of the material.
  engine::Graphics::Blit(AsTexture(source), AsTarget(destination), EffectMaterial, -1);
}

void BlitEffect::Reflect(engine::TypeBuilder<BlitEffect>& type) {
  type.Field("EffectMaterial", &BlitEffect::EffectMaterial);
}

void GammaEffect::Start() {
  // An assigned shader wins; the lookup by name is only the fallback.
  if (!EffectShader) EffectShader = engine::Shader::Find(r::kScreenEffectShader);
  PassTextureSize = engine::SystemInfo::graphicsDeviceVersion().starts_with(r::kDeviceVersionPrefix);
}

void GammaEffect::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
  MakeMaterial(EffectMaterial, EffectShader);
  // Written for every picture, so a field changed at run time shows in the next one.
  EffectMaterial->SetFloat(r::kGamma, Gamma);
  EffectMaterial->SetFloat(r::kIntensity, Intensity);
  // Width and height fall back to 1 when the size is not wanted or there is no source.
  EffectMaterial->SetFloat(r::kTexWidth, PassTextureSize && source ? static_cast<float>(source->width()) : 1.0f);
  EffectMaterial->SetFloat(r::kTexHeight, PassTextureSize && source ? static_cast<float>(source->height()) : 1.0f);
  engine::Graphics::Blit(AsTexture(source), AsTarget(destination), EffectMaterial, -1);
}

void GammaEffect::Reflect(engine::TypeBuilder<GammaEffect>& type) {
  type.Field("EffectShader", &GammaEffect::EffectShader)
      .Field("Gamma", &GammaEffect::Gamma)
      .Field("Intensity", &GammaEffect::Intensity);
}

void RadialBlurEffect::Start() {
  if (!EffectShader) EffectShader = engine::Shader::Find(r::kScreenEffectShader);
}

void RadialBlurEffect::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
  MakeMaterial(EffectMaterial, EffectShader);
  EffectMaterial->SetInt(r::kSampleCount, SampleCount);
  EffectMaterial->SetFloat(r::kStrength, Strength);
  EffectMaterial->SetFloat(r::kCenterX, Center.x);
  EffectMaterial->SetFloat(r::kCenterY, Center.y);
  EffectMaterial->SetFloat(r::kBlurAmount, BlurAmount);
  engine::Graphics::Blit(AsTexture(source), AsTarget(destination), EffectMaterial, -1);
}

void RadialBlurEffect::Reflect(engine::TypeBuilder<RadialBlurEffect>& type) {
  type.Field("EffectShader", &RadialBlurEffect::EffectShader)
      .Field("SampleCount", &RadialBlurEffect::SampleCount)
      .Field("Strength", &RadialBlurEffect::Strength)
      .Field("Center", &RadialBlurEffect::Center)
      .Field("BlurAmount", &RadialBlurEffect::BlurAmount);
}

void CameraMotionBlur::Start() {
  // Fetched once and used in OnRenderImage without a test, so the component belongs on an object
  // with a camera.
  TargetCamera = GetComponent<engine::Camera>();
  engine::Shader::SetGlobalTexture(r::kMotionBlurTex,
                                   GlobalTexture ? GlobalTexture : engine::Ref<engine::Texture>(engine::Texture2D::whiteTexture()));
}

// Draws in two steps: pass 0 renders the source into a small temporary texture, and pass 1
// combines source and small texture into the destination. The assigned material must provide both
// passes.
void CameraMotionBlur::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
  static const int reprojectionId = engine::Shader::PropertyToID(r::kReprojection);
  static const int amountId = engine::Shader::PropertyToID(r::kBlurMix);
  static const int blurTexId = engine::Shader::PropertyToID(r::kBlurTex);
  // Projection times view takes a world position to clip space.
  CurrentViewProjection = TargetCamera->projectionMatrix() * TargetCamera->worldToCameraMatrix();
  // The first picture after enabling has no previous frame: it is taken as not moved.
  if (!HasPrevious) PreviousViewProjection = CurrentViewProjection;
  HasPrevious = true;
  // The inverse leads from the current clip space back to the world, and the previous matrix leads
  // from there to where the point was one picture ago. With a still camera the product is the
  // identity, apart from rounding.
  Reprojection = PreviousViewProjection * CurrentViewProjection.inverse();
  EffectMaterial->SetMatrix(reprojectionId, Reprojection);
  // The shader gets the complement: an Amount of 0.25 is passed as 0.75.
  EffectMaterial->SetFloat(amountId, 1.0f - Amount);
  // Must follow the reprojection; stored earlier, both matrices would be equal and no motion would
  // be seen.
  PreviousViewProjection = CurrentViewProjection;
  // Integer division: 1920 by 1080 with a Downsample of 4 gives 480 by 270. The lower bound of 1
  // below keeps a tiny screen from asking for an empty texture.
  const int w = engine::Screen::width() / Downsample, h = engine::Screen::height() / Downsample;
  engine::Ref<engine::RenderTexture> small =
      engine::RenderTexture::GetTemporary(std::max(1, w), std::max(1, h), 0,
                                          source ? source->format() : engine::RenderTextureFormat::Default);
  engine::Graphics::Blit(AsTexture(source), small, EffectMaterial, 0);
  EffectMaterial->SetTexture(blurTexId, small);
  engine::Graphics::Blit(AsTexture(source), AsTarget(destination), EffectMaterial, 1);
  // Returned only after pass 1 has read it; each temporary texture needs its release, or the pool
  // grows with every picture.
  engine::RenderTexture::ReleaseTemporary(small);
}

void CameraMotionBlur::Reflect(engine::TypeBuilder<CameraMotionBlur>& type) {
  type.Field("Amount", &CameraMotionBlur::Amount)
      .Field("Downsample", &CameraMotionBlur::Downsample)
      .Field("EffectMaterial", &CameraMotionBlur::EffectMaterial)
      .Field("GlobalTexture", &CameraMotionBlur::GlobalTexture);
}

void ProjectionMatrixSetter::Awake() { Property = engine::Shader::PropertyToID(r::kLightProjection); }

void ProjectionMatrixSetter::Start() {
  SourceLight = GetComponent<engine::Light>();
  Property = engine::Shader::PropertyToID(r::kLightProjection);
}

void ProjectionMatrixSetter::Update() {
  // Without a light nothing is published, and the global matrix keeps its last value.
  if (!SourceLight) return;
  engine::Transform& t = SourceLight->transform();
  // Set before the matrix is read, because the scale is part of worldToLocalMatrix.
  t.set_localScale(engine::Vector3(LightScale, LightScale, LightScale));
  engine::Matrix4x4 m = t.worldToLocalMatrix();
  // Moves the light's local range from -0.5..0.5 to 0..1 in x and y. With a LightScale of 10 and
  // no scaled parent, a point 5 units along the light's x axis has local x 0.5 and ends at 1.
  m(0, 3) += 0.5f;
  m(1, 3) += 0.5f;
  engine::Shader::SetGlobalMatrix(Property, m);
}

void ProjectionMatrixSetter::Reflect(engine::TypeBuilder<ProjectionMatrixSetter>& type) {
  type.Field("LightScale", &ProjectionMatrixSetter::LightScale);
}

void CameraSortMode::Start() {
  // Acts once, on the camera that is main at this moment; the mode stops sorting opaque objects by
  // distance.
  if (auto main = engine::Camera::main()) main->set_opaqueSortMode(engine::OpaqueSortMode::NoDistanceSort);
}

void CameraDepthTextureToggle::ApplyDepthTexture() {
  const engine::Ref<engine::Camera> camera = GetComponent<engine::Camera>();
  if (!camera) return;
  int mode = static_cast<int>(camera->depthTextureMode());
  const int depth = static_cast<int>(engine::DepthTextureMode::Depth);
  // Changes the Depth bit alone, so other modes set on the camera, such as DepthNormals, survive
  // both switching on and switching off.
  mode = DepthTextureOn ? (mode | depth) : (mode & ~depth);
  camera->set_depthTextureMode(static_cast<engine::DepthTextureMode>(mode));
}

void CameraDepthTextureToggle::Reflect(engine::TypeBuilder<CameraDepthTextureToggle>& type) {
  type.Field("DepthTextureOn", &CameraDepthTextureToggle::DepthTextureOn).Requires<engine::Camera>();
}
