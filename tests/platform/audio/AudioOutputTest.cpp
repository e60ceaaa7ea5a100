#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "support/EngineFixture.h"

namespace engine {
namespace {

// Keeps everything written, as a sound device would play it.
class CaptureOutput : public audio::Output {
public:
  explicit CaptureOutput(std::vector<float>& sink) : sink_(sink) {}
  std::string name() const override { return "capture"; }
  int sampleRate() const override { return 1000; }
  void Write(std::span<const float> stereo) override { sink_.insert(sink_.end(), stereo.begin(), stereo.end()); }

private:
  std::vector<float>& sink_;
};

class AudioOutputTest : public test::EngineFixture {
protected:
  Ref<AudioSource> Source(Ref<AudioClip> c) {
    Ref<AudioSource> s = Spawn("Speaker")->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = c;
    return s;
  }
  // A mono clip at 1000 Hz whose sample i is value(i).
  template <class F>
  Ref<AudioClip> Ramp(const char* name, int samples, F value) {
    Ref<AudioClip> c = AudioClip::Create(name, samples, 1, 1000);
    std::vector<float> data(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) data[static_cast<std::size_t>(i)] = value(i);
    EXPECT_TRUE(c->SetData(data, 0));
    return c;
  }
  std::vector<float> played_;
};

TEST_F(AudioOutputTest, ClipDataIsWrittenAndReadByOffset) {
  Ref<AudioClip> c = AudioClip::Create("stereo", 4, 2, 1000);
  EXPECT_FALSE(c->hasData());
  const float data[] = {1, 2, 3, 4, 5, 6};
  EXPECT_TRUE(c->SetData(data, 1));  // frames 1 to 3; past the end is dropped
  float back[8] = {};
  EXPECT_TRUE(c->GetData(back, 0));
  const float want[] = {0, 0, 1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(back[i], want[i]) << i;
  ExpectErrors(2);
  EXPECT_FALSE(c->SetData(data, 4));
  EXPECT_FALSE(c->GetData(back, -1));
}

TEST_F(AudioOutputTest, PlayingVoicesAreMixedIntoTheOutputFrameByFrame) {
  audio::SetOutput(std::make_unique<CaptureOutput>(played_));
  EXPECT_EQ(audio::OutputName(), "capture");
  Ref<AudioSource> music = Source(Ramp("ramp", 100, [](int i) { return i / 1000.0f; }));
  Ref<AudioSource> effects = Source(Ramp("click", 5, [](int) { return 0.5f; }));
  music->set_volume(0.5f);
  music->Play();
  effects->PlayOneShot(effects->clip, 0.4f);
  // 1/60 s at 1000 Hz is 16.67 frames: the fraction is carried, so three frames give exactly 50.
  Step(3);
  ASSERT_EQ(played_.size(), 100u);
  for (int i = 0; i < 50; ++i) {
    const float want = 0.5f * (i / 1000.0f) + (i < 5 ? 0.4f * 0.5f : 0.0f);
    EXPECT_NEAR(played_[static_cast<std::size_t>(2 * i)], want, 1e-6f) << i;
    EXPECT_FLOAT_EQ(played_[static_cast<std::size_t>(2 * i)], played_[static_cast<std::size_t>(2 * i + 1)]);  // mono on both sides
  }
  // A paused listener and a muted source are silent; the clock still runs.
  AudioListener::set_pause(true);
  Step(1);
  AudioListener::set_pause(false);
  music->mute = true;
  Step(1);
  ASSERT_GT(played_.size(), 100u);
  for (std::size_t i = 100; i < played_.size(); ++i) EXPECT_EQ(played_[i], 0.0f) << i;
}

TEST_F(AudioOutputTest, PitchLoopAndDelayShapeTheMix) {
  Ref<AudioSource> s = Source(Ramp("four", 4, [](int i) { return static_cast<float>(i); }));
  s->loop = true;
  s->set_pitch(2.0f);
  s->Play();
  // Twice as fast: every other sample, and the loop comes back to the start.
  std::vector<float> mix = audio::MixNext(0.004, 1000);
  const float want[] = {0, 2, 0, 2};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(mix[static_cast<std::size_t>(2 * i)], want[i]) << i;
  s->set_pitch(0.5f);
  mix = audio::MixNext(0.002, 1000);
  EXPECT_FLOAT_EQ(mix[2], 0.5f);  // halfway between samples 0 and 1
  s->PlayDelayed(0.002f);
  mix = audio::MixNext(0.004, 1000);
  EXPECT_FLOAT_EQ(mix[0], 0.0f);
  EXPECT_FLOAT_EQ(mix[2], 0.0f);
  EXPECT_FLOAT_EQ(mix[6], 0.5f);  // starts after the delay
  // Without an output the step mixes nothing and the recorder still lists the calls.
  EXPECT_EQ(audio::OutputName(), "null recorder");
  Step(1);
  EXPECT_TRUE(played_.empty());
  EXPECT_GE(AudioRecorder::Count(AudioEventKind::PlayDelayed), 1);
}

}  // namespace
}  // namespace engine
