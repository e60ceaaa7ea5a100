#pragma once
// A desktop's mouse and keyboard as the touch device's input: the left button is finger 0, the right button
// finger 1, and Left Shift holds finger 1 still where the mouse was, so that one stick can be held while the
// other is swiped. Keys reach the engine by their key codes. Positions become screen pixels of the device,
// origin bottom-left, through the letterboxed picture in the window (a desktop touch screen acts as the mouse).
// Closing the window or Ctrl+Q quits.
#include <optional>
#include <vector>

#include "engine/Input.h"

union SDL_Event;

namespace engine::window {

// A rectangle of the window in window coordinates (origin top-left).
struct Letterbox {
  int x = 0, y = 0, width = 1, height = 1;
  bool operator==(const Letterbox&) const = default;
};

// The largest rectangle of the screen's aspect centred in the window (bars on two sides).
Letterbox FitAspect(int windowWidth, int windowHeight, int screenWidth, int screenHeight);

// The engine's key for a desktop key symbol, none for keys the engine has no code for.
std::optional<KeyCode> KeyFromSymbol(int sdlKeycode);

inline constexpr int kPrimaryFinger = 0;
inline constexpr int kSecondFinger = 1;

class DesktopInput {
public:
  void SetView(Letterbox picture, int screenWidth, int screenHeight);
  // A window point as a device screen point (outside the picture: clamped to its edge).
  Vector2 ToScreen(float windowX, float windowY) const;

  // Adds what one desktop event means to the frame. Focus changes become the application's focus and pause
  // messages; a lost focus lifts every finger and key, as the device does when the game leaves the screen.
  void Translate(const SDL_Event& event, FrameEvents& out);

  bool focused() const { return focused_; }
  bool closeRequested() const { return closeRequested_; }
  int fingersDown() const;

private:
  void Press(int finger, Vector2 at, FrameEvents& out);
  void Release(int finger, Vector2 at, FrameEvents& out, TouchPhase phase = TouchPhase::Ended);
  void MoveHeld(Vector2 at, FrameEvents& out);
  void LoseFocus(FrameEvents& out);

  Letterbox picture_;
  int screenWidth_ = 1, screenHeight_ = 1;
  struct Finger {
    bool down = false;
    bool pinned = false;  // held by the key: does not follow the mouse
    Vector2 position;
  };
  Finger fingers_[2];
  bool leftButton_ = false, rightButton_ = false;
  std::vector<KeyCode> keysDown_;
  Vector2 mouse_;
  bool focused_ = true;
  bool closeRequested_ = false;
};

}  // namespace engine::window
