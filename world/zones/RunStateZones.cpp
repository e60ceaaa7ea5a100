/*
 * Turns trigger and pointer callbacks into changes of the run: zones set flags in BikeState, the
 * obstacle and fall markers call the crash components, and the exit switch loads a scene. State is
 * reached in two ways: from the root of the collider that entered, or by a lookup of the bike root
 * made once in Awake or Start. When a lookup finds nothing, the step that needs it is skipped.
 * LayerMaskTrigger differs by gathering contacts between fixed steps and reporting only changes.
 */
#include "world/zones/RunStateZones.h"

#include "bike/BikeState.h"
#include "bike/CrashDetector.h"
#include "bike/CrashResetController.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Renderer.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"

namespace {
engine::Ref<BikeState> BikeRootState() { return engine::FindComponent<BikeState>(texts::objects::kBikeRoot); }

// The collider that touches a zone may sit on any child of the bike, while the component is
// expected on the top object; the result is empty if the root has none, so callers test it.
template <class T>
engine::Ref<T> OnRootOf(engine::Collider& other) {
  return other.transform().root()->GetComponent<T>();
}
}  // namespace

void GoalTrigger::OnTriggerEnter(engine::Collider& other) {
  if (IsOccupied) return;
  IsOccupied = true;
  if (!other.CompareTag(texts::tags::kPlayer)) return;
  if (auto state = OnRootOf<BikeState>(other)) state->ReachedGoal = true;
}

// ReachedGoal is withdrawn when the player leaves, so it does not serve as a lasting record of a
// finish.
void GoalTrigger::OnTriggerExit(engine::Collider& other) {
  if (!IsOccupied) return;
  IsOccupied = false;
  if (!other.CompareTag(texts::tags::kPlayer)) return;
  if (auto state = OnRootOf<BikeState>(other)) state->ReachedGoal = false;
}

void GoalTrigger::Reflect(engine::TypeBuilder<GoalTrigger>& type) { type.Field("IsOccupied", &GoalTrigger::IsOccupied); }

void BikeContactZone::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(texts::tags::kPlayer)) return;
  // InverseTransformPoint divides the zone's scale out and the multiplication puts it back, giving
  // a signed sideways distance in the parent's units. With a scale of 4 and the bike 1 unit along
  // the zone's x axis, the local x is 0.25 and the offset 1.
  const float offset =
      transform().InverseTransformPoint(other.transform().position()).x * transform().localScale().x;
  if (auto hub = OnRootOf<CrashResetController>(other))
    hub->OnObstacleCrash(engine::Ref<engine::Transform>(&transform()), offset);
}

void BikeZoneTrigger::Awake() { State = BikeRootState(); }

void BikeZoneTrigger::OnTriggerEnter(engine::Collider& other) {
  if (!State) return;
  if (other.CompareTag(texts::tags::kZoneB)) State->InZoneB = true;
  if (other.CompareTag(texts::tags::kCrashZone)) State->InCrashZone = true;
}

// Only InZoneB is dropped on leaving. InCrashZone stays set as far as this component goes, so its
// readers must not take it to mean that the bike is still inside.
void BikeZoneTrigger::OnTriggerExit(engine::Collider& other) {
  if (State && other.CompareTag(texts::tags::kZoneB)) State->InZoneB = false;
}

void PlayerFlagZone::Start() { State = BikeRootState(); }

void PlayerFlagZone::OnTriggerEnter(engine::Collider& other) {
  if (State && other.CompareTag(texts::tags::kPlayer)) State->AreTricksAllowedHere = false;
}

void PlayerFlagZone::OnTriggerExit(engine::Collider& other) {
  if (State && other.CompareTag(texts::tags::kPlayer)) State->AreTricksAllowedHere = true;
}

void FallHeightMarker::Start() {
  Detector = engine::FindComponent<CrashDetector>(texts::objects::kBikeRoot);
  State = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
}

// Reaching the marker is the test; what entered is not looked at.
void FallHeightMarker::OnTriggerEnter(engine::Collider&) { MarkFall(); }

void FallHeightMarker::MarkFall() {
  // A height above 100 counts as not stored yet. From 1000, a marker at y -5 stores -5; a later
  // one at -20 finds -5 and leaves it. This needs a starting value above 100 and markers no higher
  // than that.
  if (State && State->FallHeight > 100.0f) State->FallHeight = transform().position().y;
  // Kept apart from the height test, so later markers crash the rider too, even when no BikeState
  // was found.
  if (Detector) Detector->CrashFromFall();
}

