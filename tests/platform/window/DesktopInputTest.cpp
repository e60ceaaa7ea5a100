#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/window/DesktopInput.h"
#include "engine/window/Window.h"

namespace engine::window {
namespace {

SDL_Event Button(bool down, int button, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = static_cast<Uint8>(button);
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event Key(bool down, SDL_Keycode sym, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event WindowEvent(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  return e;
}

struct Seen {
  int finger;
  TouchPhase phase;
  float x, y;
};

std::vector<Seen> Touches(const FrameEvents& f) {
  std::vector<Seen> out;
  for (const auto& t : f.touches) out.push_back({t.fingerId, t.phase, t.position.x, t.position.y});
  return out;
}

void ExpectTouches(const FrameEvents& f, const std::vector<Seen>& want) {
  const auto got = Touches(f);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].finger, want[i].finger) << i;
    EXPECT_EQ(got[i].phase, want[i].phase) << i;
    EXPECT_FLOAT_EQ(got[i].x, want[i].x) << i;
    EXPECT_FLOAT_EQ(got[i].y, want[i].y) << i;
  }
}

// A 2436 x 1125 device in a 1280 x 720 window: the picture is 1280 x 591, bars of 64 above and 65 below.
DesktopInput PhoneInWindow() {
  DesktopInput in;
  in.SetView(FitAspect(1280, 720, 2436, 1125), 2436, 1125);
  return in;
}

TEST(FitAspect, KeepsTheScreensAspectCentred) {
  struct Case {
    int ww, wh, sw, sh;
    Letterbox want;
  } cases[] = {
      {1280, 720, 1280, 720, {0, 0, 1280, 720}},
      {1280, 720, 2436, 1125, {0, 64, 1280, 591}},   // wider device: bars above and below
      {1280, 720, 2048, 1536, {160, 0, 960, 720}},   // pad: bars left and right
      {1, 1, 2436, 1125, {0, 0, 1, 1}},              // never empty
      {0, -5, 100, 100, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitAspect(c.ww, c.wh, c.sw, c.sh), c.want) << c.ww << "x" << c.wh << " " << c.sw << "x" << c.sh;
}

TEST(DesktopInput, WindowPointsBecomeDevicePixelsFromTheBottomLeft) {
  DesktopInput in = PhoneInWindow();
  EXPECT_EQ(in.ToScreen(0, 64), Vector2(0, 1124));          // top-left of the picture
  EXPECT_EQ(in.ToScreen(1280, 655), Vector2(2435, 0));      // bottom-right
  EXPECT_EQ(in.ToScreen(640, 359.5f), Vector2(1218, 562));  // centre
  EXPECT_EQ(in.ToScreen(-40, 0), Vector2(0, 1124));         // on a bar: clamped to the picture's edge
}

TEST(DesktopInput, LeftButtonDragIsTheFirstFinger) {
  DesktopInput in = PhoneInWindow();
  FrameEvents f;
  in.Translate(Motion(100, 300), f);  // no button: no touch
  in.Translate(Button(true, SDL_BUTTON_LEFT, 1000, 300), f);
  in.Translate(Motion(1100, 300), f);
  in.Translate(Motion(1100, 300), f);  // same point: nothing new
  in.Translate(Button(false, SDL_BUTTON_LEFT, 1100, 400), f);
  const Vector2 a = in.ToScreen(1000, 300), b = in.ToScreen(1100, 300), c = in.ToScreen(1100, 400);
  ExpectTouches(f, {{0, TouchPhase::Began, a.x, a.y}, {0, TouchPhase::Moved, b.x, b.y}, {0, TouchPhase::Ended, c.x, c.y}});
  EXPECT_EQ(in.fingersDown(), 0);
  EXPECT_TRUE(f.mouse.empty());  // the device has no mouse: the engine makes the first finger its mouse
}

TEST(DesktopInput, RightButtonAndTheShiftKeyGiveTheSecondFinger) {
  DesktopInput in = PhoneInWindow();
  const Vector2 left = in.ToScreen(200, 400), right = in.ToScreen(1100, 400), up = in.ToScreen(1100, 200);
  {
    // Right button: a second finger that follows the mouse like the first.
    FrameEvents f;
    in.Translate(Button(true, SDL_BUTTON_RIGHT, 200, 400), f);
    in.Translate(Button(false, SDL_BUTTON_RIGHT, 200, 400), f);
    ExpectTouches(f, {{1, TouchPhase::Began, left.x, left.y}, {1, TouchPhase::Ended, left.x, left.y}});
  }
  // Shift held on the left stick keeps finger 1 there while the left button swipes the right stick.
  FrameEvents f;
  in.Translate(Motion(200, 400), f);
  in.Translate(Key(true, SDLK_LSHIFT), f);
  in.Translate(Key(true, SDLK_LSHIFT, true), f);  // auto-repeat: nothing
  in.Translate(Motion(1100, 400), f);
  in.Translate(Button(true, SDL_BUTTON_LEFT, 1100, 400), f);
  in.Translate(Button(true, SDL_BUTTON_RIGHT, 1100, 400), f);  // finger 1 is held by the key
  in.Translate(Motion(1100, 200), f);
  EXPECT_EQ(in.fingersDown(), 2);
  in.Translate(Button(false, SDL_BUTTON_LEFT, 1100, 200), f);
  in.Translate(Key(false, SDLK_LSHIFT), f);
  ExpectTouches(f, {{1, TouchPhase::Began, left.x, left.y},
                    {0, TouchPhase::Began, right.x, right.y},
                    {0, TouchPhase::Moved, up.x, up.y},
                    {0, TouchPhase::Ended, up.x, up.y},
                    {1, TouchPhase::Ended, left.x, left.y}});
  EXPECT_TRUE(f.keys.empty());  // the pointer key is not a game key
}

TEST(DesktopInput, KeysReachTheEngineByTheirCodes) {
  struct Case {
    SDL_Keycode sym;
    std::optional<KeyCode> want;
  } cases[] = {
      {SDLK_a, KeyCode::A},         {SDLK_r, KeyCode::R},           {SDLK_z, KeyCode::Z},
      {SDLK_5, KeyCode::Alpha5},    {SDLK_SPACE, KeyCode::Space},   {SDLK_ESCAPE, KeyCode::Escape},
      {SDLK_RETURN, KeyCode::Return}, {SDLK_UP, KeyCode::UpArrow},  {SDLK_DOWN, KeyCode::DownArrow},
      {SDLK_LEFT, KeyCode::LeftArrow}, {SDLK_RIGHT, KeyCode::RightArrow}, {SDLK_LCTRL, KeyCode::LeftControl},
      {SDLK_F1, KeyCode::F1},       {SDLK_KP_7, KeyCode::Keypad7},  {SDLK_VOLUMEUP, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyFromSymbol(c.sym), c.want) << SDL_GetKeyName(c.sym);

  DesktopInput in;
  FrameEvents f;
  in.Translate(Key(true, SDLK_RIGHT), f);
  in.Translate(Key(true, SDLK_RIGHT, true), f);  // auto-repeat is not a second press
  in.Translate(Key(false, SDLK_RIGHT), f);
  in.Translate(Key(false, SDLK_c), f);           // released without a press here (pressed in another window)
  in.Translate(Key(true, SDLK_VOLUMEUP), f);
  ASSERT_EQ(f.keys.size(), 2u);
  EXPECT_EQ(f.keys[0].key, KeyCode::RightArrow);
  EXPECT_TRUE(f.keys[0].down);
  EXPECT_FALSE(f.keys[1].down);
}

TEST(DesktopInput, FocusIsTheApplicationsFocusAndPause) {
  DesktopInput in = PhoneInWindow();
  FrameEvents f;
  in.Translate(Key(true, SDLK_SPACE), f);
  in.Translate(Button(true, SDL_BUTTON_LEFT, 1000, 300), f);
  f = FrameEvents{};
  in.Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), f);
  in.Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), f);  // once only
  EXPECT_FALSE(in.focused());
  // Leaving the screen lifts the finger and the key: nothing stays held while the game is away.
  const Vector2 at = in.ToScreen(1000, 300);
  ExpectTouches(f, {{0, TouchPhase::Canceled, at.x, at.y}});
  ASSERT_EQ(f.keys.size(), 1u);
  EXPECT_EQ(f.keys[0].key, KeyCode::Space);
  EXPECT_FALSE(f.keys[0].down);
  ASSERT_EQ(f.app.size(), 2u);
  EXPECT_EQ(f.app[0].kind, FrameEvents::App::Focus);
  EXPECT_FALSE(f.app[0].value);
  EXPECT_EQ(f.app[1].kind, FrameEvents::App::Pause);
  EXPECT_TRUE(f.app[1].value);

  f = FrameEvents{};
  in.Translate(Button(false, SDL_BUTTON_LEFT, 1000, 300), f);  // its press was cancelled
  in.Translate(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), f);
  EXPECT_TRUE(f.touches.empty());
  ASSERT_EQ(f.app.size(), 2u);
  EXPECT_EQ(f.app[0].kind, FrameEvents::App::Pause);
  EXPECT_FALSE(f.app[0].value);
  EXPECT_EQ(f.app[1].kind, FrameEvents::App::Focus);
  EXPECT_TRUE(f.app[1].value);
  EXPECT_TRUE(in.focused());
}

