#pragma once
// The game on a desktop: a window stands in for the device's screen, the desktop's mouse and keys for its
// touches and keys, the sound device for its speaker, and a real clock paced to the game's frame rate (60 a
// second unless the game sets another).
#include <iosfwd>
#include <memory>
#include <string>

namespace engine::window {
class Window;
class FrameClock;
}  // namespace engine::window

class Desktop {
public:
  // Opens the window for the device's screen (Screen's size, so after the device switches), makes it the
  // engine's input source and attaches the sound device, or keeps the null recorder where there is none.
  // Null with the reason when there is no display.
  static std::unique_ptr<Desktop> Open(std::ostream& out, std::string& reason);
  ~Desktop();

  // Before each frame after the first: waits for the clock's next tick and gives the real time since the last
  // frame. While the window has no focus the game does not run: once a frame has delivered the focus and pause
  // messages, this waits (keeping the window painted and its events) until the focus returns or the window
  // closes, and the paused time does not count as a frame.
  double NextFrame();
  // After each frame: shows what the main camera shows (its target texture, else the screen).
  void Present();

  bool closed() const;
  engine::window::Window& window() { return *window_; }

private:
  explicit Desktop(std::ostream& out);
  void WaitForFocus();

  std::ostream& out_;
  std::unique_ptr<engine::window::Window> window_;
  std::unique_ptr<engine::window::FrameClock> clock_;
  bool ticked_ = false;
  int framesSinceFocusLost_ = 0;
};
