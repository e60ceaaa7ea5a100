/*
 * Implements independent helpers for trying things out in a scene, each acting from its own engine
 * callback on input, at start, every frame or when gizmos are drawn. They share no state with each
 * other; the medal logger alone reads the GameManager. RegisterDevelopmentToolTypes enters them in
 * the type registry along with the debug panel and the occlusion recorder.
 */
#include "world/devtools/DevelopmentTools.h"

#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/Camera.h"
#include "engine/Gizmos.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Rigidbody.h"
#include "world/devtools/DebugControlPanel.h"
#include "world/devtools/OcclusionAreaRecorder.h"

using engine::Vector3;

namespace {
constexpr float kGizmoRadius = 0.5f;
const Vector3 kTestForce(5000.0f, 0.0f, 0.0f);
}  // namespace

void ClickShooter::Update() {
  if (!engine::Input::GetButtonDown(texts::world::kFireButton)) return;
  auto camera = engine::Camera::main();
  if (!camera || !Projectile) return;
  const Vector3 mouse = engine::Input::mousePosition();
  // The z component is the distance from the camera, so the aim point lies Depth units in front of
  // it under the cursor. The shot itself starts at this object's position and is turned towards
  // that point.
  const Vector3 aim = camera->ScreenToWorldPoint(Vector3(mouse.x, mouse.y, Depth));
  auto shot = Instantiate(Projectile, transform().position(), engine::Quaternion::identity());
  if (!shot) return;
  shot->transform().LookAt(aim);
  // A projectile without a rigidbody is still created and turned, but gets no push.
  if (auto body = shot->GetComponent<engine::Rigidbody>()) body->AddForce(shot->transform().forward() * Power);
}

void ClickShooter::Reflect(engine::TypeBuilder<ClickShooter>& type) {
  type.Field("Projectile", &ClickShooter::Projectile).Field("Power", &ClickShooter::Power).Field("Depth", &ClickShooter::Depth);
}

void KeyForceTester::Update() {
  // Reacting to the release gives one push per key press, however long the key is held.
  if (!engine::Input::GetKeyUp(engine::KeyCode::V)) return;
  if (auto body = GetComponent<engine::Rigidbody>()) body->AddForce(kTestForce);
}

void DebugValueLogger::LogMedal() {
  // If there is no manager yet, nothing is logged and no later attempt is made from here.
  auto manager = GameManager::Instance();
  if (!manager) return;
  engine::Debug::Log(std::string(texts::world::kMedalLog) + std::to_string(manager->CurrentMedal));
}

void DebugValueLogger::Reflect(engine::TypeBuilder<DebugValueLogger>& type) {
  type.Method("LogMedal", &DebugValueLogger::LogMedal);
}

// Writes a line every frame while Target is set, so the log fills quickly.
void PositionLogger::Update() {
  if (Target) engine::Debug::Log(std::string(texts::world::kPositionLog) + Target->transform().position().ToString());
}

void PositionLogger::Reflect(engine::TypeBuilder<PositionLogger>& type) { type.Field("Target", &PositionLogger::Target); }

void PathGizmos::OnDrawGizmos() {
  engine::Gizmos::set_color(engine::Color::white());
  const Vector3 from = transform().position();
  engine::Gizmos::DrawSphere(from, kGizmoRadius);
  // Each line starts at this object, so the drawing is a star and not a chain from point to point.
  // Empty entries are skipped.
  for (const auto& point : Points)
    if (point) engine::Gizmos::DrawLine(from, point->position());
}

void PathGizmos::Reflect(engine::TypeBuilder<PathGizmos>& type) { type.Field("Points", &PathGizmos::Points); }

void RegisterDevelopmentToolTypes(engine::TypeRegistry& registry) {
  registry.Register<OcclusionAreaRecorder>("OcclusionAreaRecorder");
  registry.Register<DebugControlPanel>("DebugControlPanel");
  registry.Register<ClickShooter>("ClickShooter");
  registry.Register<KeyForceTester>("KeyForceTester");
  registry.Register<DebugValueLogger>("DebugValueLogger");
  registry.Register<PositionLogger>("PositionLogger");
  registry.Register<PathGizmos>("PathGizmos");
}