void FallHeightMarker::Reflect(engine::TypeBuilder<FallHeightMarker>& type) {
  type.Method("MarkFall", &FallHeightMarker::MarkFall);
}

void LevelModeSetter::Start() {
  State = BikeRootState();
  if (!State) return;
  State->IsRunning = true;
  State->IsSimpleRiderLevel = true;
}

void LayerMaskTrigger::OnTriggerStay(engine::Collider& other) {
  const int bit = 1 << other.gameObject()->layer();
  // Adding a bit that the mask already holds leaves it unchanged. With mask 12 (layers 2 and 3),
  // layer 3 gives 8 and 12 | 8 is 12, a match; layer 0 gives 1 and 13, no match.
  if ((Mask.value | bit) == Mask.value) NothingSeen = false;
}

// Compares the contacts seen since the previous step with IsOccupied, so a lasting stay is
// reported once. The Report switches silence the event only; the state still changes. With
// OccupiedValue false, occupation sends false and vacating sends true.
void LayerMaskTrigger::FixedUpdate() {
  if (NothingSeen && IsOccupied) {
    IsOccupied = false;
    if (ReportVacated) OnChanged.Invoke(!OccupiedValue);
  }
  if (!NothingSeen && !IsOccupied) {
    IsOccupied = true;
    if (ReportOccupied) OnChanged.Invoke(OccupiedValue);
  }
  // Must come last: both tests above need the old value, and the next OnTriggerStay of a masked
  // layer clears it again.
  NothingSeen = true;
}

void LayerMaskTrigger::Reflect(engine::TypeBuilder<LayerMaskTrigger>& type) {
  type.Field("Mask", &LayerMaskTrigger::Mask)
      .Field("OccupiedValue", &LayerMaskTrigger::OccupiedValue)
      .Field("ReportVacated", &LayerMaskTrigger::ReportVacated)
      .Field("ReportOccupied", &LayerMaskTrigger::ReportOccupied)
      .Field("OnChanged", &LayerMaskTrigger::OnChanged);
}

// The switch answers the pointer only while its collider is on; waking turns it on.
void SceneExitSwitch::Awake() { EnableCollider(); }

void SceneExitSwitch::Start() {
  // Without a renderer Material stays empty; hovering then changes no colour but is still tracked,
  // so clicking works.
  if (auto renderer = GetComponent<engine::Renderer>()) Material = renderer->material();
}

void SceneExitSwitch::OnMouseEnter() {
  if (Material) Material->set_color(HighlightColor);
  IsHovered = true;
}

void SceneExitSwitch::OnMouseExit() {
  IsHovered = false;
  if (Material) Material->set_color(NormalColor);
}

void SceneExitSwitch::OnMouseDown() { Click(); }

// Also callable by name through Reflect, and the hover test applies there too: a call does nothing
// unless the pointer is over the object.
void SceneExitSwitch::Click() {
  if (IsHovered) engine::SceneManager::LoadScene(texts::scenes::kExtra);
}

void SceneExitSwitch::EnableCollider() {
  if (auto collider = GetComponent<engine::Collider>()) collider->set_enabled(true);
}

void SceneExitSwitch::Reflect(engine::TypeBuilder<SceneExitSwitch>& type) {
  type.Field("NormalColor", &SceneExitSwitch::NormalColor)
      .Field("HighlightColor", &SceneExitSwitch::HighlightColor)
      .Method("Click", &SceneExitSwitch::Click)
      .Method("EnableCollider", &SceneExitSwitch::EnableCollider);
}

// The strings are separate from the C++ names, so renaming a class need not change its registered
// name. A type can be listed without a Reflect of its own, as BikeContactZone is.
void RegisterZoneTypes(engine::TypeRegistry& registry) {
  registry.Register<GoalTrigger>("GoalTrigger");
  registry.Register<BikeContactZone>("BikeContactZone");
  registry.Register<BikeZoneTrigger>("BikeZoneTrigger");
  registry.Register<PlayerFlagZone>("PlayerFlagZone");
  registry.Register<FallHeightMarker>("FallHeightMarker");
  registry.Register<LevelModeSetter>("LevelModeSetter");
  registry.Register<LayerMaskTrigger>("LayerMaskTrigger");
  registry.Register<SceneExitSwitch>("SceneExitSwitch");
}
