/*
 * Turns SDL events into the game's touches, keys, app changes and quit requests, with the mouse
 * standing in for up to two fingers. FitAspect gives the picture's place in the window, and
 * SetView stores it together with the screen size, so it must run before positions are translated.
 * Translate takes one event at a time, maps mouse positions through ToScreen and passes them to
 * Press, MoveHeld and Release, which append to the caller's FrameEvents. Finger, button, key and
 * focus state lives in the object between calls, so that repeated or unmatched events can be
 * dropped.
 */
#include "engine/window/DesktopInput.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

namespace engine::window {

// Largest box of the screen's shape that fits the window, centred. An 800x600 window and a 320x180
// screen give wide = 144000 and tall = 192000, so the full width is kept, the height becomes
// (144000 + 160) / 320 = 450 and y is 75. Sizes below 1 are raised to 1 first, and the result is
// never smaller than 1x1, so ToScreen can divide by it.
Letterbox FitAspect(int windowWidth, int windowHeight, int screenWidth, int screenHeight) {
  windowWidth = std::max(1, windowWidth);
  windowHeight = std::max(1, windowHeight);
  screenWidth = std::max(1, screenWidth);
  screenHeight = std::max(1, screenHeight);
  Letterbox box;
  // Compare w/h ratios in integers (the window is wider than the screen when ww * sh > wh * sw); sizes round.
  const long long wide = static_cast<long long>(windowWidth) * screenHeight;
  const long long tall = static_cast<long long>(windowHeight) * screenWidth;
  if (wide > tall) {
    box.height = windowHeight;
    box.width = std::clamp(static_cast<int>((tall + screenHeight / 2) / screenHeight), 1, windowWidth);
  } else {
    box.width = windowWidth;
    box.height = std::clamp(static_cast<int>((wide + screenWidth / 2) / screenWidth), 1, windowHeight);
  }
  box.x = (windowWidth - box.width) / 2;
  box.y = (windowHeight - box.height) / 2;
  return box;
}

// The ranges map by offset, so KeyCode must keep its letters, digits, F1 to F12 and Keypad1 to
// Keypad9 consecutive, in SDL's order. SDL places keypad 0 after keypad 9, which is why it has its
// own case below. Keys without a counterpart give nullopt, and Translate ignores them.
std::optional<KeyCode> KeyFromSymbol(int sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (sym - SDLK_0));
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sym - SDLK_F1));
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (sym - SDLK_KP_1));
  switch (sym) {
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_COMMA: return KeyCode::Comma;
    case SDLK_MINUS: return KeyCode::Minus;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_SLASH: return KeyCode::Slash;
    case SDLK_SEMICOLON: return KeyCode::Semicolon;
    case SDLK_EQUALS: return KeyCode::Equals;
    case SDLK_LEFTBRACKET: return KeyCode::LeftBracket;
    case SDLK_BACKSLASH: return KeyCode::Backslash;
    case SDLK_RIGHTBRACKET: return KeyCode::RightBracket;
    case SDLK_QUOTE: return KeyCode::Quote;
    case SDLK_BACKQUOTE: return KeyCode::BackQuote;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_KP_0: return KeyCode::Keypad0;
    case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
    case SDLK_KP_DIVIDE: return KeyCode::KeypadDivide;
    case SDLK_KP_MULTIPLY: return KeyCode::KeypadMultiply;
    case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
    case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_INSERT: return KeyCode::Insert;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_LALT: return KeyCode::LeftAlt;
    default: return std::nullopt;
  }
}

void DesktopInput::SetView(Letterbox picture, int screenWidth, int screenHeight) {
  picture_ = picture;
  // At least 1, so that the last column and row used by ToScreen are never negative.
  screenWidth_ = std::max(1, screenWidth);
  screenHeight_ = std::max(1, screenHeight);
}

// Window position to whole screen pixels, with y counted from the bottom. Positions in the bars
// are clamped to the picture's nearest edge. On a 320x180 screen the middle of the picture gives x
// = floor(0.5 * 319 + 0.5) = 160, and its top edge gives y = 179.
Vector2 DesktopInput::ToScreen(float windowX, float windowY) const {
  const float u = std::clamp((windowX - static_cast<float>(picture_.x)) / static_cast<float>(picture_.width), 0.0f, 1.0f);
  const float v = std::clamp((windowY - static_cast<float>(picture_.y)) / static_cast<float>(picture_.height), 0.0f, 1.0f);
  // Pixel centres: the window's top row is the screen's top row.
  return Vector2(std::floor(u * static_cast<float>(screenWidth_ - 1) + 0.5f),
                 std::floor((1.0f - v) * static_cast<float>(screenHeight_ - 1) + 0.5f));
}

int DesktopInput::fingersDown() const {
  return static_cast<int>(std::count_if(std::begin(fingers_), std::end(fingers_), [](const Finger& f) { return f.down; }));
}

