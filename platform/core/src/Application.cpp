/*
 * Static accessors over the single AppState that App() returns; constructing an Engine replaces
 * that state, so values set earlier are lost. Screen, device and GC calls only record values here.
 * ApplyFolders fills in the two data paths from the engine options or from environment defaults,
 * then creates both folders.
 */
#include "engine/Application.h"

#include <cstdlib>
#include <system_error>

#include "EngineState.h"

namespace engine {

bool Application::isEditor() { return App().isEditor; }
void Application::set_isEditor(bool value) { App().isEditor = value; }
bool Application::isPlaying() { return App().isPlaying; }
void Application::set_isPlaying(bool value) { App().isPlaying = value; }
bool Application::isFocused() { return App().focused; }
int Application::targetFrameRate() { return App().targetFrameRate; }
void Application::set_targetFrameRate(int value) { App().targetFrameRate = value; }
std::filesystem::path Application::persistentDataPath() { return App().persistentDataPath; }
std::filesystem::path Application::temporaryCachePath() { return App().temporaryCachePath; }
std::string Application::productName() { return App().productName; }
bool Application::quitRequested() { return App().quitRequested; }

void Application::Quit() {
  if (Engine* e = Engine::CurrentOrNull()) {
    // With an engine, quitting is an event: quitRequested turns true when a later frame delivers
    // it, just before OnApplicationQuit is called.
    e->QueueQuit();
  } else {
    // No frame would deliver the event, so the flag is set directly.
    App().quitRequested = true;
  }
}

int Screen::width() { return App().screenWidth; }
int Screen::height() { return App().screenHeight; }
float Screen::dpi() { return App().dpi; }
void Screen::SetResolution(int width, int height, bool, int) {
  AppState& a = App();
  // Counted before the size check, so refused calls count too.
  a.setResolutionCalls += 1;
  if (width <= 0 || height <= 0) {
    Debug::LogError(fmt::format("Screen.SetResolution: invalid size {}x{}", width, height));
    return;
  }
  a.screenWidth = width;
  a.screenHeight = height;
}
int Screen::setResolutionCalls() { return App().setResolutionCalls; }
// Same check as SetResolution, but the call is not counted.
void Screen::SetDeviceSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    Debug::LogError(fmt::format("Screen size {}x{} is invalid", width, height));
    return;
  }
  App().screenWidth = width;
  App().screenHeight = height;
}

std::string SystemInfo::graphicsDeviceVersion() { return App().graphicsDeviceVersion; }
std::string SystemInfo::deviceModel() { return App().deviceModel; }
void SystemInfo::set_deviceModel(std::string model) { App().deviceModel = std::move(model); }

int iOS::Device::generation() { return App().deviceGeneration; }
void iOS::Device::set_generation(int value) { App().deviceGeneration = value; }

void GC::Collect() { App().gcCollects += 1; }
int GC::collectCount() { return App().gcCollects; }

namespace detail {

namespace {
// For product "Game" and HOME=/home/u the data folder is /home/u/.local/share/Game. With the XDG
// variable set to /x it is /x/Game, without the suffix. A variable that is set but empty counts as
// unset.
std::filesystem::path DefaultFolder(const char* xdgVar, const char* homeSuffix, const std::string& product) {
  if (const char* xdg = std::getenv(xdgVar); xdg && *xdg) return std::filesystem::path(xdg) / product;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / homeSuffix / product;
}

void EnsureFolder(const std::filesystem::path& p, bool privateMode) {
  if (p.empty()) return;
  // The error_code overload keeps a failure from throwing: it is logged and the caller goes on.
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  if (ec) {
    Debug::LogError("Cannot create the folder " + p.string() + ": " + ec.message());
    return;
  }
  // Replaces the permission bits, also on a folder that already existed: full access for the
  // owner, none for group or others.
  if (privateMode) std::filesystem::permissions(p, std::filesystem::perms::owner_all, ec);
}
}  // namespace

// The default folders end in productName, so that must be set before this runs. Folders given in
// the options are used as they are.
void ApplyFolders(const Engine::Options& options) {
  AppState& a = App();
  a.persistentDataPath = options.userDir.empty() ? DefaultFolder("XDG_DATA_HOME", ".local/share", a.productName)
                                                 : options.userDir;
  a.temporaryCachePath = options.cacheDir.empty() ? DefaultFolder("XDG_CACHE_HOME", ".cache", a.productName)
                                                  : options.cacheDir;
  EnsureFolder(a.persistentDataPath, true);
  EnsureFolder(a.temporaryCachePath, false);
}

}  // namespace detail
}  // namespace engine
