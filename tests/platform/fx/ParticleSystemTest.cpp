/*
 * Drives particle systems and trails with fixed frame times and checks particle counts, play
 * states and recorded points. Expected counts follow from rate, lifetime and elapsed time, so
 * changing a frame length or a loop count means working them out again. A system can stop emitting
 * and still count as playing until its last particle dies, and several tests stop on either side
 * of that gap.
 */
#include <gtest/gtest.h>

#include "engine/Fx.h"
#include "engine/Render.h"
#include "support/EngineFixture.h"

namespace engine {
namespace {

class FxTest : public test::EngineFixture {
protected:
  // Returns an active system that is not yet playing, so that a test decides when emission begins.
  Ref<ParticleSystem> System(float rate, float lifetime, bool loop = true, float duration = 5.0f) {
    Ref<GameObject> go = Spawn("Dust");
    // The object stays inactive during setup. Adding the component to an active object would start
    // it before playOnAwake is turned off.
    go->SetActive(false);
    Ref<ParticleSystem> ps = go->AddComponent<ParticleSystem>();
    ps->main().set_playOnAwake(false);
    ps->emission().set_rateOverTime(rate);
    ps->main().set_startLifetime(lifetime);
    ps->main().set_loop(loop);
    ps->main().set_duration(duration);
    go->SetActive(true);
    return ps;
  }
};

TEST_F(FxTest, EmissionRateOverTimeAndLifetimeSetTheCount) {
  Ref<ParticleSystem> ps = System(10.0f, 1.0f);
  EXPECT_FALSE(ps->isPlaying());
  ps->Play();
  // Five frames of 0.1 s at 10 particles per second give 5.
  for (int i = 0; i < 5; ++i) StepFrame(0.1);
  EXPECT_EQ(ps->particleCount(), 5);
  for (int i = 0; i < 20; ++i) StepFrame(0.1);
  // Births and deaths fall on frame boundaries, so the steady count may be off by one.
  EXPECT_NEAR(ps->particleCount(), 10, 1);  // rate x lifetime once steady
  ps->main().set_maxParticles(3);
  StepFrame(0.5);
  // Lowering the cap need not remove live particles, so up to 10 are accepted here. After Clear,
  // half a second would emit 5, and the cap holds the count at 3.
  EXPECT_LE(ps->particleCount(), 10);
  ps->Clear();
  StepFrame(0.5);
  EXPECT_EQ(ps->particleCount(), 3);
}

TEST_F(FxTest, StopBehavioursAndClear) {
  // Four frames emit 4 particles. Stopping emission alone leaves them alive and the system
  // playing, while the clearing variant ends both at once.
  const struct { ParticleSystemStopBehavior behavior; bool playingAfter; int countAfter; } cases[] = {
      {ParticleSystemStopBehavior::StopEmitting, true, 4}, {ParticleSystemStopBehavior::StopEmittingAndClear, false, 0}};
  for (const auto& c : cases) {
    Ref<ParticleSystem> ps = System(10.0f, 2.0f);
    ps->Play();
    for (int i = 0; i < 4; ++i) StepFrame(0.1);
    ps->Stop(true, c.behavior);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_EQ(ps->isPlaying(), c.playingAfter);
    EXPECT_EQ(ps->particleCount(), c.countAfter);
    // Ten frames of 0.25 s make 2.5 s, longer than the 2 s lifetime.
    for (int i = 0; i < 10; ++i) StepFrame(0.25);  // the last particles die: the system stops playing
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
  }
}

TEST_F(FxTest, NonLoopingSystemEndsAfterDurationAndLifetime) {
  Ref<ParticleSystem> ps = System(10.0f, 0.5f, false, 1.0f);
  ps->Play();
  // At 1.2 s the 1 s duration is over, but particles born near its end live until about 1.5 s. Six
  // more frames reach 1.8 s.
  for (int i = 0; i < 12; ++i) StepFrame(0.1);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying());
  for (int i = 0; i < 6; ++i) StepFrame(0.1);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(FxTest, EmitAddsParticlesUpToTheCap) {
  // With a rate of zero, particles come from Emit alone, which works here without Play. 3 + 4 is
  // cut to the cap of 5.
  Ref<ParticleSystem> ps = System(0.0f, 1.0f);
  ps->main().set_maxParticles(5);
  ps->Emit(3);
  ps->Emit(4);
  EXPECT_EQ(ps->particleCount(), 5);
  StepSeconds(1.1);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(FxTest, PlayWithChildrenAndDeactivationClears) {
  Ref<ParticleSystem> parent = System(10.0f, 5.0f);
  Ref<GameObject> child = Spawn("Sparks", Ref<Transform>(&parent->transform()));
  Ref<ParticleSystem> sparks = child->AddComponent<ParticleSystem>();
  // This system was added to an active object with default settings, so it is stopped first to
  // make Play(true) the cause of its playing.
  sparks->Stop();
  parent->Play(true);
  EXPECT_TRUE(sparks->isPlaying());
  StepFrame(0.5);
  // Passing false keeps the stop from reaching the child.
  parent->Stop(false);
  EXPECT_TRUE(sparks->isEmitting());
  // Deactivating the parent also deactivates the child object, whose particles are cleared too.
  parent->gameObject()->SetActive(false);
  EXPECT_FALSE(parent->isPlaying());
  EXPECT_EQ(sparks->particleCount(), 0);
}

TEST_F(FxTest, TrailRecordsItsPathAndDropsOldPoints) {
  Ref<TrailRenderer> trail = Spawn<TrailRenderer>("Light");
  trail->time = 0.35f;
  for (int i = 0; i < 3; ++i) {
    trail->transform().set_position(Vector3(static_cast<float>(i), 0.0f, 0.0f));
    StepFrame(0.1);
  }
  EXPECT_EQ(trail->positionCount(), 3);
  EXPECT_FLOAT_EQ(trail->GetPosition(2).x, 2.0f);
  // With no new points, another 0.3 s makes the three points about 0.5, 0.4 and 0.3 s old. Only
  // the last is within the 0.35 s limit.
  trail->emitting = false;
  StepFrame(0.3);
  EXPECT_EQ(trail->positionCount(), 1);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
  EXPECT_THROW(trail->GetPosition(0), IndexOutOfRange);
}

TEST_F(FxTest, KitTrailClearSystemEmptiesAndSetsEmit) {
  Ref<fx::KitTrail> trail = Spawn<fx::KitTrail>("GroundTrail");
  for (int i = 0; i < 3; ++i) {
    trail->transform().set_position(Vector3(0.0f, 0.0f, static_cast<float>(i)));
    Step();
  }
  EXPECT_GT(trail->pointCount(), 0);
  // False comes last on purpose: it leaves emission off for the final step, which must then record
  // nothing.
  for (bool emit : {true, false}) {
    trail->ClearSystem(emit);
    EXPECT_EQ(trail->pointCount(), 0);
    EXPECT_EQ(trail->Emit, emit);
  }
  Step();
  EXPECT_EQ(trail->pointCount(), 0);  // not emitting: nothing recorded
}

}  // namespace
}  // namespace engine
