#include "engine/window/SoundDevice.h"

#include <SDL.h>

namespace engine::window {

namespace {

// The game's thread queues each frame's sound; SDL's own thread plays the queue. Nothing of ours runs on
// SDL's thread, so nothing needs a lock.
class SdlSound : public audio::Output {
public:
  SdlSound(SDL_AudioDeviceID device, int rate, std::string driver) : device_(device), rate_(rate), driver_(std::move(driver)) {}
  ~SdlSound() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  std::string name() const override { return "SDL audio (" + driver_ + ", " + std::to_string(rate_) + " Hz)"; }
  int sampleRate() const override { return rate_; }

  void Write(std::span<const float> stereo) override {
    // A stalled frame must not leave the sound lagging behind the picture: past a fifth of a second queued,
    // the old sound is dropped.
    const Uint32 limit = static_cast<Uint32>(rate_ / 5) * 2 * sizeof(float);
    if (SDL_GetQueuedAudioSize(device_) > limit) SDL_ClearQueuedAudio(device_);
    if (!stereo.empty()) SDL_QueueAudio(device_, stereo.data(), static_cast<Uint32>(stereo.size_bytes()));
    if (!started_) {
      SDL_PauseAudioDevice(device_, 0);
      started_ = true;
    }
  }

private:
  SDL_AudioDeviceID device_;
  int rate_;
  std::string driver_;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<audio::Output> OpenSoundDevice(std::string& reason, int sampleRate) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = std::string("no sound device: ") + SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    reason = std::string("no sound device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  return std::make_unique<SdlSound>(device, have.freq, driver ? driver : "?");
}

}  // namespace engine::window
