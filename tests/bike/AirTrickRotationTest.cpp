/*
 * Swipes, take-offs, landings and a reset are fed to the air rotation component, and its rates,
 * angles, locks and counters are compared with worked-out values. The setup leaves the bike
 * running and airborne, so a test that needs the ground lands first and takes off again. Results
 * are read in two places: the rotation component's own fields and the copies it mirrors into the
 * bike state. Some tests write an angle straight into these fields to reach a landing without
 * flying the whole turn.
 */
#include "TrickFixture.h"
#include "core/GameManager.h"
#include "engine/Audio.h"

using engine::Vector3;

namespace {

class AirTrickRotationTest : public TrickFixture {
protected:
  void SetUp() override {
    TrickFixture::SetUp();
    Running();
    Airborne();
    game = Spawn<GameManager>("Game");
    game->AmbientSoundOn = true;
    audio->EffectsSource = audio->gameObject()->AddComponent<engine::AudioSource>();
    // The two lists hold one clip of a different name each, so the recorder's count by name tells
    // a spin whoosh from a flip whoosh. 4410 samples at 44100 Hz make a tenth of a second.
    audio->SpinClips = {engine::AudioClip::Create("spin", 4410, 1, 44100)};
    audio->FlipClips = {engine::AudioClip::Create("flip", 4410, 1, 44100)};
  }

