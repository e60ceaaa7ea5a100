#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <SDL.h>

#include "engine/window/SoundDevice.h"

namespace engine::window {
namespace {

// SDL's disk driver is a sound device that writes what it plays to a file, so the test can hear it.
TEST(SoundDevice, PlaysTheQueuedSoundOnTheDevice) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("stuntbike-sound-" + std::to_string(getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);
  std::string reason;
  {
    auto device = OpenSoundDevice(reason, 8000);
    ASSERT_NE(device, nullptr) << reason;
    EXPECT_EQ(device->sampleRate(), 8000);
    EXPECT_NE(device->name().find("disk"), std::string::npos) << device->name();
    std::vector<float> tone(2 * 2048);
    for (std::size_t i = 0; i < tone.size() / 2; ++i) tone[2 * i] = tone[2 * i + 1] = 0.5f * std::sin(static_cast<float>(i) * 0.1f);
    device->Write(tone);
    // A second of the silence after it too, so that the tone has passed whatever silence came first.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until &&
           (!std::filesystem::exists(file) || std::filesystem::file_size(file) < (tone.size() + 2 * 8000) * sizeof(float)))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  unsetenv("SDL_AUDIODRIVER");
  // The device plays silence until something is queued, so the tone starts wherever the queue met it:
  // its first frame is a zero, its second the first sound.
  std::ifstream in(file, std::ios::binary);
  std::vector<float> played(static_cast<std::size_t>(std::filesystem::file_size(file) / sizeof(float)));
  in.read(reinterpret_cast<char*>(played.data()), static_cast<std::streamsize>(played.size() * sizeof(float)));
  std::size_t start = 0;
  while (start < played.size() && played[start] == 0.0f) ++start;
  start = start >= 2 ? start - 2 : 0;
  ASSERT_GE(played.size(), start + 2 * 2048) << "the device played less than was queued";
  for (std::size_t i = 0; i < 2048; i += 97)
    EXPECT_NEAR(played[start + 2 * i], 0.5f * std::sin(static_cast<float>(i) * 0.1f), 1e-6f) << i;
  in.close();
  std::filesystem::remove(file);
}

TEST(SoundDevice, NoDeviceIsReportedNotFaked) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::string reason;
  EXPECT_EQ(OpenSoundDevice(reason), nullptr);
  EXPECT_NE(reason.find("no sound device"), std::string::npos) << reason;
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace engine::window
