/*
 * Passes an object's own state to its material as shader inputs. The components fetch a material
 * or sprite at Start and then write at different times: the sprite rectangle once, the positions
 * every frame, the impact on collision and while it fades, the switch when called. The sprite
 * rectangle goes to the shared material, so sprites using that material share one value.
 */
#include "world/render/ShaderInputs.h"

#include "core/GameTexts.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace {
// With the fade below this lasts 500 / 1000 = 0.5 seconds; a frame of 0.02 seconds takes off 20.
constexpr float kImpactIntensity = 500.0f;
constexpr float kImpactFadePerSecond = 1000.0f;

engine::Vector4 Point(engine::Vector3 p) { return engine::Vector4(p.x, p.y, p.z, 0.0f); }
}  // namespace

void DelayedPositionShader::Start() {
  // This replaces a material given earlier through set_Material if a renderer is assigned.
  if (TargetRenderer) material_ = TargetRenderer->material();
}

void DelayedPositionShader::Update() {
  if (!material_) return;
  // The old position is read before the new one is pushed. With DelayFrames = 2 the first three
  // frames only fill the queue, and the fourth sends the position of the first. DelayFrames must
  // not be negative, since front() needs a filled queue. One entry leaves and one enters per
  // frame, so lowering it later does not shorten the delay.
  if (static_cast<int>(History.size()) > DelayFrames) {
    material_->SetVector(texts::world::kDelayedPosition, Point(History.front()));
    History.pop_front();
  }
  const engine::Vector3 p = transform().position();
  material_->SetVector(texts::world::kCurrentPosition, Point(p));
  History.push_back(p);
}

void DelayedPositionShader::Reflect(engine::TypeBuilder<DelayedPositionShader>& type) {
  type.Field("DelayFrames", &DelayedPositionShader::DelayFrames).Field("TargetRenderer", &DelayedPositionShader::TargetRenderer);
}

void SpriteUVToMaterial::Start() {
  SpriteSource = GetComponent<engine::SpriteRenderer>();
  if (!SpriteSource || !SpriteSource->sprite()) return;
  // Read once, so a sprite swapped in later keeps the old rectangle.
  InnerUV = engine::Sprites::DataUtility::GetInnerUV(*SpriteSource->sprite());
  if (auto material = SpriteSource->sharedMaterial()) material->SetVector(texts::world::kSpriteRect, InnerUV);
}

void ImpactShaderEffect::Start() {
  if (auto renderer = GetComponent<engine::Renderer>()) Material = renderer->material();
}

void ImpactShaderEffect::OnCollisionEnter(engine::Collision& collision) {
  for (const engine::ContactPoint& contact : collision.contacts) {
    // The point is stored in local space so that it stays put on a moving object. There is one
    // slot, so the last contact of a collision wins.
    if (Material) Material->SetVector(texts::world::kImpactPoint, Point(transform().InverseTransformPoint(contact.point)));
    Intensity = kImpactIntensity;
    if (Material) Material->SetFloat(texts::world::kImpactIntensity, Intensity);
  }
}

void ImpactShaderEffect::Update() {
  if (Intensity <= 0.0f) return;
  // Clamping at 0 lets the final step write exactly 0 to the material before the early return
  // takes over.
  Intensity = engine::Mathf::Max(0.0f, Intensity - kImpactFadePerSecond * engine::Time::deltaTime());
  if (Material) Material->SetFloat(texts::world::kImpactIntensity, Intensity);
}

void MaterialFloatSwitch::Start() {
  if (auto renderer = GetComponent<engine::Renderer>()) Material = renderer->material();
}

void MaterialFloatSwitch::SetState(bool on) {
  if (Material) Material->SetFloat(texts::world::kSwitchAmount, on ? 1.0f : 0.0f);
}

void MaterialFloatSwitch::Reflect(engine::TypeBuilder<MaterialFloatSwitch>& type) {
  type.Method("On", &MaterialFloatSwitch::On).Method("Off", &MaterialFloatSwitch::Off).Method("SetState", &MaterialFloatSwitch::SetState);
}

void RegisterShaderInputTypes(engine::TypeRegistry& registry) {
  registry.Register<DelayedPositionShader>("DelayedPositionShader");
  registry.Register<SpriteUVToMaterial>("SpriteUVToMaterial");
  registry.Register<ImpactShaderEffect>("ImpactShaderEffect");
  registry.Register<MaterialFloatSwitch>("MaterialFloatSwitch");
}
