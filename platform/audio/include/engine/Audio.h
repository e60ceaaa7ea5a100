#pragma once
// Audio: playback is tracked on unscaled time in P14 and every call is recorded; when an output is attached
// (a sound device), the same step mixes the playing voices' samples into it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Component.h"

namespace engine {

class TypeRegistry;

struct AudioParseProblem {
  std::string field;
  std::string message;
};

class AudioClip : public Object {
public:
  float length() const { return length_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  int samples() const;
  const std::string& file() const { return file_; }

  // Sample data, interleaved by channel, from offsetSamples (a sample frame index) on; what passes the end
  // of the clip is dropped. A clip without data plays silence. False (nothing written or read) for an offset
  // outside the clip.
  bool SetData(std::span<const float> data, int offsetSamples);
  bool GetData(std::span<float> data, int offsetSamples) const;
  bool hasData() const { return !data_.empty(); }
  // Channel ch of sample frame i, zero outside the clip or without data.
  float Sample(long long i, int ch) const;

  // A clip of lengthSamples / frequency seconds; ArgumentError for non-positive channels or frequency.
  static Ref<AudioClip> Create(std::string name, int lengthSamples, int channels, int frequency);
  // The .clip.json form; null (with problems) when invalid.
  static Ref<AudioClip> FromJson(const nlohmann::json& doc, std::string name, std::vector<AudioParseProblem>& problems);

protected:
  Object* CloneObject() const override { return new AudioClip(*this); }

private:
  friend class Object;
  AudioClip() = default;
  AudioClip(const AudioClip&) = default;
  float length_ = 0.0f;
  int channels_ = 1;
  int frequency_ = 44100;
  std::string file_;
  std::vector<float> data_;
};

class AudioSource : public Behaviour {
public:
  AudioSource() = default;
  ~AudioSource() override;

  Ref<AudioClip> clip;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;
  float spatialBlend = 0.0f;

  float volume() const { return volume_; }
  void set_volume(float v);  // clamped to [0, 1]
  float pitch() const { return pitch_; }
  void set_pitch(float p);   // clamped to [-3, 3]
  float time() const { return time_; }
  void set_time(float t);    // clamped to [0, clip length]

  void Play();
  void PlayDelayed(float seconds);
  void PlayOneShot(Ref<AudioClip> clip, float volumeScale = 1.0f);
  void Stop();  // the main clip and every one-shot
  void Pause();
  void UnPause();
  bool isPlaying() const { return playing_ && !paused_; }
  int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

  void EngineAdvance(float unscaledDt);  // the P14 step
  // Adds the sound of the next `frames` output frames (interleaved stereo at outputRate; the first one
  // `offset` seconds after the voices' present time) to mix, before EngineAdvance moves the voices on.
  void EngineMix(std::span<float> mix, int frames, int outputRate, float gain, double offset = 0.0) const;

protected:
  void OnEngineEnable() override;
  void OnEngineDisable() override;
  void OnEngineDestroy() override;

private:
  struct Voice {
    Ref<AudioClip> clip;
    float volume = 1.0f;
    float time = 0.0f;
  };
  void Record(int kind, const AudioClip* c, float effectiveVolume) const;
  float volume_ = 1.0f, pitch_ = 1.0f, time_ = 0.0f, delay_ = 0.0f;
  bool playing_ = false, paused_ = false;
  std::vector<Voice> oneShots_;
};

// The listener's global settings.
class AudioListener : public Behaviour {
public:
  static float volume();
  static void set_volume(float v);  // clamped to [0, 1]
  static bool pause();
  static void set_pause(bool p);    // a paused listener holds every source where it is
};

class AudioMixer;

class AudioMixerSnapshot : public Object {
public:
  void TransitionTo(float seconds);  // on unscaled time: it completes while the game is paused
  Ref<AudioMixer> audioMixer() const { return mixer_; }

private:
  friend class AudioMixer;
  friend class Object;
  AudioMixerSnapshot() = default;
  Ref<AudioMixer> mixer_;
  std::vector<std::pair<std::string, float>> parameters_;
};

class AudioMixer : public Object {
public:
  Ref<AudioMixerSnapshot> FindSnapshot(std::string_view name) const;  // null when absent
  Ref<AudioMixerSnapshot> currentSnapshot() const { return target_; }
  bool isTransitioning() const { return transitionLeft_ > 0.0f; }
  // A snapshot parameter, blended across a running transition; false for an unknown name.
  bool GetFloat(std::string_view name, float& value) const;

