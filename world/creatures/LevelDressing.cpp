/*
 * Sets which of the decoration's direct children are visible and respawns the level's flocks, with
 * a global shader colour set to match the chosen layout. Both apply methods begin with the flocks
 * and the grey shade, and only the random layout goes on to black. RandomWander is independent of
 * this and moves its own object from target to target within a box around its start.
 */
#include "world/creatures/LevelDressing.h"

#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mathf.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "world/creatures/AnimalFlock.h"

using engine::Mathf;
using engine::Vector3;

// The list is taken once, so a flock created later isn't respawned from here; the null test in
// RespawnFlocks covers entries that have become empty.
void LevelDressing::Awake() { Flocks = engine::Object::FindObjectsOfType<AnimalFlock>(); }

void LevelDressing::RespawnFlocks() {
  for (const auto& flock : Flocks)
    if (flock) flock->Respawn();
}

void LevelDressing::SetShadeGrey() { engine::Shader::SetGlobalColor(texts::world::kDressingShade, engine::Color::gray()); }

void LevelDressing::SetShadeBlack() {
  engine::Shader::SetGlobalColor(texts::world::kDressingShade, engine::Color::black());
}

void LevelDressing::ApplyRandom() {
  RespawnFlocks();
  SetShadeGrey();
  // With KeepLayout set, the children keep their present visibility and the shade stays grey.
  if (KeepLayout) return;
  SetShadeBlack();
  const auto& children = transform().children();
  for (std::size_t i = 0; i < children.size(); ++i) {
    // Each child has its own draw, so half are shown on average, not exactly: 0.5 shows a child
    // and 0.49 hides it.
    const float r = engine::Random::Range(0.0f, 1.0f);
    children[i]->gameObject()->SetActive(r >= 0.5f);
  }
}

// Ignores KeepLayout and shows every direct child, undoing an earlier random layout.
void LevelDressing::ApplyFull() {
  RespawnFlocks();
  SetShadeGrey();
  const auto& children = transform().children();
  for (std::size_t i = 0; i < children.size(); ++i) children[i]->gameObject()->SetActive(true);
}

void LevelDressing::Reflect(engine::TypeBuilder<LevelDressing>& type) {
  type.Field("KeepLayout", &LevelDressing::KeepLayout)
      .Method("ApplyRandom", &LevelDressing::ApplyRandom)
      .Method("ApplyFull", &LevelDressing::ApplyFull);
}

// With all three points equal, the first Update finds the target already reached and picks a new
// one.
void RandomWander::Start() { Home = LastPosition = Target = transform().position(); }

// The path is the spherical interpolation about the world origin, so it may bulge out of the box.
void RandomWander::Update() {
  // The step is a share of the remaining way, not a fixed length: at Speed 10 and a frame of 0.02
  // seconds it covers a fifth. Movement therefore slows near the target, which is why being within
  // 0.1 counts as arrival.
  const Vector3 position = Vector3::Slerp(LastPosition, Target, engine::Time::deltaTime() * Speed);
  transform().set_position(position);
  LastPosition = position;
  if (Vector3::Distance(Target, position) < 0.1f) {
    Target = position + engine::Random::onUnitSphere() * engine::Random::Range(0.7f, 4.0f);
    // The clamp keeps targets inside the box: with Home.x 10 and Extent.x 3, a target x of 14
    // becomes 13.
    Target.x = Mathf::Clamp(Target.x, Home.x - Extent.x, Home.x + Extent.x);
    Target.y = Mathf::Clamp(Target.y, Home.y - Extent.y, Home.y + Extent.y);
    Target.z = Mathf::Clamp(Target.z, Home.z - Extent.z, Home.z + Extent.z);
  }
}

void RandomWander::Reflect(engine::TypeBuilder<RandomWander>& type) {
  type.Field("Speed", &RandomWander::Speed).Field("Extent", &RandomWander::Extent);
}
