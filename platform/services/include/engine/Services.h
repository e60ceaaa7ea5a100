#pragma once
// Shared pieces of the device-kit stand-ins: availability, the wall clock, the interface idiom and the
// two stores (services.sqlite, cloud.sqlite) beside the device preferences.
#include <filesystem>
#include <functional>
#include <optional>

#include "engine/KeyValueStore.h"

namespace engine {
class Engine;
}

namespace engine::services {

// The Linux build is a supported platform of the stand-ins, so the game's platform checks ask this.
inline bool IsAvailable() { return true; }

// Wall clock in seconds since the Unix epoch (UTC); replaceable in tests.
class Clock {
public:
  static double Now();
  static void Set(std::function<double()> source);  // null restores the system clock
};

enum class Idiom { Phone, Pad };
Idiom CurrentIdiom();                       // the override, else the project's player settings
void SetIdiom(std::optional<Idiom> idiom);  // runner and tests

inline constexpr const char* kServicesStoreFile = "services.sqlite";
inline constexpr const char* kCloudStoreFile = "cloud.sqlite";

// Opens both stores in dir (or in memory), replacing open ones; the engine calls it beside the device
// store. Used before that inside an engine, the stores open themselves from the engine's options.
// Opening the services store counts one launch of the game.
void OpenStores(const std::filesystem::path& dir, bool inMemory);
// Closes the stores and clears every kit's state, configuration and record (engine reset).
void CloseStores();
prefs::KeyValueStore& ServicesStore();
prefs::KeyValueStore& CloudStore();

// Once per frame at frame start: pending authentications and external cloud changes; exposed for a loop
// that wires it itself.
void BeginFrame();
// Adds BeginFrame as a P0 hook of the engine and the reset of every kit at the engine's end or reset.
void Install(Engine& engine);

}  // namespace engine::services
