/*
 * Builds a complete engine for each test and takes it down again, checking the logged errors on
 * the way. SetUp makes a private folder, starts the log capture and only then the engine, and
 * TearDown undoes this in reverse. Between them the step methods advance the engine by explicit
 * frame times, so a test's time depends on no real clock.
 */
#include "support/EngineFixture.h"

#include <atomic>
#include <cmath>
#include <unistd.h>

#include "engine/Startup.h"
#include "engine/detail/SceneBuild.h"

namespace engine::test {

EngineFixture::EngineFixture() = default;
EngineFixture::~EngineFixture() = default;

void EngineFixture::SetUp() {
  static std::atomic<int> counter{0};
  // The process id separates test programs running at once, the counter the tests within one.
  // Leftovers of an earlier process with the same id are removed next.
  tempDir = std::filesystem::temp_directory_path() /
            ("stuntbike-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(tempDir);
  std::filesystem::create_directories(tempDir);
  log_ = std::make_unique<LogCapture>();
  Engine::Options options;
  options.dataDir = STUNTBIKE_DATA_DIR;
  options.userDir = tempDir / "user";
  options.cacheDir = tempDir / "cache";
  options.inMemoryStores = true;
  options.randomSeed = seed;
  options.loadFirstScene = false;
  const Module doubles{"test", [this](TypeRegistry& registry) { RegisterTypes(registry); }, nullptr};
  // The seed and the backend are read here, so a derived fixture must set them before this SetUp
  // runs.
  engine_ = StartEngine(std::move(options), std::span<const Module>(&doubles, 1), renderBackend);
  BeforeStart();
  engine_->Start();
}

void EngineFixture::TearDown() {
  // Counted before the engine goes, so lines logged during its destruction do not enter the check.
  const int errors = log_->Count(LogLevel::Error);
  if (!allowErrors_ && errors != expectedErrors_)
    ADD_FAILURE() << "expected " << expectedErrors_ << " error line(s), got " << errors << ":\n" << log_->Dump();
  // The log capture outlives the engine, which may still log while shutting down.
  engine_.reset();
  log_.reset();
  // With an error code a failed removal does not throw out of the teardown.
  std::error_code ec;
  std::filesystem::remove_all(tempDir, ec);
}

void EngineFixture::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine_->RunFrame(frameDt);
}

void EngineFixture::StepSeconds(double seconds) {
  // The small subtraction keeps rounding from adding a frame: a quotient a hair above 6 stays 6,
  // while 0.11 s at 1/60 gives 6.6 and so 7 frames.
  const int frames = static_cast<int>(std::ceil(seconds / frameDt - 1e-9));
  Step(frames);
}

void EngineFixture::StepFrame(double dt) { engine_->RunFrame(dt); }

Ref<GameObject> EngineFixture::Spawn(std::string name, Ref<Transform> parent) {
  Ref<GameObject> go = GameObject::Create(std::move(name));
  if (parent) go->transform().SetParent(parent, false);
  return go;
}

Ref<GameObject> EngineFixture::FindObject(std::string_view path) const {
  // For "A/B/C" the root is "A" and the rest "B/C"; without a slash the whole path is the root's
  // name. A root that matches but lacks the child does not end the search: later roots of that
  // name, then the persistent scene, are still tried.
  const auto slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  for (int scene : {detail::ActiveSceneIndex(), detail::kPersistentScene}) {
    for (const Ref<GameObject>& root : detail::SceneRoots(scene)) {
      if (root->name() != rootName) continue;
      if (slash == std::string_view::npos) return root;
      if (Ref<Transform> t = root->transform().Find(path.substr(slash + 1))) return t->gameObject();
    }
  }
  return {};
}

}  // namespace engine::test
