#pragma once
#include <filesystem>
#include <string>

namespace engine {

// What this build can run as: the Linux player, or the same player in editor mode (--editor).
enum class RuntimePlatform { LinuxPlayer, LinuxEditor };

class Application {
public:
  static bool isEditor();
  static void set_isEditor(bool value);  // runner and tests
  static bool isPlaying();
  static void set_isPlaying(bool value);  // tests
  static bool isFocused();
  static int targetFrameRate();
  static void set_targetFrameRate(int value);
  static std::filesystem::path persistentDataPath();
  static std::filesystem::path temporaryCachePath();
  static std::string productName();
  static RuntimePlatform platform() { return isEditor() ? RuntimePlatform::LinuxEditor : RuntimePlatform::LinuxPlayer; }
  static void Quit();                // queued: OnApplicationQuit runs in the next P0b
  static bool quitRequested();       // for the runner
};

class Screen {
public:
  static int width();
  static int height();
  static float dpi();
  static void SetResolution(int width, int height, bool fullscreen, int preferredRefreshRate = 0);
  static int setResolutionCalls();   // tests
  static void SetDeviceSize(int width, int height);  // the runner's screen switch; not a SetResolution call
};

class SystemInfo {
public:
  static std::string graphicsDeviceVersion();
  static std::string deviceModel();
  static void set_deviceModel(std::string model);
};

namespace iOS {
struct Device {
  static int generation();
  static void set_generation(int value);  // runner and tests
};
}  // namespace iOS

class GC {
public:
  static void Collect();
  static int collectCount();
};

}  // namespace engine
