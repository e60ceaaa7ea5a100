#pragma once
// The desktop's sound device (SDL2 audio) as the audio module's output.
#include <memory>
#include <string>

#include "engine/Audio.h"

namespace engine::window {

// Null with the reason when the machine has no sound device (SDL_AUDIODRIVER picks SDL's driver, "disk"
// writes the sound to SDL_DISKAUDIOFILE).
std::unique_ptr<audio::Output> OpenSoundDevice(std::string& reason, int sampleRate = 48000);

}  // namespace engine::window
