/*
 * Covers bringing the engine up and the wiring between its modules: a refused start, the order of
 * modules, registered types, hooks that run once a frame, and scripted input that reaches the
 * cloud store. The first tests work without a running engine; those on StartedEngine get one from
 * the fixture. The last test feeds malformed script lines straight to the parser.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CloudPrefs.h"
#include "engine/Errors.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Startup.h"
#include "engine/DOTween.h"
#include "engine/tween/Tween.h"
#include "support/EngineFixture.h"

namespace engine::test {
namespace {

TEST(StartEngine, RefusesAFolderWithoutProjectSettings) {
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "stuntbike-startup-empty";
  // The folder exists but is empty, so the start fails on the missing project.json and not on a
  // missing folder.
  std::filesystem::create_directories(empty);
  Engine::Options options;
  options.dataDir = empty;
  options.inMemoryStores = true;
  try {
    StartEngine(options);
    FAIL() << "started without project.json";
  } catch (const EngineError& e) {
    EXPECT_NE(std::string(e.what()).find("is not a data folder: it has no project.json"), std::string::npos) << e.what();
  }
  // A failed start must not leave a half-built engine behind as the current one.
  EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
}

TEST(StartEngine, ModulesComeInTheOrderTheirHooksNeed) {
  std::vector<std::string_view> names;
  for (const Module& m : EngineModules()) names.push_back(m.name);
  // A name that is not found gives names.size(), so if ui or render were missing, one of the order
  // checks would fail.
  const auto at = [&](std::string_view n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  EXPECT_LT(at("ui"), at("render"));  // the canvas update before the cameras
  EXPECT_LT(at("render"), at("fx"));
  EXPECT_EQ(names.size(), 11u);
}

class StartedEngine : public EngineFixture {};

TEST_F(StartedEngine, EveryModuleRegisteredItsTypes) {
  for (const char* type : {"Rigidbody", "BoxCollider", "Camera", "MeshRenderer", "CinemachineBrain", "Canvas",
                           "Image", "TextMeshProUGUI", "Animator", "Animation", "AudioSource", "ParticleSystem",
                           "TrailRenderer"})
    EXPECT_NE(TypeRegistry::Current().Find(type), nullptr) << type;
}

TEST_F(StartedEngine, EveryModuleRunsItsHooksOnce) {
  Transform& t = Spawn("Mover")->transform();
  tween::DOMoveX(t, 1.0f, 1.0f).SetEase(tween::Ease::Linear);
  StepFrame(0.25);
  // A linear move of 1 unit in 1 second covers 0.25 in this frame. If the tween hook ran twice a
  // frame, x would be 0.5.
  EXPECT_FLOAT_EQ(t.position().x, 0.25f);
}

TEST_F(StartedEngine, AScriptedCloudChangeReachesTheCloudStoreAndItsEvent) {
  std::vector<std::string> changed;
  services::CloudPrefs::keyValueStoreDidChangeExternally().AddListener(
      [&](std::vector<std::string> keys) { changed = std::move(keys); });
  // One script line carries an int and a float, due at frame 3, so the three steps below are just
  // enough to put both into the cloud store.
  Input::SetSource(ScriptedInputSource::Parse("{\"frame\": 3, \"cloud\": {\"BestScore\": 420, \"Volume\": 0.5}}\n"));
  Step(3);
  EXPECT_EQ(services::CloudPrefs::GetInt("BestScore"), 420);
  EXPECT_FLOAT_EQ(services::CloudPrefs::GetFloat("Volume"), 0.5f);
  // The values are already stored, but the listeners are called at the start of the following
  // frame.
  Step();
  EXPECT_EQ(changed, (std::vector<std::string>{"BestScore", "Volume"}));
}

TEST(ScriptedDeviceLines, MalformedGuiAndCloudLinesNameTheirLine) {
  struct Case {
    const char* line;
    const char* message;
  };
  // 3000000000 is above the largest 32-bit int, 2147483647, and 1e300 is beyond the range of a
  // float, so both are refused like the text value. An empty object is refused as well.
  const Case cases[] = {
      {R"({"frame": 1, "gui": "press", "caption": "A"})", "\"gui\" must be \"click\""},
      {R"({"frame": 1, "gui": "click", "caption": ""})", "\"caption\" must name a button"},
      {R"({"frame": 1, "gui": "click"})", "\"caption\" must be a string"},
      {R"({"frame": 1, "cloud": {}})", "\"cloud\" must be an object"},
      {R"({"frame": 1, "cloud": {"Key": "text"}})", "cloud value of \"Key\""},
      {R"({"frame": 1, "cloud": {"Key": 3000000000}})", "cloud value of \"Key\""},
      {R"({"frame": 1, "cloud": {"Key": 1e300}})", "cloud value of \"Key\""},
      {R"({"frame": 1, "cloud": {"": 1}})", "a cloud key must not be empty"},
  };
  for (const Case& c : cases) {
    try {
      ScriptedInputSource::Parse(std::string("\n") + c.line + "\n", "script");
      ADD_FAILURE() << "accepted: " << c.line;
    } catch (const InputScriptError& e) {
      EXPECT_EQ(e.line(), 2) << c.line;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace engine::test
