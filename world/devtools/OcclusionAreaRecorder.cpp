/*
 * Records where the tracked bike goes and creates an occlusion area at each new point, as a child
 * of this object. Start finds the bike and turns the StartRecording request into IsRecording;
 * Update then tests the bike's position against every point in Points.
 */
#include "world/devtools/OcclusionAreaRecorder.h"

#include "core/GameTexts.h"
#include "engine/RenderComponents.h"

namespace {
constexpr float kSpacing = 15.0f;
// Twice the spacing, so neighbours overlap: unrotated areas at x 0 and 15 span -15 to 15 and 0 to
// 30.
constexpr float kAreaSize = 30.0f;
}  // namespace

void OcclusionAreaRecorder::Start() {
  Self = gameObject();
  if (auto bike = engine::GameObject::Find(texts::objects::kBikeBody)) Tracked = engine::Ref<engine::Transform>(&bike->transform());
  if (StartRecording) {
    IsRecording = true;
    StartRecording = false;
  }
}

void OcclusionAreaRecorder::Update() {
  if (!IsRecording || !Tracked) return;
  const engine::Vector3 p = Tracked->position();
  // Comparing with all points, not just the last, keeps a second lap over the same ground from
  // adding areas.
  for (const engine::Vector3& q : Points)
    if (engine::Vector3::Distance(p, q) < kSpacing) return;
  LastPoint = p;
  Points.push_back(p);
  auto area = engine::GameObject::Create(std::string(texts::world::kOcclusionAreaPrefix) + std::to_string(Points.size() - 1));
  area->transform().set_position(p);
  area->transform().SetParent(engine::Ref<engine::Transform>(&Self->transform()), true);
  // Only the bike's heading is copied, so the area stays upright when the bike leans or pitches.
  area->transform().set_eulerAngles(engine::Vector3(0.0f, Tracked->eulerAngles().y, 0.0f));
  area->AddComponent<engine::OcclusionArea>()->set_size(engine::Vector3(kAreaSize, kAreaSize, kAreaSize));
}

void OcclusionAreaRecorder::Reflect(engine::TypeBuilder<OcclusionAreaRecorder>& type) {
  type.Field("StartRecording", &OcclusionAreaRecorder::StartRecording)
      .Field("LastPoint", &OcclusionAreaRecorder::LastPoint)
      .Field("Points", &OcclusionAreaRecorder::Points);
}
