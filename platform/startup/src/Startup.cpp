/*
 * Brings an engine up from a fixed module list followed by the caller's own modules. StartEngine
 * checks the data folder, constructs the engine, then walks the combined list twice, first to
 * register types and then to install. The services module also routes cloud changes arriving
 * through the input system into CloudPrefs.
 */
#include "engine/Startup.h"

#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/CloudPrefs.h"
#include "engine/Errors.h"
#include "engine/Fx.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/Services.h"
#include "engine/text/Font.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "engine/vcam/Cinemachine.h"

namespace engine {

namespace {

// A scripted change of the cloud store by another device reaches the cloud stand-in.
void InstallServices(Engine& engine) {
  services::Install(engine);
  // The whole batch is passed on in one call; if a key occurs twice, the later value wins.
  Input::SetCloudChangeHandler([](const std::vector<FrameEvents::CloudValue>& values) {
    std::map<std::string, std::variant<int, float>> change;
    for (const FrameEvents::CloudValue& v : values) change[v.key] = v.value;
    services::CloudPrefs::SimulateExternalChange(change);
  });
}

}  // namespace

std::vector<Module> EngineModules(const std::string& renderBackend) {
  // A null entry means the module has nothing to do in that pass. The render lambda holds its own
  // copy of the backend name, so it does not depend on the argument's lifetime.
  return {
      {"services", nullptr, &InstallServices},
      {"input", nullptr, &input::Install},
      {"physics", &physics::RegisterTypes, &physics::Install},
      {"text", &text::RegisterTypes, nullptr},
      {"ui", &ui::RegisterTypes, &ui::Install},
      {"render", &render::RegisterTypes, [renderBackend](Engine& e) { render::Install(e, renderBackend); }},
      {"vcam", &vcam::RegisterTypes, nullptr},
      {"tween", &tween::RegisterTypes, &tween::Install},
      {"anim", &anim::RegisterTypes, &anim::Install},
      {"audio", &audio::RegisterTypes, &audio::Install},
      {"fx", &fx::RegisterTypes, &fx::Install},
  };
}

std::unique_ptr<Engine> StartEngine(Engine::Options options, std::span<const Module> extra,
                                    const std::string& renderBackend) {
  if (!options.settings) {
    std::error_code ec;
    // The error_code overload makes a failed file query end in the EngineError below rather than a
    // filesystem exception.
    if (!std::filesystem::is_regular_file(options.dataDir / "project.json", ec))
      throw EngineError(options.dataDir.string() + " is not a data folder: it has no project.json");
  }
  auto engine = std::make_unique<Engine>(std::move(options));
  const std::vector<Module> modules = EngineModules(renderBackend);
  const auto each = [&](auto&& step) {
    for (const Module& m : modules) step(m);
    for (const Module& m : extra) step(m);
  };
  // This pass finishes before the first install, so an install step can rely on the types of later
  // modules, including those in extra.
  each([&](const Module& m) {
    if (m.registerTypes) m.registerTypes(engine->types());
  });
  each([&](const Module& m) {
    if (m.install) m.install(*engine);
  });
  return engine;
}

}  // namespace engine