  static Ref<AudioMixer> FromJson(const nlohmann::json& doc, std::string name, std::vector<AudioParseProblem>& problems);

  void EngineAdvance(float unscaledDt);

private:
  friend class AudioMixerSnapshot;
  friend class Object;
  AudioMixer() = default;
  float Value(const AudioMixerSnapshot& s, std::string_view name, bool& found) const;
  std::vector<Ref<AudioMixerSnapshot>> snapshots_;
  Ref<AudioMixerSnapshot> from_, target_;
  float transitionLength_ = 0.0f, transitionLeft_ = 0.0f;
};

enum class AudioEventKind { Play, PlayDelayed, Stop, Pause, UnPause, OneShot, End, Snapshot };

struct AudioEventRecord {
  AudioEventKind kind = AudioEventKind::Play;
  std::int64_t frame = 0;
  float time = 0.0f;         // unscaled
  std::string source;        // hierarchy path of the source; the mixer's name for snapshots
  std::string clip;          // clip or snapshot name
  float volume = 0.0f;       // effective volume (source volume times scale, zero when muted)
  float pitch = 1.0f;
  float transition = 0.0f;   // snapshot transition seconds
};

// The audio calls of the current engine in call order, the most recent kCapacity of them: a long
// session keeps a bounded record, and a full log reuses the storage of the events it drops.
class AudioEventLog {
public:
  static constexpr std::size_t kCapacity = 1024;
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const AudioEventRecord& operator[](std::size_t i) const { return slots_[(first_ + i) % kCapacity]; }  // 0: oldest
  // Running numbers since the last Clear: [0] is event firstNumber(), the next one to come endNumber().
  std::size_t firstNumber() const { return appended_ - count_; }
  std::size_t endNumber() const { return appended_; }

  class const_iterator {
  public:
    const_iterator(const AudioEventLog& log, std::size_t i) : log_(&log), i_(i) {}
    const AudioEventRecord& operator*() const { return (*log_)[i_]; }
    const AudioEventRecord* operator->() const { return &(*log_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }

  private:
    const AudioEventLog* log_;
    std::size_t i_;
  };
  const_iterator begin() const { return {*this, 0}; }
  const_iterator end() const { return {*this, count_}; }

  // The slot for a new event, the oldest one's when the log is full; its fields hold old values.
  AudioEventRecord& Append();
  // Makes the whole storage at once (at engine start), so that recording in a frame allocates nothing.
  void Prepare();
  void Clear() {
    first_ = 0;
    count_ = 0;
    appended_ = 0;
  }

private:
  std::vector<AudioEventRecord> slots_;
  std::size_t first_ = 0, count_ = 0, appended_ = 0;
};

class AudioRecorder {
public:
  static const AudioEventLog& events();
  // The latest snapshot event of each mixer, kept however long ago it was.
  static const std::vector<AudioEventRecord>& lastSnapshots();
  static int Count(AudioEventKind kind, std::string_view clip = {});
  static void Clear();
};

class Engine;
namespace audio {

// Where the mixed sound goes: a sound device, or nothing (the recorder alone). Called on the main thread in
// P14 with the frame's sound: interleaved stereo float samples at sampleRate().
class Output {
public:
  virtual ~Output() = default;
  virtual std::string name() const = 0;
  virtual int sampleRate() const = 0;
  virtual void Write(std::span<const float> stereo) = 0;
};

// Attaches the output for the current engine (null detaches; an engine's end detaches it too).
void SetOutput(std::unique_ptr<Output> output);
Output* CurrentOutput();
// "null recorder" without an output.
std::string OutputName();
// The sound of the next `seconds` of unscaled time of every playing source, without moving them on:
// the samples at 0, 1/rate, ... before `seconds` (the P14 step goes on from where the last frame stopped).
std::vector<float> MixNext(double seconds, int rate);

// The audio components and asset kinds (.clip.json, .mixer.json).
void RegisterTypes(TypeRegistry& registry);
// The P14 hook that advances sources and mixers (and mixes into the output), and the reset of the record
// and the output at the engine's end or reset.
void Install(Engine& engine);

}  // namespace audio

}  // namespace engine
