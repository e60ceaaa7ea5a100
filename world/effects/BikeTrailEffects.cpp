/*
 * Turns a bike's state into the visibility and opacity of its trails. Start must run first: it
 * finds the state and caches the material and property id that SetTint writes through. Update then
 * switches the trails and eases the alpha each frame, while ResetTrails wipes everything at once
 * and repeats the wipe from a coroutine.
 */
#include "world/effects/BikeTrailEffects.h"

#include "bike/BikeState.h"
#include "core/GameTexts.h"
#include "core/MathUtils.h"
#include "engine/GameObject.h"
#include "world/camera/Followers.h"

void BikeTrailEffects::Start() {
  State = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
  tintId_ = engine::Shader::PropertyToID(texts::rendering::kTrailTint);
  if (Trails[0]) TrailMaterial = Trails[0]->sharedMaterial();
  TrailAlpha = 0.0f;
  SetTint(0.0f);
  SmoothedAlpha = 0.0f;
}

// The material is shared: every renderer drawing with it takes the colour.
void BikeTrailEffects::SetTint(float alpha) {
  if (TrailMaterial) TrailMaterial->SetColor(tintId_, engine::Color(TrailColor[0], TrailColor[1], TrailColor[2], alpha));
}

void BikeTrailEffects::Update() {
  if (!State) return;
  if (State->IsFinished)
    for (auto& follower : Followers)
      if (follower) follower->SnapOnce();
  const bool show = State->IsRunning && !State->IsObstacleCrashed;
  // The first trail stands for all three, so the loop runs only when the wanted state changes.
  if (Trails[0] && Trails[0]->enabled() != show)
    for (auto& trail : Trails)
      if (trail) trail->set_enabled(show);
  const bool airborne = State->IsAirborne;
  // The airborne target of 1.0 comes with the shorter smoothing time, so trails brighten faster
  // than they dim back to 0.4.
  SmoothedAlpha = MathUtils::SmoothDamp(SmoothedAlpha, airborne ? 1.0f : 0.4f, AlphaVelocity, airborne ? 0.2f : 0.4f);
  TrailAlpha = SmoothedAlpha;
  SetTint(SmoothedAlpha);
}

void BikeTrailEffects::ResetTrails() {
  SnapAndClear();
  TrailAlpha = 0.0f;
  SetTint(0.0f);
  SmoothedAlpha = 0.0f;
  StartCoroutine("ResetAgainRoutine");
}

engine::Coroutine BikeTrailEffects::ResetAgainRoutine() {
  // Lets a frame pass, so the second wipe also removes trail points laid down after the first.
  co_yield nullptr;
  SnapAndClear();
}

void BikeTrailEffects::SnapAndClear() {
  for (auto& follower : Followers)
    if (follower) follower->Snap();
  for (auto& trail : Trails)
    if (trail) trail->Clear();
}

// The coroutine's name here has to match the string ResetTrails starts it with.
void BikeTrailEffects::Reflect(engine::TypeBuilder<BikeTrailEffects>& type) {
  type.Field("Trails", &BikeTrailEffects::Trails)
      .Field("Followers", &BikeTrailEffects::Followers)
      .Field("TrailColor", &BikeTrailEffects::TrailColor)
      .Method("ResetTrails", &BikeTrailEffects::ResetTrails)
      .CoroutineMethod("ResetAgainRoutine", &BikeTrailEffects::ResetAgainRoutine);
}
