/*
 * Runs real windows on a virtual display and checks both directions of traffic: pixels presented
 * to a window are grabbed back from the display, and input injected into the display is read back
 * as engine events. The suite shares one display, while each test opens its own window and
 * remembers its id, through which the display grabs, resizes, focuses and closes it. Nothing moves
 * unless the window is polled, so every injected action is followed by a pump before its effect is
 * checked.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "display/VirtualDisplay.h"
#include "engine/window/Window.h"

namespace engine::window {
namespace {

using testing_display::Image;
using testing_display::Pixel;
using testing_display::VirtualDisplay;

class WindowTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    std::string reason;
    // The suite owns the display through a raw static pointer, released here and deleted in
    // TearDownTestSuite.
    display_ = VirtualDisplay::Start(reason).release();
    ASSERT_NE(display_, nullptr) << reason;
    // Must be set before a test opens a window, since X11 clients pick their server from DISPLAY.
    setenv("DISPLAY", display_->name().c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }

  std::unique_ptr<Window> Open(const std::string& title, int screenWidth, int screenHeight) {
    WindowOptions o;
    o.title = title;
    o.screenWidth = screenWidth;
    o.screenHeight = screenHeight;
    std::string reason;
    auto w = Window::Open(o, reason);
    EXPECT_NE(w, nullptr) << reason;
    // The display knows the window only by its title, so titles differ between tests. An id of 0
    // means it was not found.
    if (w) xid_ = display_->FindWindow(title);
    EXPECT_NE(xid_, 0u);
    return w;
  }

  // Pumps the window until pred holds for the events gathered so far (or two seconds pass).
  template <class Pred>
  FrameEvents PumpUntil(Window& w, Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(2)) {
    // Each call starts with empty events, so whatever an earlier pump gathered is gone. On timeout
    // the partial result is returned without a failure, which is why callers assert the counts
    // themselves. A predicate that is always false makes this a plain wait that still polls the
    // window.
    FrameEvents all;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      w.Poll(all);
      if (pred(all)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return all;
  }

  static VirtualDisplay* display_;
  unsigned long xid_ = 0;
};

VirtualDisplay* WindowTest::display_ = nullptr;

TEST_F(WindowTest, ShowsThePictureUprightAtTheDevicesAspect) {
  // A pad's 4:3 screen in a window opened for it, then made wider: bars left and right.
  auto w = Open("window-picture", 1024, 768);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->width() * 3, w->height() * 4);
  // Engine rows start at the bottom: the lower half blue, the upper half red.
  std::vector<Color32> pixels(64 * 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) pixels[static_cast<std::size_t>(y * 64 + x)] = y < 24 ? Color32(0, 0, 255, 255) : Color32(255, 0, 0, 255);
  w->Present(pixels, 64, 48);
  PumpUntil(*w, [](const FrameEvents&) { return false; }, std::chrono::milliseconds(300));
  Image shot = display_->Grab(xid_);
  ASSERT_EQ(shot.width, w->width());
  // Grabbed rows start at the top, so a quarter of the way down lies in the red half, the engine's
  // upper rows.
  EXPECT_EQ(shot.at(shot.width / 2, shot.height / 4), (Pixel{255, 0, 0}));
  EXPECT_EQ(shot.at(shot.width / 2, shot.height * 3 / 4), (Pixel{0, 0, 255}));

  display_->Resize(xid_, 1200, 600);
  PumpUntil(*w, [](const FrameEvents&) { return false; }, std::chrono::milliseconds(300));
  // A 4:3 picture 600 high is 800 wide, which leaves (1200 - 800) / 2 = 200 on each side. The
  // samples at x 100 and 1100 fall on the bars, those at 210 and 990 ten pixels inside the
  // picture's edges.
  EXPECT_EQ(w->picture(), (Letterbox{200, 0, 800, 600}));
  shot = display_->Grab(xid_);
  ASSERT_EQ(shot.width, 1200);
  EXPECT_EQ(shot.at(100, 300), (Pixel{0, 0, 0}));
  EXPECT_EQ(shot.at(1100, 300), (Pixel{0, 0, 0}));
  EXPECT_EQ(shot.at(210, 100), (Pixel{255, 0, 0}));
  EXPECT_EQ(shot.at(990, 500), (Pixel{0, 0, 255}));
}

TEST_F(WindowTest, DesktopInputArrivesAsTouchesKeysFocusAndQuit) {
  auto w = Open("window-input", 2436, 1125);
  ASSERT_TRUE(w);
  const Letterbox pic = w->picture();
  EXPECT_EQ(pic.width, w->width());
  // Lets the start-up events drain, so that the pumps below count only injected input.
  PumpUntil(*w, [](const FrameEvents&) { return false; }, std::chrono::milliseconds(300));

  // A drag with the left button on the right part of the picture.
  display_->MoveMouse(xid_, pic.x + pic.width * 3 / 4, pic.y + pic.height / 2);
  display_->MouseButton(1, true);
  display_->MoveMouse(xid_, pic.x + pic.width * 3 / 4, pic.y + pic.height / 4);
  display_->MouseButton(1, false);
  FrameEvents f = PumpUntil(*w, [](const FrameEvents& e) { return e.touches.size() >= 3; });
  // The press, the move and the release give one touch each.
  ASSERT_EQ(f.touches.size(), 3u);
  EXPECT_EQ(f.touches[0].phase, TouchPhase::Began);
  EXPECT_NEAR(f.touches[0].position.x, 2436 * 0.75, 4.0);
  EXPECT_NEAR(f.touches[0].position.y, 1125 * 0.5, 4.0);
  EXPECT_EQ(f.touches[1].phase, TouchPhase::Moved);
  EXPECT_NEAR(f.touches[1].position.y, 1125 * 0.75, 4.0);  // up the window is up the screen
  EXPECT_EQ(f.touches[2].phase, TouchPhase::Ended);

  display_->Key("Right", true);
  display_->Key("Right", false);
  f = PumpUntil(*w, [](const FrameEvents& e) { return e.keys.size() >= 2; });
  ASSERT_EQ(f.keys.size(), 2u);
  EXPECT_EQ(f.keys[0].key, KeyCode::RightArrow);
  EXPECT_TRUE(f.keys[0].down);

  display_->FocusWindow(xid_);
  // Drops the events of gaining focus, so the next pump sees only the loss.
  PumpUntil(*w, [](const FrameEvents&) { return false; }, std::chrono::milliseconds(300));
  display_->FocusAway();
  f = PumpUntil(*w, [](const FrameEvents& e) { return !e.app.empty(); });
  // One focus loss gives two entries, focus off and then pause on.
  ASSERT_EQ(f.app.size(), 2u);
  EXPECT_EQ(f.app[0].kind, FrameEvents::App::Focus);
  EXPECT_FALSE(f.app[0].value);
  EXPECT_FALSE(w->focused());
  display_->FocusWindow(xid_);
  f = PumpUntil(*w, [](const FrameEvents& e) { return !e.app.empty(); });
  EXPECT_TRUE(w->focused());

  display_->Close(xid_);
  f = PumpUntil(*w, [](const FrameEvents& e) { return e.quit; });
  EXPECT_TRUE(f.quit);
  EXPECT_TRUE(w->closeRequested());
}

}  // namespace
}  // namespace engine::window
