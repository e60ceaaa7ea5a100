#pragma once
#include "BikeFixture.h"
#include "bike/TrickIds.h"

// The full bike on a long flat track, the scene's take-off and landing wiring, the run started.
class TrickFixture : public BikeFixture {
protected:
  void SetUp() override {
    BikeFixture::SetUp();
    Ground("Track", 0.0f, 0.0f, 400.0f, texts::layers::kTrickSurface, 0.5f);
    BuildBike(engine::Vector3(0.0f, 0.55f, 0.0f));
    WireBikeEvents();
    detector->crashMask = engine::LayerMask((1 << texts::layers::kTrickSurface) | (1 << texts::layers::kTerrain));
    FixedSteps(2);
  }
  // The run flags without the start push: the bike stays where it is unless a test moves it.
  void Running() {
    state->IsRunning = true;
    state->HasStarted = true;
    state->IsRiderReady = true;
    state->AreTricksEnabled = true;
  }
  // Takes the bike into the air through the scene's take-off wiring, without moving it.
  void Airborne() {
    physics->isHeld = true;
    physics->onTakeOff.Invoke();
  }
  void Land() { physics->onLand.Invoke(); }
};
