#include "app/Desktop.h"

#include <algorithm>
#include <ostream>
#include <thread>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/window/SoundDevice.h"
#include "engine/window/Window.h"

namespace {

// The picture the device's screen would show: the main camera's target texture, else the screen buffer.
const engine::Texture& ShownPicture() {
  const engine::Ref<engine::Camera> main = engine::Camera::main();
  if (main && main->targetTexture()) return *main->targetTexture();
  return engine::RenderTexture::screenBuffer();
}

}  // namespace

std::unique_ptr<Desktop> Desktop::Open(std::ostream& out, std::string& reason) {
  std::unique_ptr<Desktop> d(new Desktop(out));
  engine::window::WindowOptions options;
  options.title = engine::Application::productName();
  options.screenWidth = engine::Screen::width();
  options.screenHeight = engine::Screen::height();
  d->window_ = engine::window::Window::Open(options, reason);
  if (!d->window_) return nullptr;
  d->clock_ = std::make_unique<engine::window::FrameClock>(60);
  engine::Input::SetSource(std::make_unique<engine::window::WindowInputSource>(*d->window_));
  out << "window: " << d->window_->width() << "x" << d->window_->height() << " for a " << options.screenWidth << "x"
      << options.screenHeight << " screen (" << d->window_->rendererName() << ")\n";
  std::string noSound;
  if (auto sound = engine::window::OpenSoundDevice(noSound)) engine::audio::SetOutput(std::move(sound));
  out << "sound: " << (engine::audio::CurrentOutput() ? engine::audio::OutputName() : "null recorder (" + noSound + ")") << "\n";
  return d;
}

Desktop::Desktop(std::ostream& out) : out_(out) {}

Desktop::~Desktop() {
  // The input source refers to the window.
  engine::Input::SetSource(nullptr);
  engine::audio::SetOutput(nullptr);
}

bool Desktop::closed() const { return window_->closeRequested(); }

double Desktop::NextFrame() {
  // Loading the first scene is not the first frame's time.
  if (!ticked_) {
    ticked_ = true;
    clock_->Restart();
  }
  // The game's frame rate setting paces the clock; without one, the device's 60 Hz.
  const int rate = engine::Application::targetFrameRate();
  clock_->set_framesPerSecond(rate > 0 ? std::min(rate, 1000) : 60);
  if (!window_->focused()) {
    // One frame delivers the focus and pause messages; then the game holds still.
    if (framesSinceFocusLost_++ >= 1) WaitForFocus();
  } else {
    framesSinceFocusLost_ = 0;
  }
  return clock_->Tick();
}

void Desktop::WaitForFocus() {
  out_ << "frame " << engine::Time::frameCount() << ": window lost the focus: the game is paused\n" << std::flush;
  engine::FrameEvents waiting;
  while (!window_->focused() && !window_->closeRequested()) {
    window_->Poll(waiting);
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  // What came meanwhile (the focus and resume messages, a close) reaches the next frame.
  engine::InputInjector::Events(waiting);
  framesSinceFocusLost_ = 0;
  clock_->Restart();
  if (window_->focused())
    out_ << "frame " << engine::Time::frameCount() << ": window has the focus again: the game goes on\n" << std::flush;
}

void Desktop::Present() {
  // The game may set another resolution: the window keeps its size, the picture and pointers follow.
  window_->SetScreenSize(engine::Screen::width(), engine::Screen::height());
  const engine::Texture& picture = ShownPicture();
  if (!picture.hasPixels()) {
    window_->Repaint();
    return;
  }
  if (!picture.isFloatStorage()) {
    window_->Present(picture.rawBytes(), picture.width(), picture.height());
    return;
  }
  std::vector<engine::Color32> bytes(static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height()));
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      bytes[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width()) + static_cast<std::size_t>(x)] =
          engine::Color32(picture.RawPixel(x, y));
  window_->Present(bytes, picture.width(), picture.height());
}
