#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/PlayRun.h"
#include "display/VirtualDisplay.h"
#include "engine/Application.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "TempFolderTest.h"

namespace {

using testing_display::Image;
using testing_display::Pixel;
using testing_display::VirtualDisplay;

bool HasEventStartingWith(const PlayResult& r, const std::string& prefix) {
  return std::any_of(r.events.begin(), r.events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
}

// The runner in a window on a virtual display of the test's own; the mouse and keys come through the display.
class WindowRunTest : public TempFolderTest {
protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::string reason;
    display = VirtualDisplay::Start(reason);
    ASSERT_NE(display, nullptr) << reason;
    setenv("DISPLAY", display->name().c_str(), 1);
    // The machine's sound device, if any, is not the test's to use.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    options.dataDir = STUNTBIKE_DATA_DIR;
    options.userDir = dir / "user";
    options.level = "1-1";
    options.window = true;
    options.frames = 900;  // a bound in case the window never closes
  }
  void TearDown() override {
    if (helper.joinable()) helper.join();
    unsetenv("SDL_AUDIODRIVER");
    display.reset();
    TempFolderTest::TearDown();
  }

  // Where the window shows a point of the 2436 x 1125 screen (the window has the screen's aspect).
  void MoveTo(float sx, float sy) {
    int x = 0, y = 0, w = 0, h = 0;
    display->Geometry(xid, x, y, w, h);
    display->MoveMouse(xid, static_cast<int>(sx / 2436.0f * static_cast<float>(w)),
                       static_cast<int>((1.0f - sy / 1125.0f) * static_cast<float>(h)));
  }

  std::unique_ptr<VirtualDisplay> display;
  unsigned long xid = 0;
  PlayOptions options;
  std::thread helper;
};

// Whether the window shows the engine's picture: a grid of window points against the picture's pixels under
// them (within a pixel, as the window scales), and enough colours that something is drawn.
struct Comparison {
  int samples = 0, matching = 0, colours = 0;
};

Comparison CompareWithPicture(const Image& shot, const std::vector<engine::Color32>& picture, int width, int height) {
  Comparison c;
  std::vector<Pixel> seen;
  for (int gy = 0; gy < 24; ++gy)
    for (int gx = 0; gx < 48; ++gx) {
      const int x = (gx * 2 + 1) * shot.width / 96, y = (gy * 2 + 1) * shot.height / 48;
      const Pixel w = shot.at(x, y);
      const int px = x * width / shot.width, py = height - 1 - y * height / shot.height;
      bool match = false;
      for (int dy = -1; dy <= 1 && !match; ++dy)
        for (int dx = -1; dx <= 1 && !match; ++dx) {
          const int qx = std::clamp(px + dx, 0, width - 1), qy = std::clamp(py + dy, 0, height - 1);
          const engine::Color32 p = picture[static_cast<std::size_t>(qy) * static_cast<std::size_t>(width) + static_cast<std::size_t>(qx)];
          match = std::abs(p.r - w.r) <= 3 && std::abs(p.g - w.g) <= 3 && std::abs(p.b - w.b) <= 3;
        }
      ++c.samples;
      c.matching += match ? 1 : 0;
      if (std::find(seen.begin(), seen.end(), w) == seen.end()) seen.push_back(w);
    }
  c.colours = static_cast<int>(seen.size());
  return c;
}

TEST_F(WindowRunTest, TouchesAndKeysThroughTheDisplayRideAndTheWindowShowsTheLevel) {
  options.render = "gl";
  Image shot;
  std::vector<engine::Color32> picture;
  int pictureWidth = 0, pictureHeight = 0;
  options.afterFrame = [&](long frame) {
    if (frame == 3) {
      xid = display->FindWindow("stuntbike");
      ASSERT_NE(xid, 0u);
    }
    if (xid == 0) return;
    // A tap on the right stick starts the run, as the shipped ride script does on a phone.
    if (frame == 10) {
      MoveTo(1800, 500);
      display->MouseButton(1, true);
    }
    if (frame == 14) display->MouseButton(1, false);
    // The restart key of the project's buttons.
    if (frame == 90) display->Key("r", true);
    if (frame == 93) display->Key("r", false);
    if (frame == 120) {
      // The main camera draws to the screen: what the window shows this frame.
      const engine::RenderTexture& screen = engine::RenderTexture::screenBuffer();
      picture = screen.rawBytes();
      pictureWidth = screen.width();
      pictureHeight = screen.height();
      shot = display->Grab(xid);
      display->Close(xid);
    }
  };
  const PlayResult r = PlayLevel(options, out);
  ASSERT_EQ(r.exitCode, 0) << out.str();
  EXPECT_TRUE(HasEventStartingWith(r, "run started")) << out.str();
  EXPECT_TRUE(HasEventStartingWith(r, "restart at")) << out.str();
  // Closing the window ends the ride at once, cleanly.
  EXPECT_LT(r.frames, 130) << out.str();
  EXPECT_NE(out.str().find("window: 1280x591 for a 2436x1125 screen"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("sound: SDL audio (dummy"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("render backend: OpenGL"), std::string::npos) << out.str();

  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 591);
  ASSERT_EQ(pictureWidth, 2436);
  ASSERT_EQ(pictureHeight, 1125);
  const Comparison c = CompareWithPicture(shot, picture, pictureWidth, pictureHeight);
  EXPECT_GE(c.matching * 100, c.samples * 95) << c.matching << " of " << c.samples << " window points show the picture";
  EXPECT_GE(c.colours, 16) << "the level is not drawn: the window shows " << c.colours << " colours";
}

TEST_F(WindowRunTest, LosingTheFocusPausesTheRunUntilItComesBack) {
  struct Seen {
    long frame;
    float time;
    bool focused;
    std::chrono::steady_clock::time_point wall;
  };
  std::vector<Seen> seen;
  options.afterFrame = [&](long frame) {
    seen.push_back({frame, engine::Time::time(), engine::Application::isFocused(), std::chrono::steady_clock::now()});
    if (frame == 3) {
      xid = display->FindWindow("stuntbike");
      ASSERT_NE(xid, 0u);
      display->FocusWindow(xid);
    }
    if (xid == 0) return;
    if (frame == 10) {
      MoveTo(1800, 500);
      display->MouseButton(1, true);
    }
    if (frame == 14) display->MouseButton(1, false);
    if (frame == 60) {
      display->FocusAway();
      // The game runs no frames meanwhile, so the focus comes back from another hand a second later.
      helper = std::thread([this] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        display->FocusWindow(xid);
      });
    }
    if (frame == 100) {
      if (helper.joinable()) helper.join();
      display->Close(xid);
    }
  };
  const PlayResult r = PlayLevel(options, out);
  ASSERT_EQ(r.exitCode, 0) << out.str();
  EXPECT_TRUE(HasEventStartingWith(r, "run started")) << out.str();
  EXPECT_NE(out.str().find("window lost the focus: the game is paused"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("window has the focus again: the game goes on"), std::string::npos) << out.str();
  // The frame that delivered the focus message is followed by a second of wall time in which the game's
  // clock did not move; then the focus returns to the game.
  const auto away = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return !s.focused; });
  ASSERT_NE(away, seen.end()) << "the game never heard that it lost the focus\n" << out.str();
  ASSERT_NE(away + 1, seen.end());
  EXPECT_GT(std::chrono::duration<double>((away + 1)->wall - away->wall).count(), 0.8) << away->frame;
  EXPECT_LT((away + 1)->time - away->time, 0.05f) << away->frame;
  EXPECT_TRUE(std::any_of(away, seen.end(), [](const Seen& s) { return s.focused; })) << out.str();
}

