#pragma once
// The one way an engine comes up: the data folder, the options, then every module's types and frame hooks.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"

namespace engine {

// One module of the engine or of the game: its component types and its frame hooks (either may be empty).
struct Module {
  std::string_view name;
  std::function<void(TypeRegistry&)> registerTypes;
  std::function<void(Engine&)> install;
};

// The engine's modules in the order they register and install: a module's base types before the modules
// deriving from them, and the canvas update before the cameras in the rendering phase. renderBackend: the
// drawing backend the render module installs (auto, gl or null).
std::vector<Module> EngineModules(const std::string& renderBackend = "null");

// Creates the engine, registers the types of the engine's modules and then of `extra` (the game's subsystems,
// a test's doubles), then installs them in the same order. Throws EngineError when the data folder has no
// project.json (unless the options carry the settings) or when the settings or a registration are invalid.
std::unique_ptr<Engine> StartEngine(Engine::Options options, std::span<const Module> extra = {},
                                    const std::string& renderBackend = "null");

}  // namespace engine
