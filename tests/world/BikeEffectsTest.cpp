/*
 * Checks the visual side of a ride: particle systems, trails, speed effects and the wear written
 * into the bike's materials. Tests set flags and velocity on the shared ride state, step frames so
 * the components can react, and then read emission settings, trail flags or material values.
 * Materials are shared objects, so a value a component writes can be read straight from the
 * reference the test kept. Several effects act over time or a frame late, which makes the number
 * of steps between checks part of what is tested.
 */
#include "EffectsFixture.h"
#include "engine/Fx.h"
#include "engine/Material.h"
#include "engine/PlayerPrefs.h"
#include "core/PrefsBool.h"
#include "world/camera/Followers.h"
#include "world/effects/BikeParticles.h"
#include "world/effects/BikeTrailEffects.h"
#include "world/effects/MaterialWear.h"

using engine::Vector3;

namespace {

// The material has no shader behind it; tests tell materials apart by name or use them to hold
// values.
engine::Ref<engine::Material> NewMaterial(const std::string& name) {
  auto m = engine::Object::New<engine::Material>(engine::Ref<engine::Shader>());
  m->set_name(name);
  return m;
}

class BikeParticlesTest : public EffectsFixture {
protected:
  void SetUp() override {
    EffectsFixture::SetUp();
    particles = root->AddComponent<BikeParticles>();
    particles->BurstParticles = System("Burst");
    particles->GroundParticles = System("Ground");
    particles->ExtraParticles = System("Extra");
    particles->GroundTrail = Spawn<engine::fx::KitTrail>("GroundTrail");
    particles->TrickTrail = Spawn<engine::fx::KitTrail>("TrickTrail");
    // Slot c holds the materials numbered c + 1, so medal code 1 belongs to slot 0 and code 4 to
    // slot 3. The names let a test see which slot was used.
    for (int c = 0; c < 4; ++c) {
      particles->TrailMaterials[static_cast<std::size_t>(c)] = NewMaterial("trail" + std::to_string(c + 1));
      particles->BurstMaterials[static_cast<std::size_t>(c)] = NewMaterial("burst" + std::to_string(c + 1));
      particles->GroundMaterials[static_cast<std::size_t>(c)] = NewMaterial("ground" + std::to_string(c + 1));
    }
    auto speedGo = Spawn(std::string(texts::objects::kSpeedFx), engine::Ref<engine::Transform>(&root->transform()));
    speed = speedGo->AddComponent<SpeedParticles>();
    speed->Particles = speedGo->AddComponent<engine::ParticleSystem>();
    stretchGo = Spawn("Stretch");
    stretch = stretchGo->AddComponent<SpeedStretchParticles>();
    stretchSystem = stretchGo->AddComponent<engine::ParticleSystem>();
    stretchRenderer = stretchGo->AddComponent<engine::ParticleSystemRenderer>();
    Step();
    // Starts each test from a known style, after the components have had their first frame.
    particles->ApplyMedalStyle(4);
  }

  // The renderer has to sit on the same object as the system, because RendererMaterial looks it up
  // there. With playOnAwake off, a playing system was started by the component or the test.
  engine::Ref<engine::ParticleSystem> System(const std::string& name) {
    auto go = Spawn(name);
    auto ps = go->AddComponent<engine::ParticleSystem>();
    ps->mainSettings.playOnAwake = false;
    go->AddComponent<engine::ParticleSystemRenderer>();
    return ps;
  }

  static engine::Ref<engine::Material> RendererMaterial(const engine::Ref<engine::ParticleSystem>& ps) {
    return ps->gameObject()->GetComponent<engine::ParticleSystemRenderer>()->sharedMaterial();
  }

