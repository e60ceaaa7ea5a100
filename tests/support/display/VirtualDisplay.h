#pragma once
// A virtual X display (Xvfb) started by the test itself, and what a user would do on it: move the mouse,
// press buttons and keys, move the focus away, and look at a window's pixels.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace testing_display {

struct Pixel {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Pixel&) const = default;
};

struct Image {
  int width = 0, height = 0;
  std::vector<Pixel> pixels;  // top row first
  Pixel at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};

class VirtualDisplay {
public:
  // Starts Xvfb on a free display number; null with the reason when it cannot start.
  static std::unique_ptr<VirtualDisplay> Start(std::string& reason, int width = 1600, int height = 1000);
  ~VirtualDisplay();

  const std::string& name() const { return name_; }  // ":N", for DISPLAY

  // The top-level window with this title, waiting for it to be mapped; 0 when none appears in time.
  unsigned long FindWindow(const std::string& title, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // A window's size and its top-left corner on the screen.
  bool Geometry(unsigned long window, int& x, int& y, int& width, int& height);

  // Input through the display's test extension, as a user's hand would give it. Points are window coordinates.
  void MoveMouse(unsigned long window, int x, int y);
  void MouseButton(int button, bool down);  // 1 left, 3 right
  void Key(const std::string& keysymName, bool down);  // "Right", "space", "Escape", "r"
  void FocusWindow(unsigned long window);
  void FocusAway();  // to a window of the test's own
  void Close(unsigned long window);
  void Resize(unsigned long window, int width, int height);  // the window manager's close request (WM_DELETE_WINDOW)

  Image Grab(unsigned long window);

private:
  VirtualDisplay() = default;
  void Flush();

  pid_t server_ = -1;
  std::string name_;
  void* display_ = nullptr;  // Display*
  unsigned long other_ = 0;  // the window that takes the focus away
};

}  // namespace testing_display
