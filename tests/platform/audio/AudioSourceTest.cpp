/*
 * Follows sources, clips, mixers and the listener through play, pause, stop and snapshot changes,
 * and checks the result on the objects and in the recorder's event log. A test puts a source on a
 * spawned object, starts a sound, then moves the clock with StepFrame, whose argument is in real
 * seconds. The recorder is static and outlives a test, so SetUp empties it and exact counts can be
 * expected. Clips made by the helper run at 1000 samples a second, which keeps expected positions
 * easy to work out.
 */
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "support/EngineFixture.h"

namespace engine {
namespace {

class AudioTest : public test::EngineFixture {
protected:
  void SetUp() override {
    // The base fixture comes first, so anything it records during setup is cleared along with the
    // rest.
    test::EngineFixture::SetUp();
    AudioRecorder::Clear();
  }
  Ref<AudioSource> Source(Ref<AudioClip> c = {}) {
    Ref<GameObject> go = Spawn("Speaker");
    Ref<AudioSource> s = go->AddComponent<AudioSource>();
    s->clip = c;
    return s;
  }
  Ref<AudioClip> Clip(const char* name, float seconds) {
    // At 1000 Hz a length of 0.25 s becomes 250 mono samples; the cast drops any fraction of a
    // sample.
    return AudioClip::Create(name, static_cast<int>(seconds * 1000.0f), 1, 1000);
  }
};

TEST_F(AudioTest, VolumeAndPitchAreClamped) {
  Ref<AudioSource> s = Source();
  const struct { float in, volume; } cases[] = {{-0.5f, 0.0f}, {0.25f, 0.25f}, {1.7f, 1.0f}};
  for (const auto& c : cases) {
    s->set_volume(c.in);
    EXPECT_FLOAT_EQ(s->volume(), c.volume) << c.in;
  }
  s->set_pitch(5.0f);
  EXPECT_FLOAT_EQ(s->pitch(), 3.0f);
  s->set_pitch(-4.0f);
  EXPECT_FLOAT_EQ(s->pitch(), -3.0f);
}

TEST_F(AudioTest, PlayRunsThroughTheClipOnUnscaledTimeWhilePaused) {
  Ref<AudioSource> s = Source(Clip("engine", 0.5f));
  // Scaled time stands still, so the position reaches 0.3 s because playback follows real time.
  // The second step brings the total to 0.6 s, past the 0.5 s length, which ends the clip.
  SetTimeScale(0.0f);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  StepFrame(0.3);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.3f, 1e-5f);
  StepFrame(0.3);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(AudioRecorder::Count(AudioEventKind::End, "engine"), 1);
}

// A long session plays far more sounds than the log keeps: it holds the latest, oldest first.
TEST_F(AudioTest, TheRecorderKeepsTheLatestEventsInABoundedLog) {
  std::vector<AudioParseProblem> problems;
  Ref<AudioMixer> mixer = AudioMixer::FromJson(nlohmann::json::parse(R"({ "format": 1, "default": "Normal",
      "snapshots": [ { "name": "Normal", "parameters": {} }, { "name": "Paused", "parameters": {} } ] })"),
      "main", problems);
  ASSERT_TRUE(mixer);
  // This is recorded as event 0, ahead of the one-shots, so the end number below is total + 1 and
  // not total.
  mixer->FindSnapshot("Paused")->TransitionTo(0.0f);
  Ref<GameObject> parent = Spawn("Rig");
  Ref<AudioSource> s = Source();
  s->transform().SetParent(Ref<Transform>(&parent->transform()), false);
  std::vector<Ref<AudioClip>> clips;
  for (int i = 0; i < 3; ++i) clips.push_back(Clip(("c" + std::to_string(i)).c_str(), 0.1f));
  const std::size_t total = AudioEventLog::kCapacity * 2 + 5;
  for (std::size_t i = 0; i < total; ++i) s->PlayOneShot(clips[i % 3], 1.0f);
  const AudioEventLog& log = AudioRecorder::events();
  ASSERT_EQ(log.size(), AudioEventLog::kCapacity);
  EXPECT_EQ(log.endNumber(), total + 1);
  EXPECT_EQ(log.firstNumber(), total + 1 - AudioEventLog::kCapacity);
  std::size_t walked = 0;
  for (const AudioEventRecord& e : log) walked += e.kind == AudioEventKind::OneShot ? 1 : 0;
  EXPECT_EQ(walked, AudioEventLog::kCapacity);
  // The mix a mixer moved to outlives the dropped events.
  ASSERT_EQ(AudioRecorder::lastSnapshots().size(), 1u);
  EXPECT_EQ(AudioRecorder::lastSnapshots()[0].source, "main");
  EXPECT_EQ(AudioRecorder::lastSnapshots()[0].clip, "Paused");
  for (std::size_t i : {std::size_t{0}, std::size_t{1}, AudioEventLog::kCapacity - 1}) {
    // With a capacity of N, total is 2N + 5, so log[0] holds call N + 5 and the last slot call 2N
    // + 4, counting from 0. The clips repeat in threes, so the remainder gives the expected name.
    const std::size_t call = total - AudioEventLog::kCapacity + i;
    EXPECT_EQ(log[i].clip, "c" + std::to_string(call % 3)) << i;
    EXPECT_EQ(log[i].source, "Rig/Speaker") << i;
  }
  EXPECT_EQ(AudioRecorder::Count(AudioEventKind::OneShot), static_cast<int>(AudioEventLog::kCapacity));
  // Clearing also restarts the numbering and forgets the last snapshots, and the next event lands
  // at index 0 again.
  AudioRecorder::Clear();
  EXPECT_TRUE(AudioRecorder::events().empty());
  EXPECT_EQ(AudioRecorder::events().endNumber(), 0u);
  EXPECT_TRUE(AudioRecorder::lastSnapshots().empty());
  s->PlayOneShot(clips[1], 1.0f);
  ASSERT_EQ(AudioRecorder::events().size(), 1u);
  EXPECT_EQ(AudioRecorder::events()[0].clip, "c1");
}

