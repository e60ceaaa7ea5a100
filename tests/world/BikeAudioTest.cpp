/*
 * Checks how BikeAudio turns the ride state into loop volumes, pitches and clips, and how its
 * one-shot calls obey the sound switches. Ride feeds one velocity and lean into the simulation and
 * steps frames, after which tests read the sources directly or count events in AudioRecorder.
 * Loops react to state during frame steps, while the Play and Stop calls act at once. The ambient
 * and effects switches gate different groups of sounds.
 */
#include "EffectsFixture.h"
#include "bike/PlayerInput.h"
#include "engine/Random.h"
#include "world/audio/BikeAudio.h"

using engine::Vector3;

namespace {

class BikeAudioTest : public EffectsFixture {
protected:
  // Wires every source and clip group before the first frame. The rolling source gets no clip,
  // since the ground kind picks it, and the wind and skid loops are started by hand. Crash sounds
  // get four clips to test the random choice; the other groups have one, so their result is
  // certain.
  void SetUp() override {
    EffectsFixture::SetUp();
    input = Spawn<PlayerInput>(std::string(texts::objects::kLevelManager));
    audio = root->AddComponent<BikeAudio>();
    audio->WindSource = Source("wind", true);
    audio->RollingSource = Source({}, true);
    audio->SkidSource = Source("skid", true);
    audio->EffectsSource = Source();
    audio->ManualSource = Source("manual", true);
    audio->TrickLoopSource = Source("trickloop", true);
    audio->ComboSource = Source();
    audio->RollingClipKind0 = Clip("ground");
    audio->RollingClipKind1 = Clip("track");
    audio->CrashClips = {Clip("crash1"), Clip("crash2"), Clip("crash3"), Clip("crash4")};
    audio->TrickClips = {Clip("trick1")};
    audio->SpinClips = {Clip("spin1")};
    audio->FlipClips = {Clip("flip1")};
    audio->ObstacleClips = {Clip("obstacle1")};
    audio->EffectClips = {Clip("effect1")};
    audio->ComboClip = Clip("combo");
    audio->WindSource->Play();
    audio->SkidSource->Play();
    Step();
  }

  // Writes the same velocity to the physics body and the ride state, so the two cannot disagree,
  // and then runs the frames in which the audio reacts.
  void Ride(Vector3 velocity, float lean = 0.0f, int frames = 1) {
    physics->velocity = velocity;
    state->Velocity = velocity;
    input->smoothLean = lean;
    Step(frames);
  }

