#pragma once
// The device's screen as a desktop window (SDL2): the game's picture scaled to fit at the device's aspect,
// and the desktop's events as the device's touches, keys and application messages.
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/Color32.h"
#include "engine/Input.h"
#include "engine/window/DesktopInput.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine::window {

struct WindowOptions {
  std::string title = "stuntbike";
  int screenWidth = 1280, screenHeight = 720;  // the device's screen in pixels
  // The window opens at the screen's aspect, as large as fits in this box (and no larger than the screen).
  int maxWidth = 1280, maxHeight = 720;
};

class Window {
public:
  // Null with the reason when there is no display (no DISPLAY, no video device) or SDL cannot make the window.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& reason);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Every desktop event waiting, as the device's events of the coming frame.
  void Poll(FrameEvents& out);
  // The device changed its screen size (the game set a resolution): the window keeps its size, the picture
  // and the pointer mapping follow.
  void SetScreenSize(int width, int height);

  // Shows a picture of width x height pixels, row 0 at the bottom, letterboxed to the screen's aspect.
  void Present(std::span<const Color32> pixels, int width, int height);
  // Shows the last picture again (a paused game still repaints when the window is exposed or resized).
  void Repaint();

  bool focused() const { return input_.focused(); }
  bool closeRequested() const { return input_.closeRequested(); }
  const DesktopInput& input() const { return input_; }
  std::uint32_t windowId() const;
  int width() const;   // window coordinates
  int height() const;
  Letterbox picture() const;
  std::string rendererName() const;
  std::uint64_t presentedFrames() const { return presented_; }

private:
  Window() = default;
  void UpdateView();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0, textureHeight_ = 0;
  int screenWidth_ = 1, screenHeight_ = 1;
  std::uint64_t presented_ = 0;
  bool videoHeld_ = false;
  DesktopInput input_;
};

// The source of the engine's input while the window is open: the window's events each frame.
class WindowInputSource : public InputSource {
public:
  explicit WindowInputSource(Window& window) : window_(window) {}
  void Poll(double frameTime, FrameEvents& out) override;

private:
  Window& window_;
};

// A real clock paced to a frame rate: each Tick waits for the next frame's start and gives the time since the
// previous one. A frame that overran starts the next at once; a long stall does not make frames catch up.
class FrameClock {
public:
  explicit FrameClock(int framesPerSecond = 60);
  double Tick();
  // Forgets the time since the last tick (after a pause, so that the pause is not one long frame).
  void Restart();
  void set_framesPerSecond(int fps);
  double period() const { return period_; }

private:
  using Clock = std::chrono::steady_clock;
  double period_;
  Clock::time_point last_, next_;
};

}  // namespace engine::window
