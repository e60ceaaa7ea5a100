/*
 * Holds the state the services share: two key-value stores, an optional clock, an optional idiom
 * and the engine they are hooked into. Stores open either explicitly through OpenStores or on
 * first access. Install hooks BeginFrame into the engine's frame and registers ResetAll as a
 * static reset; CloseStores runs the same reset by hand.
 */
#include "engine/Services.h"

#include <chrono>
#include <memory>

#include "ServicesState.h"
#include "engine/Application.h"
#include "engine/CloudPrefs.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/ProjectSettings.h"

namespace engine::services {
namespace {

struct State {
  std::unique_ptr<prefs::KeyValueStore> services, cloud;
  std::function<double()> clock;
  std::optional<Idiom> idiom;
  Engine* engine = nullptr;
  Engine::HookId hook = 0;
};

State& S() {
  static State state;
  return state;
}

void ResetAll() {
  State& s = S();
  // The hook id belongs to this engine, so it is removed before the pointer is cleared.
  if (s.engine) s.engine->RemovePhaseHook(s.hook);
  s.engine = nullptr;
  s.services.reset();
  s.cloud.reset();
  s.clock = nullptr;
  s.idiom.reset();
  detail::ResetGameCenter();
  detail::ResetCloud();
  detail::ResetEtcetera();
  detail::ResetHaptics();
  detail::ResetShareSheet();
}

std::unique_ptr<prefs::KeyValueStore> OpenForCurrentEngine(const char* fileName) {
  if (Engine* e = Engine::CurrentOrNull()) {
    return prefs::OpenStoreIn(Application::persistentDataPath(), fileName, e->options().inMemoryStores);
  }
  // With no current engine there are no options or data path to consult, so the store lives in
  // memory.
  return prefs::KeyValueStore::InMemory();
}

}  // namespace

double Clock::Now() {
  if (S().clock) return S().clock();
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
void Clock::Set(std::function<double()> source) { S().clock = std::move(source); }

Idiom CurrentIdiom() {
  if (S().idiom) return *S().idiom;
  // Any setting other than "pad" counts as a phone.
  return ProjectSettings::Current().player.interfaceIdiom == "pad" ? Idiom::Pad : Idiom::Phone;
}
void SetIdiom(std::optional<Idiom> idiom) { S().idiom = idiom; }

void OpenStores(const std::filesystem::path& dir, bool inMemory) {
  State& s = S();
  // Both old stores are destroyed before new ones open, since these may use the same files.
  s.services.reset();
  s.cloud.reset();
  s.services = prefs::OpenStoreIn(dir, kServicesStoreFile, inMemory);
  s.cloud = prefs::OpenStoreIn(dir, kCloudStoreFile, inMemory);
  detail::CountLaunch(*s.services);
}

void CloseStores() { ResetAll(); }

prefs::KeyValueStore& ServicesStore() {
  State& s = S();
  if (!s.services) {
    s.services = OpenForCurrentEngine(kServicesStoreFile);
    // Runs once per opening, not per access; the store is already assigned, so a nested
    // ServicesStore() call finds it.
    detail::CountLaunch(*s.services);
  }
  return *s.services;
}

prefs::KeyValueStore& CloudStore() {
  State& s = S();
  if (!s.cloud) s.cloud = OpenForCurrentEngine(kCloudStoreFile);
  return *s.cloud;
}

void BeginFrame() {
  detail::TickAuthentication();
  CloudPrefs::PollExternalChanges();
}

void Install(Engine& engine) {
  State& s = S();
  if (s.engine == &engine) return;
  s.engine = &engine;
  s.hook = engine.AddPhaseHook(Phase::BeginFrame, &BeginFrame);
  engine.AddStaticReset(&ResetAll);
}

namespace detail {
// Looks at the pointer itself, because CloudStore() would open the store.
bool CloudStoreOpen() { return S().cloud != nullptr; }
}  // namespace detail

}  // namespace engine::services
