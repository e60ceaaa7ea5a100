/*
 * Tracks audio playback on unscaled time, records the calls that change it, and mixes the sounding
 * voices into an output when one is attached. Enabled sources, mixers in transition, the record,
 * the listener settings and the output all live in one shared state. In the audio phase the voices
 * are first mixed from their present positions and only then moved on by the same time step; the
 * other way round, each frame's sound would be skipped. Sources enter the shared list when enabled
 * and leave it when disabled or destroyed. Clips, mixers and snapshots are loaded from JSON
 * through the asset registry.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/Asset.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Reflection.h"
#include "engine/Time.h"

namespace engine {

namespace {

// sources holds plain pointers in creation order and owns nothing, so a source must take itself
// out before it dies. snapshot is a working copy that AdvanceAll refills; it is a member so that
// its storage is reused.
struct AudioState {
  std::vector<AudioSource*> sources, snapshot;
  std::vector<Ref<AudioMixer>> mixers;  // with a transition running
  std::vector<AudioEventRecord> record;
  float listenerVolume = 1.0f;
  bool listenerPause = false;
  std::unique_ptr<audio::Output> output;
  // Output sample n sounds at n / rate seconds of the mix's clock: mixedSeconds is that clock, mixedFrames
  // the samples written so far.
  double mixedSeconds = 0.0;
  // Each frame's share is the difference between two totals, so rounding cannot add up over a long
  // session.
  long long mixedFrames = 0;
};

// Created at first use and kept for the whole process, so it outlives an engine; Install and the
// static reset bring it back to a fresh start.
AudioState& State() {
  static AudioState s;
  return s;
}

std::int64_t FrameNow() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->frameNumber() : 0;
}

// A missing optional key returns false without a problem and leaves the caller's default in out.
// The negated comparison refuses NaN as well as zero and negative numbers.
bool Positive(const nlohmann::json& doc, const char* key, double& out, std::vector<AudioParseProblem>& problems, bool required) {
  if (!doc.contains(key)) {
    if (required) problems.push_back({key, "missing"});
    return false;
  }
  if (!doc[key].is_number() || !(doc[key].get<double>() > 0.0)) {
    problems.push_back({key, "expected a positive number"});
    return false;
  }
  out = doc[key].get<double>();
  return true;
}

}  // namespace

// Rounded, not truncated, because a length stored as float seconds can fall just short of the
// exact frame count. 22050 frames at 44100 are kept as 0.5 s and come back as 22050.
int AudioClip::samples() const { return static_cast<int>(std::lround(static_cast<double>(length_) * frequency_)); }

// Zero frames are allowed. No sample storage is made here; the clip stays silent until SetData.
Ref<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels, int frequency) {
  if (lengthSamples < 0 || channels <= 0 || frequency <= 0)
    throw ArgumentError(fmt::format("AudioClip.Create '{}': samples must be >= 0 and channels, frequency > 0 (got {}, {}, {})",
                                    name, lengthSamples, channels, frequency));
  Ref<AudioClip> c = Object::New<AudioClip>();
  c->set_name(std::move(name));
  c->length_ = static_cast<float>(static_cast<double>(lengthSamples) / frequency);
  c->channels_ = channels;
  c->frequency_ = frequency;
  return c;
}

// Only length is required; without the other keys the clip is mono at 44100. The file name is
// stored but not opened, so the clip has no sample data yet.
Ref<AudioClip> AudioClip::FromJson(const nlohmann::json& doc, std::string name, std::vector<AudioParseProblem>& problems) {
  const std::size_t before = problems.size();
  double length = 0.0, channels = 1.0, frequency = 44100.0;
  Positive(doc, "length", length, problems, true);
  Positive(doc, "channels", channels, problems, false);
  Positive(doc, "frequency", frequency, problems, false);
  // The numbers are read as doubles so that 2.0 passes as an integer while 1.5 is reported and not
  // cut to 1.
  if (channels != std::floor(channels)) problems.push_back({"channels", "expected an integer"});
  if (frequency != std::floor(frequency)) problems.push_back({"frequency", "expected an integer"});
  std::string file;
  if (doc.contains("file")) {
    if (doc["file"].is_string()) file = doc["file"].get<std::string>();
    else problems.push_back({"file", "expected a string"});
  }
  if (problems.size() != before) return {};
  Ref<AudioClip> c = Object::New<AudioClip>();
  c->set_name(std::move(name));
  c->length_ = static_cast<float>(length);
  c->channels_ = static_cast<int>(channels);
  c->frequency_ = static_cast<int>(frequency);
  c->file_ = std::move(file);
  return c;
}

bool AudioClip::SetData(std::span<const float> data, int offsetSamples) {
  const int frames = samples();
  // The max lets offset 0 through for a clip of zero frames; the call then succeeds and copies
  // nothing.
  if (offsetSamples < 0 || offsetSamples >= std::max(frames, 1)) {
    Debug::LogError(fmt::format("AudioClip.SetData '{}': offset {} is outside the clip's {} samples", name(), offsetSamples, frames));
    return false;
  }
  const std::size_t total = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels_);
  // The first write makes the full storage filled with zeros, so frames never written are silent.
  // Later writes find the size right and keep the earlier data.
  if (data_.size() != total) data_.assign(total, 0.0f);
  const std::size_t start = static_cast<std::size_t>(offsetSamples) * static_cast<std::size_t>(channels_);
  // Offsets count frames, storage counts floats. In a mono clip of 100 frames, 20 values at offset
  // 90 are cut to min(20, 100 - 90) = 10.
  std::copy_n(data.begin(), std::min(data.size(), total - start), data_.begin() + static_cast<std::ptrdiff_t>(start));
  return true;
}

bool AudioClip::GetData(std::span<float> data, int offsetSamples) const {
  const int frames = samples();
  if (offsetSamples < 0 || offsetSamples >= std::max(frames, 1)) {
    Debug::LogError(fmt::format("AudioClip.GetData '{}': offset {} is outside the clip's {} samples", name(), offsetSamples, frames));
    return false;
  }
  // The whole span is filled; places past the clip's end get the zero that Sample returns. In a
  // stereo clip, value 5 is channel 1 of frame offsetSamples + 2.
  for (std::size_t i = 0; i < data.size(); ++i) {
    const long long frame = offsetSamples + static_cast<long long>(i) / channels_;
    data[i] = Sample(frame, static_cast<int>(i % static_cast<std::size_t>(channels_)));
  }
  return true;
}

float AudioClip::Sample(long long i, int ch) const {
  // The bound comes from the stored data and not from the length, so a clip without data has zero
  // frames and every read gives 0.
  const long long frames = static_cast<long long>(data_.size()) / channels_;
  if (i < 0 || i >= frames || ch < 0 || ch >= channels_) return 0.0f;
  return data_[static_cast<std::size_t>(i * channels_ + ch)];
}

namespace {

// Adds one voice: clip time `start` (seconds) at output frame `from`, moving `rate` clip seconds per second.
void MixVoice(const AudioClip& c, double start, double rate, bool loop, float gain, int from, std::span<float> mix,
              int frames, int outputRate) {
  // A rate of 0, which comes from pitch 0, is silence here and not a held sample.
  if (!c.hasData() || gain <= 0.0f || rate <= 0.0) return;
  const double length = c.length();
  const long long clipFrames = c.samples();
  const double step = rate / outputRate;
  for (int i = from; i < frames; ++i) {
    // Computed afresh from i, since adding step each time would pile up rounding errors.
    double t = start + (i - from) * step;
    if (t >= length) {
      // At length 2 a looping voice at 2.5 goes on at 0.5. The length test keeps fmod from
      // dividing by zero.
      if (!loop || length <= 0.0) break;
      t = std::fmod(t, length);
    }
    // Linear between neighbouring samples; a looping clip's last sample leads back to its first.
    const double pos = t * c.frequency();
    // Position 2.5 gives i0 = 2 and frac = 0.5, the average of samples 2 and 3.
    long long i0 = static_cast<long long>(pos);
    const float frac = static_cast<float>(pos - static_cast<double>(i0));
    long long i1 = i0 + 1;
    // Without loop, i1 may lie past the end; Sample then gives 0 and the last sample fades towards
    // silence.
    if (loop && i1 >= clipFrames) i1 = 0;
    // A mono clip goes to both sides; channels after the second are not mixed.
    const int chans = c.channels();
    const float l0 = c.Sample(i0, 0), l1 = c.Sample(i1, 0);
    const float r0 = chans > 1 ? c.Sample(i0, 1) : l0, r1 = chans > 1 ? c.Sample(i1, 1) : l1;
    mix[static_cast<std::size_t>(i) * 2] += gain * (l0 + (l1 - l0) * frac);
    mix[static_cast<std::size_t>(i) * 2 + 1] += gain * (r0 + (r1 - r0) * frac);
  }
}

}  // namespace

// ---- source

AudioSource::~AudioSource() { std::erase(State().sources, this); }

// Heard by the main clip at the next mix. One-shots already running keep the volume they were
// started with.
void AudioSource::set_volume(float v) { volume_ = Mathf::Clamp(v, 0.0f, 1.0f); }
// The sign is kept for reading back and for the record, but advancing and mixing use the absolute
// value: -2 plays forwards at double speed.
void AudioSource::set_pitch(float p) { pitch_ = Mathf::Clamp(p, -3.0f, 3.0f); }
// Without a clip the length is 0 and the time becomes 0, so assign the clip first.
void AudioSource::set_time(float t) {
  const float length = clip ? clip->length() : 0.0f;
  time_ = Mathf::Clamp(t, 0.0f, length);
}

// kind is an int because the header declares AudioEventKind after this class. A muted source is
// still recorded, with volume 0.
void AudioSource::Record(int kind, const AudioClip* c, float effectiveVolume) const {
  AudioEventRecord r;
  r.kind = static_cast<AudioEventKind>(kind);
  r.frame = FrameNow();
  r.time = Engine::CurrentOrNull() ? Time::unscaledTime() : 0.0f;
  r.source = ownerUnchecked() ? ownerUnchecked()->path() : std::string();
  r.clip = c ? c->name() : std::string();
  r.volume = mute ? 0.0f : effectiveVolume;
  r.pitch = pitch_;
  State().record.push_back(std::move(r));
}

// Restarts from the beginning even when already playing or paused, so a time set beforehand is
// lost. Running one-shots are left alone.
void AudioSource::Play() {
  if (!clip) {
    Debug::LogWarning("AudioSource.Play: no clip", ownerUnchecked() ? ownerUnchecked()->path() : "");
    return;
  }
  time_ = 0.0f;
  delay_ = 0.0f;
  playing_ = true;
  paused_ = false;
  Record(static_cast<int>(AudioEventKind::Play), clip.get(), volume_);
}

// isPlaying is true during the delay as well, and the event is recorded at the call, not when the
// sound begins.
void AudioSource::PlayDelayed(float seconds) {
  if (!clip) {
    Debug::LogWarning("AudioSource.PlayDelayed: no clip", ownerUnchecked() ? ownerUnchecked()->path() : "");
    return;
  }
  time_ = 0.0f;
  delay_ = seconds > 0.0f ? seconds : 0.0f;
  playing_ = true;
  paused_ = false;
  Record(static_cast<int>(AudioEventKind::PlayDelayed), clip.get(), volume_);
}

// Adds an independent voice and leaves the main clip's state alone, so isPlaying stays false when
// only one-shots sound. The volume is fixed now: 0.5 with scale 0.5 gives 0.25.
void AudioSource::PlayOneShot(Ref<AudioClip> c, float volumeScale) {
  if (!c) {
    Debug::LogWarning("AudioSource.PlayOneShot was called with a null clip", ownerUnchecked() ? ownerUnchecked()->path() : "");
    return;
  }
  const float v = volume_ * volumeScale;
  oneShots_.push_back(Voice{c, v, 0.0f});
  Record(static_cast<int>(AudioEventKind::OneShot), c.get(), v);
}

void AudioSource::Stop() {
  // Taken before the state is cleared, so stopping a silent source records nothing. Disabling and
  // destroying rely on this, as both call Stop.
  const bool any = playing_ || !oneShots_.empty();
  playing_ = paused_ = false;
  time_ = delay_ = 0.0f;
  oneShots_.clear();
  if (any) Record(static_cast<int>(AudioEventKind::Stop), clip.get(), volume_);
}

// Holds only the main clip; one-shots play on, as neither the advance nor the mix checks paused_
// for them. paused_ is set only while playing_ is true.
void AudioSource::Pause() {
  if (!playing_ || paused_) return;
  paused_ = true;
  Record(static_cast<int>(AudioEventKind::Pause), clip.get(), volume_);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  Record(static_cast<int>(AudioEventKind::UnPause), clip.get(), volume_);
}

void AudioSource::EngineAdvance(float dt) {
  const float rate = Mathf::Abs(pitch_);
  if (playing_ && !paused_) {
    float step = dt;
    // The delay runs in plain time, unaffected by pitch. With 0.05 s of delay left, a step of 0.1
    // and pitch 2, the clip moves (0.1 - 0.05) * 2 = 0.1 s.
    if (delay_ > 0.0f) {
      const float used = std::min(delay_, step);
      delay_ -= used;
      step -= used;
    }
    const float length = clip ? clip->length() : 0.0f;
    time_ += step * rate;
    // A clip removed during playback ends it without an End event.
    if (!clip) {
      playing_ = false;
    } else if (time_ >= length) {
      // Wrapping keeps the overshoot, so the loop stays in time, and records no End. A looping
      // clip of zero length ends like any other.
      if (loop && length > 0.0f) {
        time_ = std::fmod(time_, length);
      } else {
        playing_ = false;
        time_ = 0.0f;
        Record(static_cast<int>(AudioEventKind::End), clip.get(), volume_);
      }
    }
  }
  for (std::size_t i = 0; i < oneShots_.size();) {
    Voice& v = oneShots_[i];
    v.time += dt * rate;
    if (!v.clip || v.time >= v.clip->length()) {
      // Must come before erase, which invalidates v. The index then stays put, because the next
      // voice has moved into this slot.
      Record(static_cast<int>(AudioEventKind::End), v.clip.get(), v.volume);
      oneShots_.erase(oneShots_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

void AudioSource::EngineMix(std::span<float> mix, int frames, int outputRate, float gain, double offset) const {
  if (mute) return;
  const double rate = Mathf::Abs(pitch_);
  if (playing_ && !paused_ && clip) {
    // The first sample at or after the end of the delay.
    const double wait = std::max(0.0, static_cast<double>(delay_) - offset);
    // A delay of 0.01 s at 48000 starts at frame 480; the small allowance keeps a rounding error
    // from making it 481. When the delay outlasts the block, from equals frames and nothing is
    // mixed.
    const int from = std::min(frames, static_cast<int>(std::ceil(wait * outputRate - 1e-3)));
    // Clip time at frame from: what is left of that moment after the delay, scaled by pitch. The
    // allowance above can make it slightly negative, hence the max with 0.
    const double start = time_ + (offset + static_cast<double>(from) / outputRate - static_cast<double>(delay_)) * rate;
    MixVoice(*clip, std::max(0.0, start), rate, loop, gain * volume_, from, mix, frames, outputRate);
  }
  // One-shots know neither delay, loop nor pause and begin at the block's first frame.
  for (const Voice& v : oneShots_)
    if (v.clip) MixVoice(*v.clip, v.time + offset * rate, rate, false, gain * v.volume, 0, mix, frames, outputRate);
}

void AudioSource::OnEngineEnable() {
  AudioState& s = State();
  // Guards against a second entry, which would be mixed twice. Inserting by creation sequence
  // makes the order of mixing and of End events independent of the order of enabling.
  if (std::find(s.sources.begin(), s.sources.end(), this) == s.sources.end()) {
    auto pos = std::upper_bound(s.sources.begin(), s.sources.end(), this, [](const AudioSource* a, const AudioSource* b) {
      return a->creationSequence() < b->creationSequence();
    });
    s.sources.insert(pos, this);
  }
  // Happens on every enabling, not just the first; as disabling stops the source, the clip starts
  // again from its beginning.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnEngineDisable() {
  Stop();
  std::erase(State().sources, this);
}

// Repeats the steps of disabling, so it also works when no disable came before. After one, Stop
// records nothing and the erase finds nothing.
void AudioSource::OnEngineDestroy() {
  Stop();
  std::erase(State().sources, this);
}

// ---- listener

float AudioListener::volume() { return State().listenerVolume; }
// Applied when mixing; the volumes in recorded events do not include it.
void AudioListener::set_volume(float v) { State().listenerVolume = Mathf::Clamp(v, 0.0f, 1.0f); }
bool AudioListener::pause() { return State().listenerPause; }
// Sources keep their own state, so isPlaying does not change. Mixer transitions run on regardless.
void AudioListener::set_pause(bool p) { State().listenerPause = p; }

// ---- mixer

void AudioMixerSnapshot::TransitionTo(float seconds) {
  AudioMixer* m = mixer_.get();
  if (!m) return;
  AudioEventRecord r;
  r.kind = AudioEventKind::Snapshot;
  r.frame = FrameNow();
  r.time = Engine::CurrentOrNull() ? Time::unscaledTime() : 0.0f;
  r.source = m->name();
  r.clip = name();
  r.transition = seconds;
  State().record.push_back(std::move(r));
  // The old target has to be saved before it is replaced. A transition started during another one
  // begins at the former target's values, not at the blend reached so far.
  m->from_ = m->target_;
  m->target_ = Ref<AudioMixerSnapshot>(this);
  // Zero or negative seconds switch at once: nothing is left to run, and GetFloat returns the new
  // target's values.
  m->transitionLength_ = seconds > 0.0f ? seconds : 0.0f;
  m->transitionLeft_ = m->transitionLength_;
  if (m->transitionLeft_ > 0.0f) {
    auto& list = State().mixers;
    Ref<AudioMixer> ref(m);
    // Listed once only, since a second entry would advance the mixer twice per frame.
    if (std::find(list.begin(), list.end(), ref) == list.end()) list.push_back(ref);
  }
}

Ref<AudioMixerSnapshot> AudioMixer::FindSnapshot(std::string_view n) const {
  for (const auto& s : snapshots_)
    if (s && s->name() == n) return s;
  return {};
}

// found is separate from the result because 0 is a valid parameter value.
float AudioMixer::Value(const AudioMixerSnapshot& s, std::string_view n, bool& found) const {
  for (const auto& [k, v] : s.parameters_)
    if (k == n) return found = true, v;
  found = false;
  return 0.0f;
}

bool AudioMixer::GetFloat(std::string_view n, float& value) const {
  const AudioMixerSnapshot* to = target_.get();
  if (!to) return false;
  bool found = false;
  const float b = Value(*to, n, found);
  if (!found) return false;
  // The target's value stands when no transition runs or the snapshot left behind lacks this
  // parameter. When false is returned, value is untouched.
  value = b;
  if (const AudioMixerSnapshot* from = from_.get(); from && transitionLeft_ > 0.0f && transitionLength_ > 0.0f) {
    bool fromFound = false;
    const float a = Value(*from, n, fromFound);
    // From -20 to 0 over 2 s with 0.5 s left, the weight is 1 - 0.5 / 2 = 0.75 and the result -5.
    if (fromFound) value = Mathf::Lerp(a, b, 1.0f - transitionLeft_ / transitionLength_);
  }
  return true;
}

// Stops at exactly 0, which makes isTransitioning false and lets AdvanceAll drop the mixer from
// its list.
void AudioMixer::EngineAdvance(float dt) { transitionLeft_ = transitionLeft_ > dt ? transitionLeft_ - dt : 0.0f; }

Ref<AudioMixer> AudioMixer::FromJson(const nlohmann::json& doc, std::string name, std::vector<AudioParseProblem>& problems) {
  const std::size_t before = problems.size();
  if (!doc.contains("snapshots") || !doc["snapshots"].is_array() || doc["snapshots"].empty()) {
    problems.push_back({"snapshots", "expected a non-empty array"});
    return {};
  }
  // Parsed into plain data first, so that no mixer or snapshot object exists until the whole
  // document has passed.
  struct SnapshotData {
    std::string name;
    std::vector<std::pair<std::string, float>> parameters;
  };
  std::vector<SnapshotData> parsed;
  for (std::size_t i = 0; i < doc["snapshots"].size(); ++i) {
    const auto& s = doc["snapshots"][i];
    const std::string f = "snapshots[" + std::to_string(i) + "]";
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
      problems.push_back({f + ".name", "expected a snapshot name"});
      continue;
    }
    SnapshotData data{s["name"].get<std::string>(), {}};
    for (const SnapshotData& other : parsed)
      if (other.name == data.name) problems.push_back({f + ".name", "duplicate snapshot '" + data.name + "'"});
    if (s.contains("parameters")) {
      if (!s["parameters"].is_object()) problems.push_back({f + ".parameters", "expected an object of numbers"});
      else
        for (const auto& [k, v] : s["parameters"].items()) {
          if (!v.is_number()) problems.push_back({f + ".parameters." + k, "expected a number"});
          else data.parameters.emplace_back(k, static_cast<float>(v.get<double>()));
        }
    }
    parsed.push_back(std::move(data));
  }
  // The first snapshot is the starting one unless default names another.
  std::string initial = parsed.empty() ? std::string() : parsed.front().name;
  if (doc.contains("default")) {
    if (!doc["default"].is_string()) problems.push_back({"default", "expected a snapshot name"});
    else initial = doc["default"].get<std::string>();
  }
  if (std::none_of(parsed.begin(), parsed.end(), [&](const SnapshotData& s) { return s.name == initial; }))
    problems.push_back({"default", "unknown snapshot '" + initial + "'"});
  if (problems.size() != before) return {};
  Ref<AudioMixer> mixer = Object::New<AudioMixer>();
  mixer->set_name(std::move(name));
  for (SnapshotData& data : parsed) {
    Ref<AudioMixerSnapshot> s = Object::New<AudioMixerSnapshot>();
    s->set_name(data.name);
    s->mixer_ = mixer;
    s->parameters_ = std::move(data.parameters);
    mixer->snapshots_.push_back(s);
    // Set directly, without TransitionTo, so loading a mixer records no event.
    if (data.name == initial) mixer->target_ = s;
  }
  return mixer;
}

// ---- recorder

const std::vector<AudioEventRecord>& AudioRecorder::events() { return State().record; }
// Leaving out the clip counts all events of the kind. For Snapshot events the name compared is the
// snapshot's.
int AudioRecorder::Count(AudioEventKind kind, std::string_view c) {
  int n = 0;
  for (const auto& r : State().record)
    if (r.kind == kind && (c.empty() || r.clip == c)) ++n;
  return n;
}
void AudioRecorder::Clear() { State().record.clear(); }

// ---- module

namespace {

// Hands the parser's problems to the load context under their field names. An unreadable document
// returns null before parse is called.
template <class T, class P>
Ref<T> LoadWith(AssetLoadContext& ctx, P parse) {
  std::optional<nlohmann::json> doc = ctx.ReadJson();
  if (!doc) return {};
  std::vector<AudioParseProblem> problems;
  Ref<T> out = parse(*doc, ctx.name(), problems);
  for (const auto& p : problems) ctx.Error(p.field, p.message);
  return out;
}

// A snapshot file names one snapshot of a mixer asset, so that data can refer to the snapshot itself.
Ref<AudioMixerSnapshot> LoadSnapshot(AssetLoadContext& ctx) {
  std::optional<nlohmann::json> doc = ctx.ReadJson();
  if (!doc) return {};
  if (!doc->contains("mixer") || !(*doc)["mixer"].is_string()) ctx.Error("mixer", "expected a mixer asset path");
  if (!doc->contains("snapshot") || !(*doc)["snapshot"].is_string()) ctx.Error("snapshot", "expected a snapshot name");
  // Checked after both fields, so that one load reports both mistakes.
  if (!ctx.ok()) return {};
  Ref<AudioMixer> mixer = ctx.LoadDependency<AudioMixer>((*doc)["mixer"].get<std::string>(), "mixer");
  if (!mixer) return {};
  const std::string name = (*doc)["snapshot"].get<std::string>();
  Ref<AudioMixerSnapshot> snapshot = mixer->FindSnapshot(name);
  if (!snapshot) ctx.Error("snapshot", "the mixer has no snapshot '" + name + "'");
  return snapshot;
}

// Adds to what mix holds, so callers pass zeros. With the listener paused those zeros stay, which
// is silence.
void MixInto(std::span<float> mix, int frames, int rate, double offset) {
  AudioState& s = State();
  if (s.listenerPause) return;
  for (const AudioSource* src : s.sources) src->EngineMix(mix, frames, rate, s.listenerVolume, offset);
}

// Samples at the times 0, 1/rate, ... before `seconds`; the frame times are floats, so a sample due within a
// thousandth of a sample waits for the next frame.
long long SamplesBefore(double seconds, int rate) { return static_cast<long long>(std::ceil(seconds * rate - 1e-3)); }

void AdvanceAll() {
  AudioState& s = State();
  const float dt = Time::unscaledDeltaTime();
  if (s.output) {
    const int rate = s.output->sampleRate();
    // At rate 1000 and steps of 0.0165 s, the first frame ends at sample 17 and writes 17. The
    // second starts at 0.0165, ends at 33 and writes 16, the first of them 0.017 - 0.0165 = 0.0005
    // s after the voices' position; that is offset.
    const double start = s.mixedSeconds;
    s.mixedSeconds += static_cast<double>(dt);
    const long long end = SamplesBefore(s.mixedSeconds, rate);
    const int frames = static_cast<int>(std::max(0LL, end - s.mixedFrames));
    const double offset = static_cast<double>(s.mixedFrames) / rate - start;
    s.mixedFrames = std::max(end, s.mixedFrames);
    std::vector<float> mix(static_cast<std::size_t>(frames) * 2, 0.0f);
    MixInto(mix, frames, rate, offset);
    // Only after all voices are summed, as several together can pass the range.
    for (float& v : mix) v = std::clamp(v, -1.0f, 1.0f);
    // Written on a paused listener too, as silence, so the output's clock keeps running.
    s.output->Write(mix);
  }
  if (!s.listenerPause) {
    // Walks a copy so that changes to the live list cannot upset the loop. The lookup compares
    // pointers without following them, so a source that left meanwhile is skipped; one that joined
    // waits for the next frame.
    s.snapshot.assign(s.sources.begin(), s.sources.end());
    for (AudioSource* src : s.snapshot)
      if (std::find(s.sources.begin(), s.sources.end(), src) != s.sources.end()) src->EngineAdvance(dt);
  }
  // Outside the pause test, so transitions complete under a paused listener.
  for (const Ref<AudioMixer>& m : s.mixers)
    if (AudioMixer* mixer = m.get()) mixer->EngineAdvance(dt);
  std::erase_if(s.mixers, [](const Ref<AudioMixer>& m) { return !m || !m->isTransitioning(); });
}

}  // namespace

namespace audio {

// The clock restarts because samples are counted at the output's own rate, which may differ for a
// new one.
void SetOutput(std::unique_ptr<Output> output) {
  State().output = std::move(output);
  State().mixedSeconds = 0.0;
  State().mixedFrames = 0;
}
Output* CurrentOutput() { return State().output.get(); }
std::string OutputName() { return State().output ? State().output->name() : std::string("null recorder"); }

// Moves neither voices nor the mix clock, so repeated calls give the same sound. Sums are not
// limited to [-1, 1] here. 0.01 s at rate 1000 gives 10 frames, 20 floats; negative seconds give
// none.
std::vector<float> MixNext(double seconds, int rate) {
  const int frames = static_cast<int>(SamplesBefore(std::max(0.0, seconds), rate));
  std::vector<float> mix(static_cast<std::size_t>(frames) * 2, 0.0f);
  MixInto(mix, frames, rate, 0.0);
  return mix;
}

}  // namespace audio

void audio::RegisterTypes(TypeRegistry& registry) {
  registry.Register<AudioSource, Behaviour>("AudioSource")
      .Field("clip", &AudioSource::clip)
      .Field("loop", &AudioSource::loop)
      .Field("mute", &AudioSource::mute)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("spatialBlend", &AudioSource::spatialBlend);
  registry.Register<AudioListener, Behaviour>("AudioListener");
  AssetRegistry::RegisterKind<AudioClip>(".clip.json", [](AssetLoadContext& c) { return LoadWith<AudioClip>(c, &AudioClip::FromJson); });
  AssetRegistry::RegisterKind<AudioMixer>(".mixer.json", [](AssetLoadContext& c) { return LoadWith<AudioMixer>(c, &AudioMixer::FromJson); });
  AssetRegistry::RegisterKind<AudioMixerSnapshot>(".snapshot.json", &LoadSnapshot);
}

// Clears what an earlier engine left in the shared state. Sources are not touched, since they
// remove themselves, nor is an output that is already attached.
void audio::Install(Engine& engine) {
  AudioState& s = State();
  s.record.clear();
  s.mixers.clear();
  s.listenerVolume = 1.0f;
  s.listenerPause = false;
  engine.AddPhaseHook(Phase::Audio, &AdvanceAll);
  // Drops the output together with its clock, so that the next one starts counting at sample 0.
  engine.AddStaticReset([] {
    State().record.clear();
    State().mixers.clear();
    State().output.reset();
    State().mixedSeconds = 0.0;
    State().mixedFrames = 0;
  });
}

}  // namespace engine
