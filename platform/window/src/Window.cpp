#include "engine/window/Window.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include <SDL.h>

namespace engine::window {

namespace {

// SDL's video part lives as long as a window does (SDL counts the uses), so that a later window connects to
// the display named then.
bool InitVideo(std::string& reason) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The window's pixels go through the display's own image calls, never through an OpenGL context of
  // SDL's: the game's drawing backend keeps the process's only context current.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    reason = std::string("no display: ") + SDL_GetError();
    return false;
  }
  // SDL falls back to drivers that show nothing to anyone.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
    reason = "no display: SDL found only its '" + driver + "' video driver (is DISPLAY or WAYLAND_DISPLAY set?)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& reason) {
  if (!InitVideo(reason)) return nullptr;
  std::unique_ptr<Window> w(new Window());
  w->videoHeld_ = true;
  w->screenWidth_ = std::max(1, options.screenWidth);
  w->screenHeight_ = std::max(1, options.screenHeight);
  const Letterbox size = FitAspect(std::min(options.maxWidth, w->screenWidth_), std::min(options.maxHeight, w->screenHeight_),
                                   w->screenWidth_, w->screenHeight_);
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->window_) {
    reason = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  // SDL's software renderer, for the same reason: the picture comes to the window as pixels. No waiting
  // for the display's refresh either: the game paces itself on its own clock.
  w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer_) {
    reason = std::string("cannot draw into the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  w->UpdateView();
  SDL_SetRenderDrawColor(w->renderer_, 0, 0, 0, 255);
  SDL_RenderClear(w->renderer_);
  SDL_RenderPresent(w->renderer_);
  return w;
}

Window::~Window() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  // Events of a closed window must not reach the next one.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  if (videoHeld_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::uint32_t Window::windowId() const { return SDL_GetWindowID(window_); }

int Window::width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return h;
}

Letterbox Window::picture() const { return FitAspect(width(), height(), screenWidth_, screenHeight_); }

std::string Window::rendererName() const {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0) return "unknown";
  return std::string(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?") + ", " + info.name;
}

void Window::UpdateView() { input_.SetView(picture(), screenWidth_, screenHeight_); }

void Window::SetScreenSize(int width, int height) {
  if (width == screenWidth_ && height == screenHeight_) return;
  screenWidth_ = std::max(1, width);
  screenHeight_ = std::max(1, height);
  UpdateView();
}

void Window::Poll(FrameEvents& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_WINDOWEVENT && e.window.windowID != windowId()) continue;
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
      UpdateView();
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) Repaint();
    input_.Translate(e, out);
  }
}

void Window::Present(std::span<const Color32> pixels, int width, int height) {
  if (width < 1 || height < 1 || pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return;
  if (!texture_ || width != textureWidth_ || height != textureHeight_) {
    if (texture_) SDL_DestroyTexture(texture_);
    // Color32 is r, g, b, a in memory, which is what SDL calls RGBA32 on every byte order.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) return;
    textureWidth_ = width;
    textureHeight_ = height;
  }
  void* dest = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &dest, &pitch) != 0) return;
  // Row 0 of the picture is its bottom; the window's row 0 is its top.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * sizeof(Color32);
  for (int y = 0; y < height; ++y)
    std::memcpy(static_cast<std::uint8_t*>(dest) + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch),
                pixels.data() + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width), rowBytes);
  SDL_UnlockTexture(texture_);
  ++presented_;
  Repaint();
}

void Window::Repaint() {
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (texture_) {
    const Letterbox box = FitAspect(outW, outH, screenWidth_, screenHeight_);
    const SDL_Rect dest{box.x, box.y, box.width, box.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  }
  SDL_RenderPresent(renderer_);
}

void WindowInputSource::Poll(double, FrameEvents& out) { window_.Poll(out); }

FrameClock::FrameClock(int framesPerSecond) : period_(1.0 / std::max(1, framesPerSecond)) { Restart(); }

void FrameClock::set_framesPerSecond(int fps) { period_ = 1.0 / std::max(1, fps); }

void FrameClock::Restart() {
  last_ = Clock::now();
  next_ = last_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period_));
}

double FrameClock::Tick() {
  Clock::time_point now = Clock::now();
  if (now < next_) {
    std::this_thread::sleep_until(next_);
    now = Clock::now();
  }
  const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period_));
  // On time: the next frame is one period after this one's planned start, so that sleeps do not drift.
  next_ = now - next_ < step ? next_ + step : now + step;
  const double dt = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return dt;
}

}  // namespace engine::window
