/*
 * Lets objects ride on water. WaterFollower recomputes the waves on the CPU from the water
 * material's parameters and the game time, then sets its height and, if wanted, its tilt each
 * frame. Its height and normal functions have to use the same phases, or the tilt would not match
 * the surface. Buoyancy ignores the waves: it takes a flat level from BikeState and pushes a rigid
 * body upward in the physics step.
 */
#include "world/render/WaterFollower.h"

#include <cmath>
#include <string>

#include "bike/BikeState.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Physics.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "engine/Transform.h"

using engine::Vector3;

namespace {

// f multiplies the position, s multiplies the time t, and a is the height after scaling.
struct Waves {
  float f, s, a, t;
};

Waves Read(const engine::Material& m, float heightScale) {
  return {m.GetFloat(texts::rendering::kWaveScale), m.GetFloat(texts::rendering::kWaveSpeed),
          m.GetFloat(texts::rendering::kWaveHeight) * heightScale, engine::Time::time()};
}

}  // namespace

// The y of the result is the wave height around 0 and does not depend on the input's y.
// WaterMaterial has to be set whenever WavesSupported is true.
Vector3 WaterFollower::GetWaveHeight(Vector3 position) const {
  if (!WavesSupported) {
    engine::Debug::LogWarning(std::string(texts::rendering::kNoWavesHeight));
    return position;
  }
  const Waves w = Read(*WaterMaterial, HeightScale);
  const float x = position.x, z = position.z;
  // Wave counts other than 1, 2, 4 and 8 leave this at 0, a flat surface.
  float h = 0.0f;
  if (WaveCount == 1) {
    h = w.a * std::sin(x * w.f + w.t * w.s) + w.a * std::sin(z * w.f + w.t * w.s);
  } else if (WaveCount == 2 || WaveCount == 4 || WaveCount == 8) {
    // Dividing by the count keeps the range at twice the amplitude whatever the count. With a = 2
    // and four waves, k is 0.5, each sum reaches at most 4, and the height at most 2 + 2 = 4. The
    // frequency and speed tables need an entry for each wave.
    const float k = w.a / static_cast<float>(WaveCount);
    float sx = 0.0f, sz = 0.0f;
    for (int i = 0; i < WaveCount; ++i) {
      const auto n = static_cast<std::size_t>(i);
      sx += std::sin(x * w.f * XFrequencies[n] + w.t * w.s * XSpeeds[n]);
      sz += std::sin(z * w.f * ZFrequencies[n] + w.t * w.s * ZSpeeds[n]);
    }
    h = k * sx + k * sz;
  }
  return {position.x, h, position.z};
}

Vector3 WaterFollower::GetWaveNormal(Vector3 position) const {
  if (!WavesSupported) {
    engine::Debug::LogWarning(std::string(texts::rendering::kNoWavesNormal));
    return Vector3::up();
  }
  const Waves w = Read(*WaterMaterial, HeightScale);
  const float x = position.x, z = position.z;
  float nx = 0.0f, nz = 0.0f;
  if (WaveCount == 1) {
    // The cosine of the height's phase is 0 at a crest or trough, so the normal points straight up
    // there and leans most halfway between.
    nx = -w.a * std::cos(x * w.f + w.t * w.s);
    nz = -w.a * std::cos(z * w.f + w.t * w.s);
  } else if (WaveCount == 2 || WaveCount == 4 || WaveCount == 8) {
    const float k = w.a / static_cast<float>(WaveCount);
    for (int i = 0; i < WaveCount; ++i) {
      const auto n = static_cast<std::size_t>(i);
      nx += XFrequencies[n] * std::cos(x * w.f * XFrequencies[n] + w.t * w.s * XSpeeds[n]);
      nz += ZFrequencies[n] * std::cos(z * w.f * ZFrequencies[n] + w.t * w.s * ZSpeeds[n]);
    }
    nx *= -k;
    nz *= -k;
  }
  // The y part of 1 means the vector cannot have zero length, and a flat surface gives straight
  // up.
  return Vector3(nx, 1.0f, nz).normalized();
}

void WaterFollower::Update() {
  engine::Transform& t = transform();
  if (StickToSurface) {
    const Vector3 p = t.position();
    t.set_position(Vector3(p.x, GetWaveHeight(p).y + YOffset, p.z));
  }
  if (FollowNormal) {
    const Vector3 n = GetWaveNormal(t.position());
    // The rotation is built afresh from UpAxis each frame, which discards any earlier heading.
    // NormalRotation is then added around the object's own axes, so it is the place to set one.
    t.set_rotation(engine::Quaternion::FromToRotation(UpAxis, n));
    t.Rotate(NormalRotation, engine::Space::Self);
  }
}

void WaterFollower::Reflect(engine::TypeBuilder<WaterFollower>& type) {
  type.Field("WaterMaterial", &WaterFollower::WaterMaterial)
      .Field("HeightScale", &WaterFollower::HeightScale)
      .Field("StickToSurface", &WaterFollower::StickToSurface)
      .Field("YOffset", &WaterFollower::YOffset)
      .Field("FollowNormal", &WaterFollower::FollowNormal)
      .Field("UpAxis", &WaterFollower::UpAxis)
      .Field("NormalRotation", &WaterFollower::NormalRotation)
      .Field("WavesSupported", &WaterFollower::WavesSupported)
      .Field("WaveCount", &WaterFollower::WaveCount);
}

// FixedUpdate relies on both references, so the object needs a Rigidbody and the scene a bike root
// with BikeState.
void Buoyancy::Start() {
  Body = GetComponent<engine::Rigidbody>();
  if (auto root = engine::GameObject::Find(texts::objects::kBikeRoot)) State = root->GetComponent<BikeState>();
}

void Buoyancy::FixedUpdate() {
  if (!State->IsBelowFallHeight) return;
  WaterLevel = State->FallHeight;
  // Noise of about 0..1 becomes roughly -0.5..0.5 and bobs the push point slowly. It overwrites
  // the configured y of CentreOffset, while x and z are kept.
  CentreOffset.y = engine::Mathf::PerlinNoise(0.0f, engine::Time::timeSinceLevelLoad() * 0.5f) - 0.5f;
  const Vector3 a = transform().position() + transform().TransformDirection(CentreOffset);
  // k is 1 at the water level, falls to 0 at FloatHeight above it and grows with depth: with
  // FloatHeight 2, a point 1 above gives 0.5 and 1 below gives 1.5.
  const float k = 1.0f - (a.y - WaterLevel) / FloatHeight;
  if (k <= 0.0f) return;
  // Negated gravity points up. Rising weakens the push and sinking strengthens it, which damps the
  // bobbing: k = 0.5, speed 2 and damping 0.1 leave 0.3.
  const Vector3 force = -engine::Physics::gravity() * (k - Body->velocity().y * BounceDamping);
  // Pushing at the offset point instead of the centre also turns the body, so it rocks.
  Body->AddForceAtPosition(force, a, engine::ForceMode::Force);
}

void Buoyancy::Reflect(engine::TypeBuilder<Buoyancy>& type) {
  type.Field("FloatHeight", &Buoyancy::FloatHeight)
      .Field("CentreOffset", &Buoyancy::CentreOffset)
      .Field("BounceDamping", &Buoyancy::BounceDamping);
}
