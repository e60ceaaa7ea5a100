#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/Core.h"

namespace engine::test {

// A fresh engine per test, started as the game starts it (every engine module's types and frame hooks), with
// in-memory stores, a temporary user folder, the manual clock at 1/60 s, a fixed seed, and a log capture
// that fails the test on error lines it did not declare.
class EngineFixture : public ::testing::Test {
protected:
  EngineFixture();
  ~EngineFixture() override;
  void SetUp() override;
  void TearDown() override;

  // Test doubles and game types register here; called after the engine modules' registrations, before frame 1.
  virtual void RegisterTypes(TypeRegistry&) {}
  // Runs before frame 1 (execution-order entries, objects that must exist in frame 1).
  virtual void BeforeStart() {}

  Engine& engine() { return *engine_; }
  LogCapture& log() { return *log_; }

  void Step(int frames = 1);
  void StepSeconds(double seconds);  // whole frames of frameDt covering the given time
  void StepFrame(double dt);
  void SetTimeScale(float scale) { Time::set_timeScale(scale); }

  Ref<GameObject> Spawn(std::string name, Ref<Transform> parent = {});
  template <class T>
  Ref<T> Spawn(std::string name, Ref<Transform> parent = {}) {
    return Spawn(std::move(name), parent)->AddComponent<T>();
  }
  // Path from a root of the active or persistent scene; inactive objects included.
  Ref<GameObject> FindObject(std::string_view path) const;
  template <class T>
  Ref<T> Find(std::string_view path) const {
    Ref<GameObject> go = FindObject(path);
    if constexpr (std::is_same_v<T, GameObject>) {
      return go;
    } else {
      return GetComponentOf<T>(go);
    }
  }

  // Declares error lines this test produces: exactly n in total, or any number.
  void ExpectErrors(int n) { expectedErrors_ = n; }
  void AllowErrors() { allowErrors_ = true; }

  double frameDt = 1.0 / 60.0;
  int seed = 12345;
  std::string renderBackend = "null";  // the render module's drawing backend: auto, gl or null
  std::filesystem::path tempDir;

private:
  std::unique_ptr<LogCapture> log_;
  std::unique_ptr<Engine> engine_;
  int expectedErrors_ = 0;
  bool allowErrors_ = false;
};

}  // namespace engine::test