  engine::Ref<BikeParticles> particles;
  engine::Ref<SpeedParticles> speed;
  engine::Ref<engine::GameObject> stretchGo;
  engine::Ref<SpeedStretchParticles> stretch;
  engine::Ref<engine::ParticleSystem> stretchSystem;
  engine::Ref<engine::ParticleSystemRenderer> stretchRenderer;
};

TEST_F(BikeParticlesTest, MedalCodesPickTheirOwnMaterials) {
  for (int code : {1, 2, 3, 4}) {
    particles->ApplyMedalStyle(code);
    const std::string n = std::to_string(code);
    EXPECT_EQ(particles->GroundTrail->TrailData.TrailMaterial->name(), "trail" + n);
    EXPECT_EQ(particles->TrickTrail->TrailData.TrailMaterial->name(), "trail" + n);
    EXPECT_EQ(RendererMaterial(particles->BurstParticles)->name(), "burst" + n);
    EXPECT_EQ(RendererMaterial(particles->GroundParticles)->name(), "ground" + n);
  }
  // Code 4 was applied last in the loop above, so a burst material still named burst4 shows that
  // codes outside 1 to 4 are ignored.
  for (int code : {0, 5, -1}) {
    particles->ApplyMedalStyle(code);
    EXPECT_EQ(RendererMaterial(particles->BurstParticles)->name(), "burst4") << "code " << code << " changes nothing";
  }
}

TEST_F(BikeParticlesTest, GroundTrailsFollowTheGroundKindAndStopInTheAirAndAtACrash) {
  state->IsRunning = true;
  state->GroundKind = 1;
  Step();
  EXPECT_TRUE(particles->GroundTrail->Emit);
  EXPECT_TRUE(particles->GroundParticles->isPlaying());
  EXPECT_FALSE(particles->TrickTrail->Emit) << "no ground trick";
  // A trick id other than zero on the ground is enough to start the trick trail; the flag for an
  // active ground trick is not touched here.
  state->CurrentTrickId = 3;
  Step();
  EXPECT_TRUE(particles->TrickTrail->Emit);
  state->IsAirborne = true;
  Step(2);
  EXPECT_TRUE(particles->GroundTrail->Emit) << "the kit trails keep emitting for 0.05 s after take-off";
  // Together with the two frames before it, this passes the 0.05 s for which the trails keep
  // emitting.
  StepSeconds(0.06);
  EXPECT_FALSE(particles->GroundTrail->Emit);
  EXPECT_FALSE(particles->TrickTrail->Emit);
  state->IsAirborne = false;
  Step();
  EXPECT_TRUE(particles->GroundTrail->Emit) << "landing on ground kind 1 restarts the ground trail";
  state->GroundKind = 0;
  Step();
  // Leaving ground kind 1 while still on the ground ends the trail within one frame, without the
  // delay seen after take-off.
  EXPECT_FALSE(particles->GroundTrail->Emit);
  EXPECT_FALSE(particles->GroundParticles->isEmitting());
  state->GroundKind = 1;
  Step();
  state->IsCrashed = true;
  Step();
  EXPECT_FALSE(particles->GroundTrail->Emit);
  EXPECT_FALSE(particles->GroundParticles->isEmitting());
}

TEST_F(BikeParticlesTest, SpeedParticlesFollowTheSpeed) {
  state->IsRunning = true;
  state->Velocity = Vector3(0, 0, 10);
  Step();
  EXPECT_FLOAT_EQ(speed->Particles->mainSettings.startSpeed, 70.0f);
  EXPECT_FLOAT_EQ(speed->Particles->emissionSettings.rateOverTime, 60.0f);
  EXPECT_FLOAT_EQ(stretchSystem->emissionSettings.rateOverTime, 50.0f);
  EXPECT_FLOAT_EQ(stretchSystem->mainSettings.startSpeed, 10.0f);
  // The length scale fits (speed - 5) * 3: speed 10 gives 15, and speed 3 gives -6 further down.
  EXPECT_FLOAT_EQ(stretchRenderer->lengthScale, 15.0f);
  state->Velocity = Vector3(0, 0, 3);
  Step();
  EXPECT_FLOAT_EQ(stretchSystem->emissionSettings.rateOverTime, 0.0f);
  EXPECT_FLOAT_EQ(stretchRenderer->lengthScale, -6.0f) << "below speed 5 the scale goes negative";
  state->IsAirborne = true;
  // The length of this velocity is 10, from 6 and 8 at right angles. Adding the fall of 6 gives
  // the start speed of 16.
  state->Velocity = Vector3(0, -6, 8);
  Step();
  EXPECT_FLOAT_EQ(stretchSystem->mainSettings.startSpeed, 16.0f) << "the fall adds to the start speed";
  EXPECT_FLOAT_EQ(stretchSystem->emissionSettings.rateOverTime, 1000.0f);
  // The bike is still moving in the state, so the zeros below come from the crash and not from a
  // lack of speed.
  state->IsCrashed = true;
  Step();
  EXPECT_FLOAT_EQ(speed->Particles->emissionSettings.rateOverTime, 0.0f);
  EXPECT_FLOAT_EQ(stretchRenderer->lengthScale, 0.0f);
}

TEST_F(BikeParticlesTest, TheResetClearsEverythingTwoFramesLater) {
  state->IsRunning = true;
  state->GroundKind = 1;
  particles->GroundParticles->Play();
  // Emitting five by hand gives an exact count to watch. It must survive the first frame after the
  // reset and be gone after the second.
  particles->GroundParticles->Emit(5);
  particles->ResetEffects();
  Step();
  EXPECT_EQ(particles->GroundParticles->particleCount(), 5);
  Step();
  EXPECT_EQ(particles->GroundParticles->particleCount(), 0);
  EXPECT_LE(particles->GroundTrail->pointCount(), 1) << "only the point recorded since the clear";
}

class TrailsTest : public EffectsFixture {
protected:
  // The three trails share one material, so a single alpha describes them all. The target is a
  // child of the bike root, and its name matches the ChildName given to each follower; the two
  // must stay the same.
  void SetUp() override {
    EffectsFixture::SetUp();
    auto go = Spawn("Trails");
    trails = go->AddComponent<BikeTrailEffects>();
    material = NewMaterial("light");
    target = Spawn("TrailPoint", engine::Ref<engine::Transform>(&root->transform()));
    for (std::size_t i = 0; i < 3; ++i) {
      auto t = Spawn("Trail" + std::to_string(i), engine::Ref<engine::Transform>(&go->transform()));
      trails->Trails[i] = t->AddComponent<engine::TrailRenderer>();
      trails->Trails[i]->set_sharedMaterial(material);
      trails->Followers[i] = t->AddComponent<SmoothFollower>();
      trails->Followers[i]->ChildName = "TrailPoint";
    }
    trails->TrailColor = {0.5f, 0.25f, 1.0f};
    Step();
  }