// The executable itself: a window that the player closes ends the process with exit code 0, progress stored.
TEST_F(WindowRunTest, ClosingTheWindowEndsTheRunnerCleanly) {
  const std::string userDir = (dir / "user").string();
  const std::string log = (dir / "out.txt").string();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    dup2(fd, 2);
    execl(STUNTBIKE_RUNNER, STUNTBIKE_RUNNER, "run", "--window", "--data", STUNTBIKE_DATA_DIR, "--user-dir", userDir.c_str(),
          "--screen", "2048x1536", "--render", "null", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  xid = display->FindWindow("stuntbike");
  int status = -1;
  if (xid != 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    display->Close(xid);
    for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  std::stringstream text;
  text << std::ifstream(log).rdbuf();
  ASSERT_NE(xid, 0u) << text.str();
  ASSERT_TRUE(WIFEXITED(status)) << text.str();
  EXPECT_EQ(WEXITSTATUS(status), 0) << text.str();
  EXPECT_NE(text.str().find("window: 960x720 for a 2048x1536 screen"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("frames: "), std::string::npos) << text.str();
  EXPECT_TRUE(std::filesystem::exists(dir / "user" / "prefs.sqlite")) << text.str();
}

}  // namespace

namespace {

// The runner's exit code and output for a command line, with or without a display.
std::pair<int, std::string> RunRunner(const std::vector<std::string>& args, bool withDisplay, const std::filesystem::path& log) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!withDisplay) {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
    }
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> argv{const_cast<char*>(STUNTBIKE_RUNNER)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(STUNTBIKE_RUNNER, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::stringstream text;
  text << std::ifstream(log).rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

TEST_F(TempFolderTest, WindowSwitchesAreCheckedAndNoDisplayIsAClearError) {
  const std::string data = STUNTBIKE_DATA_DIR;
  const std::string script = data + "/scripts/ride_1-1.jsonl";
  struct Case {
    std::vector<std::string> args;
    bool display;
    std::string says;
  } cases[] = {
      {{"play", "1-1", "--data", data}, false, "play needs --script FILE (or --window"},
      {{"play", "1-1", "--window", "--script", script, "--data", data}, false, "not both"},
      {{"play", "1-1", "--window", "--data", data, "--in-memory-stores"}, false, "no window: no display"},
      {{"run", "--window", "--data", data, "--in-memory-stores"}, false, "no window: no display"},
  };
  for (const Case& c : cases) {
    const auto [code, text] = RunRunner(c.args, c.display, dir / "out.txt");
    EXPECT_EQ(code, 2) << text;
    EXPECT_NE(text.find(c.says), std::string::npos) << text;
  }
}

}  // namespace
