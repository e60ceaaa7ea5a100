/*
 * Starts the engine with the game's modules and steps it one frame at a time for the runner. The
 * constructor goes from engine to device switches to the input, from a window or a script, and
 * then to the dump; a bad option throws EngineError on the way. Start must come before RunFrame,
 * as it brings up the first scene. Both end in AfterFrame, which lets the observers see the
 * finished frame.
 */
#include "app/Session.h"

#include <charconv>
#include <ostream>

#include "app/Desktop.h"
#include "app/StateDump.h"
#include "bike/BikeTypes.h"
#include "core/CoreTypes.h"
#include "engine/Application.h"
#include "engine/CloudPrefs.h"
#include "engine/Core.h"
#include "engine/GUI.h"
#include "engine/GameCenterKit.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Render.h"
#include "engine/Services.h"
#include "engine/ShareSheet.h"
#include "engine/Startup.h"
#include "engine/Strings.h"
#include "ui/UiTypes.h"
#include "world/WorldTypes.h"

std::span<const engine::Module> GameModules() {
  // Static because the returned span only points at the array.
  static const engine::Module kModules[] = {
      {"game state", &RegisterGameStateTypes, nullptr},
      {"bike", &RegisterBikeTypes, nullptr},
      {"ui", &RegisterUiTypes, nullptr},
      {"world", &RegisterWorldTypes, nullptr},
  };
  return kModules;
}

std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text) {
  const auto x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto number = [](const char* first, const char* last) -> std::optional<int> {
    int value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // The whole half must be a number in range. In 2048x1536x2 the second half is 1536x2, parsing
    // stops at its x before the end, and the size is refused. An empty half fails as well.
    if (ec != std::errc() || end != last || value < 1 || value > 16384) return std::nullopt;
    return value;
  };
  const auto w = number(text.data(), text.data() + x), h = number(text.data() + x + 1, text.data() + text.size());
  if (!w || !h) return std::nullopt;
  return std::pair{*w, *h};
}

namespace {

// Empty strings and an unset generation leave the current setting alone, while a word outside the
// accepted ones throws.
void ApplyDeviceSwitches(const SessionOptions& o) {
  namespace services = engine::services;
  engine::Application::set_isEditor(o.editor);
  if (o.deviceGeneration) engine::iOS::Device::set_generation(*o.deviceGeneration);
  if (o.idiom == "phone") services::SetIdiom(services::Idiom::Phone);
  else if (o.idiom == "pad") services::SetIdiom(services::Idiom::Pad);
  else if (!o.idiom.empty()) throw engine::EngineError("--idiom must be phone or pad, not '" + o.idiom + "'");
  if (!o.screen.empty()) {
    const auto size = ParseScreenSize(o.screen);
    if (!size)
      throw engine::EngineError("--screen expects WxH with sizes from 1 to 16384 (e.g. 2048x1536), got '" + o.screen + "'");
    engine::Screen::SetDeviceSize(size->first, size->second);
  }
  if (o.signedIn) services::GameCenterKit::Configure({.accountSignedIn = true});
  if (o.cloud == "off") services::CloudPrefs::SetAvailable(false);
  else if (!o.cloud.empty() && o.cloud != "on") throw engine::EngineError("--cloud must be on or off, not '" + o.cloud + "'");
  if (!o.shareDir.empty()) services::ShareSheet::SetShareDir(o.shareDir);
  engine::GUI::SetEnabled(o.gui);
}

}  // namespace

Session::Session(const SessionOptions& options, int seed, const std::filesystem::path& script, std::ostream& out)
    : options_(options), out_(out) {
  engine::Engine::Options engineOptions;
  engineOptions.dataDir = options.dataDir;
  engineOptions.userDir = options.userDir;
  engineOptions.cacheDir = options.cacheDir;
  // Without a user folder the stores stay in memory, even when that was not asked for.
  engineOptions.inMemoryStores = options.inMemoryStores || options.userDir.empty();
  engineOptions.randomSeed = seed;
  engine_ = engine::StartEngine(std::move(engineOptions), GameModules(), options.render);
  // Nothing in a headless run reads the per-camera draw records.
  engine::RenderLog::SetEnabled(false);
  ApplyDeviceSwitches(options);
  if (options.window) {
    if (!script.empty()) throw engine::EngineError("the input comes from --script or from the --window, not both");
    // After the device switches: the window takes the device's screen size.
    std::string reason;
    desktop_ = Desktop::Open(out, reason);
    if (!desktop_) throw engine::EngineError("no window: " + reason);
  }
  if (!script.empty()) {
    // A folder is refused here as well as a missing path.
    if (!std::filesystem::is_regular_file(script))
      throw engine::EngineError("input script " + script.string() + " does not exist");
    engine::Input::SetSource(engine::ScriptedInputSource::Load(script));
  }
  // Comes last, so a bad option above has already thrown before the dump file is created.
  if (!options.dumpFile.empty()) dump_ = std::make_unique<StateDump>(options.dumpFile, options.dumpEvery);
}

// Defined here because the header only forward-declares the types its unique_ptr members hold, and
// deleting them needs the full types. The members go in reverse order: dump, window, engine.
Session::~Session() = default;

void Session::Start(const std::string& firstScene) {
  engine_->Start(firstScene);
  if (desktop_) desktop_->Present();
  AfterFrame();
}

void Session::RunFrame() {
  // Without a window each step is exactly dt, however long the frame took to compute.
  engine_->RunFrame(desktop_ ? desktop_->NextFrame() : options_.dt);
  if (desktop_) desktop_->Present();
  AfterFrame();
}

// The frame number comes from the engine, so the printed GUI lines and the dump share one count.
void Session::AfterFrame() {
  const long frame = static_cast<long>(engine_->frameNumber());
  if (options_.gui) {
    for (const engine::GUI::Call& c : engine::GUI::calls()) {
      // A line reads, for example: frame 12: gui Button "Play" at (10, 20, 100, 40) from Menu,
      // clicked. A call with no owner shows a question mark instead.
      out_ << "frame " << frame << ": gui " << c.control << " \"" << c.text << "\" at (" << engine::ToStringFixed(c.position.x, 0)
           << ", " << engine::ToStringFixed(c.position.y, 0) << ", " << engine::ToStringFixed(c.position.width, 0) << ", "
           << engine::ToStringFixed(c.position.height, 0) << ") from " << (c.owner.empty() ? "?" : c.owner)
           << (c.clicked ? ", clicked" : "") << "\n";
    }
  }
  if (dump_) dump_->AfterFrame(frame);
}