  engine::Ref<PlayerInput> input;
  engine::Ref<BikeAudio> audio;
};

TEST_F(BikeAudioTest, LoopsFollowSpeedLeanAndVerticalSpeedOnTheGround) {
  state->GroundKind = 1;
  // The rows fit rolling = speed / 30 and wind = speed / 40, both capped at 1: speed 15 gives 0.5
  // and 0.375, and 45 would give 1.5 and 1.125. Pitch rises by 0.05 per unit of lean in either
  // direction, so 0.5 gives 1.025 and -2 gives 1.1.
  struct Case {
    Vector3 velocity;
    float lean, rolling, wind, pitch;
  } cases[] = {
      {{0, 0, 45}, 0.0f, 1.0f, 1.0f, 1.0f},         // both capped
      {{0, 0, 15}, 0.5f, 0.5f, 0.375f, 1.025f},
      {{0, 0, 15}, -2.0f, 0.5f, 0.375f, 1.1f},      // any lean of 2 reaches the cap
      {{0, -30, 0}, 0.0f, 1.0f, 0.75f, 0.9f},       // falling fast lowers the pitch to its floor
  };
  for (const Case& c : cases) {
    Ride(c.velocity, c.lean);
    EXPECT_NEAR(audio->RollingSource->volume(), c.rolling, 1e-5f);
    EXPECT_NEAR(audio->WindSource->volume(), c.wind, 1e-5f);
    EXPECT_NEAR(audio->RollingSource->pitch(), c.pitch, 1e-5f);
    EXPECT_NEAR(audio->WindSource->pitch(), c.pitch, 1e-5f);
  }
  // Rolling, wind and pitch reach their values in a single frame, but the skid volume is smoothed
  // and needs many frames to settle.
  Ride({0, 0, 45}, 0.0f, 120);
  EXPECT_NEAR(audio->SkidSource->volume(), 45.0f / 130.0f, 0.01f) << "the skid loop settles on speed / 130";
}

TEST_F(BikeAudioTest, AJumpFadesRollingAndWindAndTheSkidWhileRising) {
  state->GroundKind = 1;
  Ride({0, 0, 30}, 0.0f, 60);
  const float skid = audio->SkidSource->volume();
  state->IsAirborne = true;
  Ride({0, 5, 30});
  EXPECT_NEAR(audio->RollingSource->volume(), 0.9f, 1e-5f);
  // In the air the wind closes a tenth of its gap to 0.02 each frame, so the first frame takes it
  // from 0.75 to 0.677. Rolling is multiplied by 0.9 instead.
  EXPECT_NEAR(audio->WindSource->volume(), 0.75f + (0.02f - 0.75f) * 0.1f, 1e-5f);
  Ride({0, 5, 30}, 0.0f, 9);
  // Nine more frames make ten in the air, and rolling started at 1, which leaves about 0.349.
  EXPECT_NEAR(audio->RollingSource->volume(), std::pow(0.9f, 10.0f), 1e-4f);
  EXPECT_LT(audio->SkidSource->volume(), skid) << "rising: the skid fades towards 0";
  const float rising = audio->SkidSource->volume();
  Ride({0, -5, 30}, 0.0f, 30);
  EXPECT_GT(audio->SkidSource->volume(), rising) << "falling: the skid follows the speed again";
}

TEST_F(BikeAudioTest, ACrashSilencesRollingAndWindAtOnce) {
  state->GroundKind = 1;
  // Thirty frames let the smoothed skid volume rise above zero, so the last check has something
  // left to find.
  Ride({0, 0, 30}, 0.0f, 30);
  state->IsCrashed = true;
  Ride({0, 0, 30});
  EXPECT_EQ(audio->RollingSource->volume(), 0.0f);
  EXPECT_EQ(audio->WindSource->volume(), 0.0f);
  EXPECT_GT(audio->SkidSource->volume(), 0.0f) << "the skid fades with smooth time 1 s";
}

TEST_F(BikeAudioTest, TheGroundKindPicksTheRollingClip) {
  // Drops the events recorded during SetUp, so the count at the end covers only the clip changes
  // made here.
  engine::AudioRecorder::Clear();
  state->GroundKind = 1;
  Ride({0, 0, 10});
  EXPECT_EQ(audio->RollingSource->clip, audio->RollingClipKind1);
  EXPECT_TRUE(audio->RollingSource->isPlaying());
  state->GroundKind = 0;
  Ride({0, 0, 10});
  EXPECT_EQ(audio->RollingSource->clip, audio->RollingClipKind0);
  EXPECT_EQ(engine::AudioRecorder::Count(engine::AudioEventKind::Play, "ground"), 1);
}

TEST_F(BikeAudioTest, TheManualLoopPlaysWhileAManualRunsAndStopsWithItOrACrash) {
  state->IsGroundTrickActive = true;
  Ride({0, 0, 10});
  EXPECT_TRUE(audio->ManualSource->isPlaying());
  state->IsGroundTrickActive = false;
  Ride({0, 0, 10});
  EXPECT_FALSE(audio->ManualSource->isPlaying());
  state->IsGroundTrickActive = true;
  Ride({0, 0, 10});
  state->IsCrashed = true;
  // The ground trick flag stays true, so it is the crash alone that has to stop the loop.
  Ride({0, 0, 10}, 0.0f, 3);
  EXPECT_FALSE(audio->ManualSource->isPlaying());
}

TEST_F(BikeAudioTest, TheAmbientSwitchOffMidRunStopsTheLoopsAndTheOneShotGroups) {
  state->GroundKind = 1;
  state->IsGroundTrickActive = true;
  Ride({0, 0, 20});
  audio->PlayTrickLoop();
  game->AmbientSoundOn = false;
  Ride({0, 0, 20});
  for (auto& s : {audio->RollingSource, audio->WindSource, audio->SkidSource, audio->ManualSource})
    EXPECT_FALSE(s->isPlaying()) << s->clip->name();
  audio->PlayCrashSound();
  audio->PlayTrickSound();
  audio->PlaySpinSound();
  audio->PlayFlipSound();
  audio->PlayObstacleSound();
  audio->PlayEffectSound();
  audio->PlayHitSound();
  // The calls above share EffectsSource and are silent with the ambient switch off. The combo
  // sound and the trick loop listen to the effects switch, which is still on.
  EXPECT_EQ(audio->EffectsSource->oneShotCount(), 0);
  EXPECT_TRUE(audio->TrickLoopSource->isPlaying()) << "the trick loop follows the effects switch";
  audio->PlayComboSound();
  EXPECT_EQ(OneShots("combo"), 1);
}

TEST_F(BikeAudioTest, TheTrickLoopStopsEvenAfterTheEffectsSwitchWentOff) {
  audio->PlayTrickLoop();
  ASSERT_TRUE(audio->TrickLoopSource->isPlaying());
  game->EffectsSoundOn = false;
  audio->PlayComboSound();
  EXPECT_EQ(OneShots("combo"), 0);
  // Stopping must work with the switch off; otherwise a loop started earlier could not be ended.
  audio->StopTrickLoop();
  EXPECT_FALSE(audio->TrickLoopSource->isPlaying());
  audio->PlayTrickLoop();
  EXPECT_FALSE(audio->TrickLoopSource->isPlaying()) << "starting stays gated";
}

TEST_F(BikeAudioTest, OneShotsPickAmongAllClipsOfTheirGroupAndTheHitIsQuiet) {
  engine::AudioRecorder::Clear();
  // With even, independent picks, the chance that one given clip is missing after 40 draws is 0.75
  // to the power of 40, about 1 in 100,000.
  for (int i = 0; i < 40; ++i) audio->PlayCrashSound();
  for (const char* clip : {"crash1", "crash2", "crash3", "crash4"}) EXPECT_GT(OneShots(clip), 0) << clip;
  engine::AudioRecorder::Clear();
  audio->PlayHitSound();
  ASSERT_EQ(engine::AudioRecorder::events().size(), 1u);
  EXPECT_NEAR(engine::AudioRecorder::events()[0].volume, 0.2f, 1e-6f);
  // Runs each remaining one-shot method once through a member function pointer; with one clip per
  // group, each clip must then be counted exactly once.
  for (auto play : {&BikeAudio::PlayTrickSound, &BikeAudio::PlaySpinSound, &BikeAudio::PlayFlipSound,
                    &BikeAudio::PlayObstacleSound, &BikeAudio::PlayEffectSound})
    (audio.get()->*play)();
  for (const char* clip : {"trick1", "spin1", "flip1", "obstacle1", "effect1"}) EXPECT_EQ(OneShots(clip), 1) << clip;
}

TEST_F(BikeAudioTest, AFinishedLevelFreezesTheLoops) {
  state->GroundKind = 1;
  Ride({0, 0, 15});
  state->IsFinished = true;
  Ride({0, 0, 45}, 0.0f, 5);
  // Speed 45 would push the volume to 1, so 0.5 is the value left from speed 15 before the finish.
  EXPECT_NEAR(audio->RollingSource->volume(), 0.5f, 1e-5f);
  audio->PlayCrashSound();
  EXPECT_EQ(audio->EffectsSource->oneShotCount(), 1) << "one-shots still play";
}

}  // namespace