TEST(DesktopInput, ClosingTheWindowOrTheQuitKeyQuits) {
  SDL_Event ctrlQ = Key(true, SDLK_q);
  ctrlQ.key.keysym.mod = KMOD_LCTRL;
  for (SDL_Event e : {WindowEvent(SDL_WINDOWEVENT_CLOSE), ctrlQ, [] {
         SDL_Event q{};
         q.type = SDL_QUIT;
         return q;
       }()}) {
    DesktopInput in;
    FrameEvents f;
    in.Translate(e, f);
    EXPECT_TRUE(f.quit);
    EXPECT_TRUE(in.closeRequested());
  }
  DesktopInput in;
  FrameEvents f;
  in.Translate(Key(true, SDLK_q), f);  // q alone is a key like any other
  EXPECT_FALSE(f.quit);
  EXPECT_EQ(f.keys.size(), 1u);
}

TEST(FrameClock, WaitsForTheNextFrame) {
  FrameClock clock(60);
  clock.Tick();
  double total = 0.0;
  for (int i = 0; i < 3; ++i) total += clock.Tick();
  // Only a lower bound: the machine may be slow, never fast. A late first frame is caught up on the
  // next one (no drift), so three ticks span at least two whole periods, not three.
  EXPECT_GE(total, 2.0 / 60.0);
}

}  // namespace
}  // namespace engine::window