  engine::Ref<GameManager> game;
};

TEST_F(AirTrickRotationTest, SwipesTurnIntoSpinAndFlipRates) {
  rotation->AirSwipe(kCodeRight, 199.9f);
  EXPECT_EQ(rotation->spinRate, 0.0f) << "below 200 only the whoosh plays";
  EXPECT_EQ(engine::AudioRecorder::Count(engine::AudioEventKind::OneShot, "spin"), 1);
  rotation->AirSwipe(kCodeUpRight, 200.0f);
  // Worked through for a speed of 200: 0.85 x 228 = 193.8, so the flip rate is 193.8 x 1.2 =
  // 232.56 and the spin rate 193.8 x 1.05 = 203.49.
  EXPECT_NEAR(rotation->flipRate, 0.85f * 1.2f * (220.0f + 8.0f), 1e-3f);
  EXPECT_NEAR(rotation->spinRate, 0.85f * (220.0f + 8.0f) * 1.05f, 1e-3f) << "the flip part scales the spin rate";
  EXPECT_EQ(rotation->spinLock, kCodeRight);
  EXPECT_EQ(rotation->flipLock, kCodeUp);
  const float spin = rotation->spinRate;
  rotation->AirSwipe(kCodeUpRight, 500.0f);
  EXPECT_EQ(rotation->spinRate, spin) << "a diagonal passes only while both locks are clear";
  EXPECT_EQ(rotation->spinSwipes, 2);
  rotation->AirSwipe(kCodeLeft, 500.0f);
  EXPECT_EQ(rotation->spinRate, spin) << "against the lock";
  EXPECT_EQ(rotation->spinSwipes, 1) << "but the swipe count drops back";
  rotation->AirSwipe(kCodeDown, 500.0f);
  EXPECT_EQ(engine::AudioRecorder::Count(engine::AudioEventKind::OneShot, "flip"), 1);
}

TEST_F(AirTrickRotationTest, RatesTurnThePivotsAndMirrorIntoTheRunRecord) {
  rotation->AirSwipe(kCodeRight, 1000.0f);
  const float rate = rotation->spinRate;
  StepSeconds(0.5);
  // The rate is in degrees per second; the five percent leaves room for the step at which the turn
  // begins and ends.
  EXPECT_NEAR(rotation->spinAngle, rate * 0.5f, rate * 0.05f);
  EXPECT_TRUE(state->IsSpinning) << "past 20 degrees";
  EXPECT_TRUE(scorer->spinHold);
  EXPECT_NEAR(state->SpinAngle, rotation->spinAngle, 1e-3f);
  // The angle keeps growing past a full turn while the pivot reports 0 to 360, hence the
  // remainder.
  EXPECT_NEAR(rotation->spinPivot->localEulerAngles().y, std::fmod(rotation->spinAngle, 360.0f), 0.01f);
  EXPECT_NEAR(rotation->spinTotal, rotation->spinAngle, 1e-3f);
  rotation->AirSwipe(kCodeUp, 1000.0f);
  StepSeconds(1.2);
  EXPECT_GE(rotation->flipTurns, 360.0f) << "a flip counts once the pivot passes upside down";
}

TEST_F(AirTrickRotationTest, ALandingInsideAStopLeavesNoRateOnTheGround) {
  rotation->freeSpinStop = true;
  rotation->AirSwipe(kCodeRight, 1000.0f);
  StepSeconds(0.5);
  input->holdingStillLong = true;
  Step(1);
  ASSERT_TRUE(rotation->spinStopping);
  EXPECT_FALSE(state->IsSpinning);
  input->holdingStillLong = false;
  StepSeconds(0.1);
  state->SpinAngle = 0.0f;  // a straight landing: the test is about the rate, not the crash rules
  Land();
  ASSERT_FALSE(state->IsCrashed);
  EXPECT_FALSE(state->IsSpinning);
  // Time must pass after the landing, since a stop tween still alive would write its rate back in
  // these frames.
  StepSeconds(0.2);
  EXPECT_EQ(rotation->spinRate, 0.0f) << "the stop tween died with the jump";
  EXPECT_EQ(state->SpinRate, 0.0f);
  Airborne();
  StepSeconds(0.5);
  EXPECT_EQ(rotation->spinRate, 0.0f) << "no rotation without a swipe";
  EXPECT_EQ(rotation->spinAngle, 0.0f);
}

TEST_F(AirTrickRotationTest, LandingWrapsTheAnglesAndChoosesTheVariant) {
  rotation->spinAngle = 370.0f;
  rotation->flipAngle = 5.0f;
  Land();
  // 370 folds to 10, and the bound for the next variant is exclusive, so 10 still gives variant 2.
  EXPECT_EQ(state->LandingVariant, 2) << "10 degrees is not above 10";
  EXPECT_FLOAT_EQ(state->SpinAngle, 10.0f);
  EXPECT_FLOAT_EQ(rotation->spinAngle, 5.0f);
  EXPECT_EQ(rotation->flipAngle, 0.0f);
  Airborne();
  rotation->spinAngle = 30.0f;
  rotation->OnLand();
  EXPECT_EQ(state->LandingVariant, 4);
  struct Case {
    float in, out;
  };
  // 190 - 360 = -170 and -190 + 360 = 170. -540 + 360 gives -180, which shows that the lower end
  // belongs to the range.
  for (Case c : {Case{190.0f, -170.0f}, Case{-190.0f, 170.0f}, Case{720.0f, 0.0f}, Case{-540.0f, -180.0f}})
    EXPECT_FLOAT_EQ(AirTrickRotation::Wrap180(c.in), c.out) << c.in;
}

TEST_F(AirTrickRotationTest, GroundSwipesCountAtTakeOff) {
  Land();
  ASSERT_FALSE(state->IsCrashed);
  ASSERT_FALSE(state->IsAirborne);
  rotation->OnSwipe(kCodeRight, 800.0f);
  ASSERT_EQ(rotation->recentSwipeSpeed, 800.0f);
  StepSeconds(0.1);
  Airborne();
  EXPECT_GT(rotation->spinRate, 0.0f) << "a swipe 0.1 s before take-off counts";
  Land();
  rotation->OnSwipe(kCodeLeft, 800.0f);
  // Longer than the grace time, and no stick is held, so the stored swipe must be dropped at
  // take-off.
  StepSeconds(0.3);
  Airborne();
  EXPECT_EQ(rotation->spinRate, 0.0f) << "0.3 s before take-off only while the right stick is held";
}

TEST_F(AirTrickRotationTest, TheResetLeavesTheStateOfAFreshLoad) {
  // A diagonal swipe sets both axes going, so the reset has spin and flip values to clear.
  rotation->AirSwipe(kCodeUpLeft, 1000.0f);
  StepSeconds(0.6);
  rotation->ResetRotation();
  EXPECT_EQ(rotation->spinAngle, 0.0f);
  EXPECT_EQ(rotation->flipAngle, 0.0f);
  EXPECT_EQ(rotation->spinRate, 0.0f);
  EXPECT_EQ(rotation->flipRate, 0.0f);
  EXPECT_EQ(rotation->spinLock, 0);
  EXPECT_EQ(rotation->flipLock, 0);
  EXPECT_EQ(rotation->spinSwipes + rotation->flipSwipes, 0);
  EXPECT_EQ(rotation->spinTotal + rotation->flipTurns, 0.0f);
  EXPECT_EQ(rotation->spinPivot->localEulerAngles(), Vector3::zero());
  EXPECT_EQ(rotation->flipPivot->localEulerAngles(), Vector3::zero());
}

}  // namespace