// A finger that is already down is left as it is, so one touch has a single Began.
void DesktopInput::Press(int finger, Vector2 at, FrameEvents& out) {
  Finger& f = fingers_[finger];
  if (f.down) return;
  f = Finger{true, false, at};
  out.touches.push_back({finger, TouchPhase::Began, at});
}

// A pinned finger ends where it was set down, whatever position is passed in. The touch is
// reported before the slot is reset, because the reset wipes the position.
void DesktopInput::Release(int finger, Vector2 at, FrameEvents& out, TouchPhase phase) {
  Finger& f = fingers_[finger];
  if (!f.down) return;
  if (!f.pinned) f.position = at;
  out.touches.push_back({finger, phase, f.position});
  f = Finger{};
}

// With both mouse buttons held, both fingers follow the pointer. A pinned finger stays put, and an
// unchanged position gives no Moved.
void DesktopInput::MoveHeld(Vector2 at, FrameEvents& out) {
  for (int i = 0; i < 2; ++i) {
    Finger& f = fingers_[i];
    if (!f.down || f.pinned || (f.position.x == at.x && f.position.y == at.y)) continue;
    f.position = at;
    out.touches.push_back({i, TouchPhase::Moved, at});
  }
}

// Ends all held input, since the releases may go to another window. Touches are cancelled in
// place, and each held key gets an up event. Emptying keysDown_ also makes Translate drop a
// release that still arrives later.
void DesktopInput::LoseFocus(FrameEvents& out) {
  for (int i = 0; i < 2; ++i) Release(i, fingers_[i].position, out, TouchPhase::Canceled);
  leftButton_ = rightButton_ = false;
  for (KeyCode k : keysDown_) out.keys.push_back({k, false});
  keysDown_.clear();
}

// Appends to out and never clears it, so several events can be gathered into one frame.
void DesktopInput::Translate(const SDL_Event& event, FrameEvents& out) {
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      out.quit = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        closeRequested_ = true;
        out.quit = true;
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && focused_) {
        focused_ = false;
        LoseFocus(out);
        // The device's order when the game leaves the screen: focus first, then pause.
        out.app.push_back({FrameEvents::App::Focus, false});
        out.app.push_back({FrameEvents::App::Pause, true});
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && !focused_) {
        // The reverse of the order on losing focus: the pause is lifted before focus returns. The
        // focused_ check keeps a repeated event from sending a second pair.
        focused_ = true;
        out.app.push_back({FrameEvents::App::Pause, false});
        out.app.push_back({FrameEvents::App::Focus, true});
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const Vector2 at = ToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      // Remembered because a key event carries no pointer position, and left Shift sets its finger
      // down here.
      mouse_ = at;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.button.button == SDL_BUTTON_LEFT) {
        leftButton_ = down;
        down ? Press(kPrimaryFinger, at, out) : Release(kPrimaryFinger, at, out);
      } else if (event.button.button == SDL_BUTTON_RIGHT) {
        rightButton_ = down;
        // While left Shift pins the second finger, the right button only updates its own state and
        // cannot move or lift it.
        if (!fingers_[kSecondFinger].pinned) down ? Press(kSecondFinger, at, out) : Release(kSecondFinger, at, out);
      }
      break;
    }
    case SDL_MOUSEMOTION: {
      mouse_ = ToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
      MoveHeld(mouse_, out);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      // Auto-repeat is not a new press, so neither the quit key nor the game sees it.
      if (event.key.repeat) break;
      // The quit key: the device has none, so no game key is taken.
      if (down && event.key.keysym.sym == SDLK_q && (event.key.keysym.mod & KMOD_CTRL)) {
        // Leaves before Q enters keysDown_, so its later release finds no match and is dropped.
        closeRequested_ = true;
        out.quit = true;
        break;
      }
      // Left Shift holds a second finger still at the pointer while the mouse moves the first, as
      // for a pinch. It is used up here and never reaches the game as a key.
      if (event.key.keysym.sym == SDLK_LSHIFT) {
        Finger& second = fingers_[kSecondFinger];
        if (down && !second.down) {
          Press(kSecondFinger, mouse_, out);
          // Must follow Press, which resets the flag. If the right button already holds this
          // finger, Shift neither pins nor releases it.
          second.pinned = true;
        } else if (!down && second.pinned) {
          Release(kSecondFinger, second.position, out);
        }
        break;
      }
      const std::optional<KeyCode> key = KeyFromSymbol(event.key.keysym.sym);
      if (!key) break;
      const auto it = std::find(keysDown_.begin(), keysDown_.end(), *key);
      if (down && it == keysDown_.end()) keysDown_.push_back(*key);
      if (!down) {
        if (it == keysDown_.end()) break;  // its press went to another window
        keysDown_.erase(it);
      }
      out.keys.push_back({*key, down});
      break;
    }
    default:
      break;
  }
}

}  // namespace engine::window