  // Reads the alpha from the material, not from the component's own field, so it shows what the
  // component has actually written.
  float Alpha() const { return material->GetColor(texts::rendering::kTrailTint).a; }

  engine::Ref<BikeTrailEffects> trails;
  engine::Ref<engine::Material> material;
  engine::Ref<engine::GameObject> target;
};

TEST_F(TrailsTest, TrailsShowDuringARunAndBrightenInTheAir) {
  state->IsRunning = false;
  Step();
  EXPECT_FALSE(trails->Trails[1]->enabled());
  state->IsRunning = true;
  // The alpha moves smoothly towards its goal, about 0.4 on the ground and 1 in the air, so the
  // checks wait long enough and allow a small tolerance.
  StepSeconds(2.0);
  EXPECT_TRUE(trails->Trails[2]->enabled());
  EXPECT_NEAR(Alpha(), 0.4f, 0.01f);
  const engine::Color tint = material->GetColor(texts::rendering::kTrailTint);
  // The red and blue parts come unchanged from TrailColor; the effect varies the alpha alone.
  EXPECT_FLOAT_EQ(tint.r, 0.5f);
  EXPECT_FLOAT_EQ(tint.b, 1.0f);
  state->IsAirborne = true;
  StepSeconds(1.5);
  EXPECT_NEAR(Alpha(), 1.0f, 0.01f);
  state->IsObstacleCrashed = true;
  Step();
  for (auto& t : trails->Trails) EXPECT_FALSE(t->enabled()) << "hidden after an obstacle until the reset";
}

TEST_F(TrailsTest, TheResetSnapsAndClearsAtOnceAndAgainAFrameLater) {
  state->IsRunning = true;
  StepSeconds(1.0);
  target->transform().set_position(Vector3(3, 4, 5));
  trails->ResetTrails();
  // No frame has passed since the reset, so the follower was moved inside the call. A smoothed
  // approach would still be on its way.
  EXPECT_EQ(trails->Followers[0]->transform().position(), Vector3(3, 4, 5));
  EXPECT_EQ(Alpha(), 0.0f);
  EXPECT_EQ(trails->SmoothedAlpha, 0.0f);
  // Moving the target again before the next frame separates the second snap from the first: a
  // follower left at the old point would show that the repeat did not happen.
  target->transform().set_position(Vector3(6, 4, 5));
  Step();
  EXPECT_EQ(trails->Followers[1]->transform().position(), Vector3(6, 4, 5));
  EXPECT_LE(trails->Trails[0]->positionCount(), 1) << "only the point recorded since the clear";
}

TEST_F(TrailsTest, AFinishedLevelSnapsEachFollowerOnce) {
  state->IsFinished = true;
  Step();
  for (auto& f : trails->Followers) EXPECT_TRUE(f->IsSnapped);
}

class MaterialWearTest : public EffectsFixture {
protected:
  void SetUp() override {
    EffectsFixture::SetUp();
    wear = root->AddComponent<MaterialWear>();
    wear->FirstMaterial = NewMaterial("frame");
    wear->SecondMaterial = NewMaterial("parts");
    // Leaves some wear on the material before the component starts, so that the first check can
    // see it being cleared.
    wear->FirstMaterial->SetFloat(texts::rendering::kRideWear, 0.7f);
    Step();
  }
  // Reads one of the three crash wear values from the second material, the one that crashes
  // affect.
  float Crash(std::size_t i) const { return wear->SecondMaterial->GetFloat(texts::rendering::kCrashWear[i]); }
  engine::Ref<MaterialWear> wear;
};

TEST_F(MaterialWearTest, RidingOnTheGroundWearsBothMaterials) {
  EXPECT_EQ(wear->FirstMaterial->GetFloat(texts::rendering::kRideWear), 0.0f) << "start clears the wear";
  StepSeconds(2.0);
  EXPECT_EQ(wear->FirstWear, 0.0f) << "no wear before the run starts";
  state->IsRunning = true;
  state->IsAirborne = true;
  StepSeconds(2.0);
  EXPECT_EQ(wear->FirstWear, 0.0f) << "no wear in the air";
  state->IsAirborne = false;
  // Five seconds on the ground give 0.5 and 0.25, so the first material gains 0.1 per second and
  // the second 0.05.
  StepSeconds(5.0);
  EXPECT_NEAR(wear->FirstMaterial->GetFloat(texts::rendering::kRideWear), 0.5f, 0.01f);
  EXPECT_NEAR(wear->SecondMaterial->GetFloat(texts::rendering::kRideWear), 0.25f, 0.01f);
  // This makes 11 s of riding, and the wear must stop at 1 instead of going on to 1.1.
  StepSeconds(6.0);
  EXPECT_FLOAT_EQ(wear->FirstWear, 1.0f) << "full after 10 s";
  state->ResetState();
  EXPECT_FLOAT_EQ(wear->FirstWear, 1.0f) << "the wear builds up over all runs of a visit";
}

TEST_F(MaterialWearTest, CrashesWearTheSecondMaterialInSteps) {
  // Each crash raises one column, going round the three in turn, and each full round lifts the
  // level from 0.4 to 0.7 to 1. The fifth crash, for example, is the second of round two and
  // brings the middle column to 0.7.
  const float expected[9][3] = {{0.4f, 0, 0},       {0.4f, 0.4f, 0},       {0.4f, 0.4f, 0.4f},
                                {0.7f, 0.4f, 0.4f}, {0.7f, 0.7f, 0.4f},    {0.7f, 0.7f, 0.7f},
                                {1.0f, 0.7f, 0.7f}, {1.0f, 1.0f, 0.7f},    {1.0f, 1.0f, 1.0f}};
  for (int n = 0; n < 9; ++n) {
    wear->AddCrashWear();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Crash(i), expected[n][i]) << "crash " << n + 1;
  }
  // All three values stand at 1 by now, so writing the same again would go unnoticed. With 0.5
  // planted here, a tenth write would show.
  wear->SecondMaterial->SetFloat(texts::rendering::kCrashWear[0], 0.5f);
  wear->AddCrashWear();
  EXPECT_FLOAT_EQ(Crash(0), 0.5f) << "the tenth crash changes nothing";
  // The counter goes on past nine although the material no longer changes.
  EXPECT_EQ(wear->CrashCount, 10);
  EXPECT_EQ(wear->FirstMaterial->GetFloat(texts::rendering::kCrashWear[0]), 0.0f) << "crashes wear the second only";
  // Immediate destruction runs the cleanup within this call, so no frame is needed. The last value
  // stood at 1 after the ninth crash, so reading 0 means it was reset.
  engine::Object::DestroyImmediate(engine::Ref<engine::Object>(wear));
  EXPECT_EQ(Crash(2), 0.0f) << "the shared materials are clean again after the level";
}

TEST_F(MaterialWearTest, TheSkinApplierWaitsForOutfitsAndKnowsTwoSkins) {
  auto go = Spawn("Skin");
  auto renderer = go->AddComponent<engine::MeshRenderer>();
  auto original = NewMaterial("scene");
  renderer->set_sharedMaterial(original);
  // The outfit choice is saved before the component is added, so it is already there when the
  // component starts.
  engine::PlayerPrefs::SetInt(texts::devicekeys::kOutfitChoice, 2);
  auto skin = go->AddComponent<SkinMaterialSwitcher>();
  Step();
  EXPECT_EQ(renderer->sharedMaterial(), original) << "outfits locked";
  skin->SkinRenderer = renderer;
  // Calls the method directly with a renderer assigned, so the result depends on the skin number
  // and not on the saved choice.
  skin->ApplySkin(3);
  EXPECT_EQ(renderer->sharedMaterial(), original) << "skin 3 changes nothing";
}

}  // namespace
