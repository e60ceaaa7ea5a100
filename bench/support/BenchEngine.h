#pragma once
// An engine for a benchmark, started as the game starts one: default project settings, in-memory stores,
// temporary folders, frame 1 on an empty scene, and the log kept off the console.
#include <memory>
#include <span>

#include "engine/Startup.h"

engine::Engine::Options BenchEngineOptions();
std::unique_ptr<engine::Engine> StartBenchEngine(std::span<const engine::Module> extra = {});
