#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include <benchmark/benchmark.h>

#include "app/Desktop.h"
#include "app/Session.h"
#include "bike/BikeState.h"
#include "bike/CrashResetController.h"
#include "core/GameTexts.h"
#include "display/VirtualDisplay.h"
#include "engine/Core.h"
#include "engine/ProjectSettings.h"
#include "engine/Render.h"
#include "engine/SceneManager.h"

#ifndef STUNTBIKE_DATA_DIR
#error "STUNTBIKE_DATA_DIR must name the data folder"
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Level 1-1 riding in a 1280 x 720 window, timed in two parts: the drawing (the rendering phase and the
// window's present) and everything else, which is the game.
class WindowedLevel {
public:
  WindowedLevel() {
    options_.dataDir = STUNTBIKE_DATA_DIR;
    options_.inMemoryStores = true;
    options_.dt = kDt;
    // The software rasteriser (Mesa's llvmpipe) draws, as on a machine without a graphics card.
    options_.render = "gl";
    options_.screen = "1280x720";
    engine::Debug::SetStderrEnabled(false);
    session_ = std::make_unique<Session>(options_, 1, std::filesystem::path(), log_);
    // The window as the runner opens it, but on the manual clock: the benchmark must not wait for ticks.
    std::string reason;
    desktop_ = Desktop::Open(log_, reason);
    if (!desktop_) throw std::runtime_error(reason);
    // The rendering phase lies between the last effects hook and the audio step.
    session_->engine().AddPhaseHook(engine::Phase::Effects, [this] { drawStart_ = Clock::now(); });
    session_->engine().AddPhaseHook(engine::Phase::Audio, [this] { drawn_ += Clock::now() - drawStart_; });
    session_->Start(engine::ProjectSettings::Current().scenes.front());
    session_->RunFrame();
    engine::SceneManager::LoadScene("1-1");
    session_->RunFrame();
    auto root = engine::GameObject::Find(texts::objects::kBikeRoot);
    state_ = root->GetComponent<BikeState>();
    root->GetComponent<CrashResetController>()->StartRun();
    for (int i = 0; i < 30; ++i) Frame();
  }
  ~WindowedLevel() {
    desktop_.reset();
    session_.reset();
    engine::Debug::SetStderrEnabled(true);
  }

  void Frame() {
    session_->RunFrame();
    const auto t = Clock::now();
    desktop_->Present();
    drawn_ += Clock::now() - t;
  }
  bool riding() const { return state_ && state_->IsRunning && !state_->IsObstacleCrashed; }
  Clock::duration drawn() const { return drawn_; }
  void ResetDrawn() { drawn_ = {}; }

  static constexpr double kDt = 1.0 / 60.0;

private:
  std::ostringstream log_;
  SessionOptions options_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<Desktop> desktop_;
  engine::Ref<BikeState> state_;
  Clock::time_point drawStart_;
  Clock::duration drawn_{};
};

void BM_WindowedFrame_1_1(benchmark::State& state) {
  // A display of the benchmark's own where the machine has none.
  std::unique_ptr<testing_display::VirtualDisplay> display;
  if (!std::getenv("DISPLAY")) {
    std::string reason;
    display = testing_display::VirtualDisplay::Start(reason);
    if (!display) {
      state.SkipWithError(("no display: " + reason).c_str());
      return;
    }
    setenv("DISPLAY", display->name().c_str(), 1);
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto level = std::make_unique<WindowedLevel>();
  level->ResetDrawn();
  Clock::duration total{}, drawn{};
  long long frames = 0;
  for (auto _ : state) {
    const auto t = Clock::now();
    level->Frame();
    total += Clock::now() - t;
    ++frames;
    if (!level->riding()) {
      state.PauseTiming();
      drawn += level->drawn();
      level.reset();
      level = std::make_unique<WindowedLevel>();
      level->ResetDrawn();
      state.ResumeTiming();
    }
  }
  drawn += level->drawn();
  const std::string backend = engine::render::BackendName();
  level.reset();
  const double totalMs = std::chrono::duration<double, std::milli>(total).count() / static_cast<double>(frames);
  const double drawMs = std::chrono::duration<double, std::milli>(drawn).count() / static_cast<double>(frames);
  state.counters["frame_ms"] = totalMs;
  state.counters["game_ms"] = totalMs - drawMs;
  state.counters["drawing_ms"] = drawMs;
  state.counters["game_share"] = totalMs > 0.0 ? (totalMs - drawMs) / totalMs : 0.0;
  state.SetLabel(backend);
}
BENCHMARK(BM_WindowedFrame_1_1)->Name("WindowedFrame/1-1/1280x720")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