TEST_F(AudioTest, PitchShortensAndLoopKeepsPlaying) {
  Ref<AudioSource> fast = Source(Clip("a", 1.0f));
  Ref<AudioSource> looped = Source(Clip("b", 0.5f));
  // At double pitch the 1 s clip lasts 0.5 s, so 0.6 s of frames ends it; the 0.5 s loop wraps
  // round to 0.1 s.
  fast->set_pitch(2.0f);
  looped->loop = true;
  fast->Play();
  looped->Play();
  StepFrame(0.3);
  StepFrame(0.3);
  EXPECT_FALSE(fast->isPlaying());
  EXPECT_TRUE(looped->isPlaying());
  EXPECT_NEAR(looped->time(), 0.1f, 1e-5f);
}

TEST_F(AudioTest, OneShotsEndAfterTheirLengthAndLeaveIsPlayingAlone) {
  Ref<AudioSource> s = Source();
  s->set_volume(0.5f);
  // The one-shot brings its own clip, so the source needs none. The recorded volume is the product
  // of source and call: 0.5 * 0.5 = 0.25.
  s->PlayOneShot(Clip("crash", 0.25f), 0.5f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->oneShotCount(), 1);
  ASSERT_EQ(AudioRecorder::events().size(), 1u);
  EXPECT_EQ(AudioRecorder::events()[0].kind, AudioEventKind::OneShot);
  EXPECT_FLOAT_EQ(AudioRecorder::events()[0].volume, 0.25f);
  EXPECT_EQ(AudioRecorder::events()[0].source, "Speaker");
  SetTimeScale(0.0f);
  StepFrame(0.2);
  EXPECT_EQ(s->oneShotCount(), 1);
  StepFrame(0.1);
  EXPECT_EQ(s->oneShotCount(), 0);
}

TEST_F(AudioTest, StopSilencesOneShotsToo) {
  Ref<AudioSource> s = Source(Clip("loop", 2.0f));
  s->Play();
  // No time passes in this test, so the one-shots can end only through Stop, which records a
  // single event for all three sounds.
  s->PlayOneShot(Clip("hit", 2.0f));
  s->PlayOneShot(Clip("hit", 2.0f));
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->oneShotCount(), 0);
  EXPECT_EQ(AudioRecorder::Count(AudioEventKind::Stop), 1);
}

TEST_F(AudioTest, NullOneShotWarnsAndPlaysNothing) {
  Ref<AudioSource> s = Source();
  s->PlayOneShot({});
  EXPECT_EQ(s->oneShotCount(), 0);
  EXPECT_EQ(log().Count(LogLevel::Warning), 1);
}

TEST_F(AudioTest, PlayDelayedStartsAdvancingAfterTheDelay) {
  Ref<AudioSource> s = Source(Clip("click", 0.5f));
  s->PlayDelayed(0.25f);
  EXPECT_TRUE(s->isPlaying());
  StepFrame(0.2);
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
  // The delay runs out inside this frame and the rest of the frame counts as playback: 0.4 - 0.25
  // = 0.15 s.
  StepFrame(0.2);
  EXPECT_NEAR(s->time(), 0.15f, 1e-5f);
  StepFrame(0.2);
  StepFrame(0.2);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PauseHoldsAndUnPauseResumes) {
  Ref<AudioSource> s = Source(Clip("music", 1.0f));
  s->Play();
  StepFrame(0.2);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  StepFrame(0.5);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.2f, 1e-5f);
}

TEST_F(AudioTest, PlayOnAwakeAndDeactivationStop) {
  Ref<GameObject> go = Spawn("Ambience");
  // The object is inactive while the clip is assigned, so activation finds a clip to play. Each
  // activation starts it afresh, which gives two Play events.
  go->SetActive(false);
  Ref<AudioSource> s = go->AddComponent<AudioSource>();
  s->clip = Clip("wind", 3.0f);
  go->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  s->PlayOneShot(Clip("bird", 3.0f));
  go->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->oneShotCount(), 0);
  go->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(AudioRecorder::Count(AudioEventKind::Play, "wind"), 2);
}

TEST_F(AudioTest, ListenerPauseHoldsEverySource) {
  Ref<AudioSource> s = Source(Clip("music", 1.0f));
  s->Play();
  // The pause belongs to the listener, not the source, yet the position stays at 0 through the
  // half second.
  AudioListener::set_pause(true);
  StepFrame(0.5);
  EXPECT_FLOAT_EQ(s->time(), 0.0f);
  AudioListener::set_pause(false);
  AudioListener::set_volume(2.0f);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
}

TEST_F(AudioTest, SnapshotTransitionCompletesWhileTimeScaleIsZero) {
  std::vector<AudioParseProblem> problems;
  Ref<AudioMixer> mixer = AudioMixer::FromJson(nlohmann::json::parse(R"({ "format": 1, "default": "Normal",
      "snapshots": [ { "name": "Normal", "parameters": { "Music": 0 } }, { "name": "Paused", "parameters": { "Music": -20 } } ] })"),
      "main", problems);
  ASSERT_TRUE(mixer);
  EXPECT_FALSE(mixer->FindSnapshot("Nope"));
  SetTimeScale(0.0f);
  // The target counts as current at once, while the parameters move over 0.5 s of real time: after
  // 0.25 s Music is halfway from 0 to -20.
  mixer->FindSnapshot("Paused")->TransitionTo(0.5f);
  EXPECT_EQ(mixer->currentSnapshot(), mixer->FindSnapshot("Paused"));
  StepFrame(0.25);
  float music = 0.0f;
  ASSERT_TRUE(mixer->GetFloat("Music", music));
  EXPECT_NEAR(music, -10.0f, 1e-4f);
  // The total of 0.55 s overshoots the transition, but the value stops exactly at the target.
  StepFrame(0.3);
  EXPECT_FALSE(mixer->isTransitioning());
  mixer->GetFloat("Music", music);
  EXPECT_FLOAT_EQ(music, -20.0f);
  ASSERT_EQ(AudioRecorder::events().size(), 1u);
  EXPECT_EQ(AudioRecorder::events()[0].kind, AudioEventKind::Snapshot);
  EXPECT_FLOAT_EQ(AudioRecorder::events()[0].transition, 0.5f);
}

TEST_F(AudioTest, InvalidAssetDataIsRefused) {
  const char* clips[] = {R"({ "format": 1 })", R"({ "length": -1 })", R"({ "length": 1, "channels": 1.5 })"};
  for (const char* json : clips) {
    std::vector<AudioParseProblem> problems;
    EXPECT_FALSE(AudioClip::FromJson(nlohmann::json::parse(json), "x", problems)) << json;
    EXPECT_FALSE(problems.empty());
  }
  // Refused in turn: no snapshots, a default that names none of them, and two snapshots with the
  // same name.
  const char* mixers[] = {R"({ "snapshots": [] })", R"({ "snapshots": [ { "name": "A" } ], "default": "B" })",
                          R"({ "snapshots": [ { "name": "A" }, { "name": "A" } ] })"};
  for (const char* json : mixers) {
    std::vector<AudioParseProblem> problems;
    EXPECT_FALSE(AudioMixer::FromJson(nlohmann::json::parse(json), "m", problems)) << json;
  }
  // Bad arguments from code throw, while bad JSON yields an empty reference.
  EXPECT_THROW(AudioClip::Create("bad", 10, 0, 44100), ArgumentError);
  std::vector<AudioParseProblem> problems;
  Ref<AudioClip> ok = AudioClip::FromJson(nlohmann::json::parse(R"({ "length": 1.25, "channels": 2, "frequency": 44100 })"), "crash", problems);
  ASSERT_TRUE(ok);
  // 1.25 s * 44100 = 55125 samples per channel; the two channels do not double it.
  EXPECT_EQ(ok->samples(), 55125);
}

}  // namespace
}  // namespace engine
