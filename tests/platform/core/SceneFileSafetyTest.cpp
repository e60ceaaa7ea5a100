// Scene and prefab files as an attacker or a careless tool might write them: nothing crashes, nothing outside the
// data folder is read, and every refusal says what and where.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/Asset.h"
#include "engine/Core.h"
#include "engine/SceneManager.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// Objects named L1, L2, ... each the only child of the one before; with a prefab entry at the bottom when given.
std::string NestedObjects(int depth, const std::string& innermost = {}) {
  // Built with loops so that the helper itself never recurses, even at 20000 levels. A depth of 2
  // gives L1 holding L2 with an empty child list, and innermost goes into that last list.
  std::string text;
  for (int i = 1; i <= depth; ++i) text += "{ \"name\": \"L" + std::to_string(i) + "\", \"children\": [";
  text += innermost;
  for (int i = 1; i <= depth; ++i) text += "] }";
  return text;
}

// Gives each test its own folder tree, engine and log capture. A test writes its files first, then
// calls StartEngine with the scenes that may be requested, then loads and steps.
class SceneFileSafetyTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The seed and the test name go into the folder name, so tests with different names do not
    // share files.
    root_ = fs::temp_directory_path() /
            ("stuntbike-scene-safety-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same seed may have left behind.
    fs::remove_all(root_);
    fs::create_directories(root_ / "data" / "scenes");
    fs::create_directories(root_ / "data" / "prefabs");
    // Lies beside the data folder and not in it. From data/scenes, the name "../../outside" would
    // lead exactly here, so finding "Outsider" would prove that the file had been read.
    Write("outside.scene.json", R"({ "format": 1, "objects": [ { "name": "Outsider" } ] })");
  }
  void TearDown() override {
    // The engine goes first, so whatever it logs while shutting down still reaches the capture,
    // and its files are deleted only afterwards.
    engine_.reset();
    log_.reset();
    std::error_code ec;
    // The error_code form does not throw on a filesystem error, so a file that cannot be deleted
    // does not fail the test.
    fs::remove_all(root_, ec);
  }

  void Write(const std::string& relative, const std::string& text) {
    // Binary mode keeps "\n" as one byte on every platform. The temporary stream closes at the end
    // of the statement, so the text is on disk before the engine reads it. The folder must already
    // exist.
    std::ofstream(root_ / relative, std::ios::binary) << text;
  }
  void StartEngine(std::vector<std::string> scenes) {
    log_ = std::make_unique<LogCapture>();
    ProjectSettings settings = ProjectSettings::Defaults();
    // The names are set directly and skip ProjectSettings::Parse, which lets a test list a scene
    // name that Parse would refuse.
    settings.scenes = std::move(scenes);
    Engine::Options options;
    options.dataDir = root_ / "data";
    options.userDir = root_ / "user";
    options.cacheDir = root_ / "cache";
    options.inMemoryStores = true;
    options.randomSeed = 1;
    // No scene loads by itself, so the active scene stays "Untitled" until a test's own request
    // succeeds.
    options.loadFirstScene = false;
    options.settings = std::move(settings);
    engine_ = std::make_unique<Engine>(std::move(options));
    engine_->Start();
  }
  void Step() { engine_->RunFrame(1.0 / 60.0); }
  std::string Errors() const {
    std::string all;
    for (const DataError& e : SceneManager::lastLoadError()) all += std::string(e.what()) + "\n";
    return all;
  }

  fs::path root_;
  std::unique_ptr<LogCapture> log_;
  std::unique_ptr<Engine> engine_;
};

TEST_F(SceneFileSafetyTest, ObjectsNestedTwentyThousandDeepAreRefusedWithoutACrash) {
  Write("data/scenes/deep.scene.json", "{ \"format\": 1, \"objects\": [" + NestedObjects(20000) + "] }");
  Write("data/scenes/limit.scene.json", "{ \"format\": 1, \"objects\": [" + NestedObjects(1000) + "] }");
  StartEngine({"deep", "limit"});

  ASSERT_TRUE(SceneManager::LoadScene("deep"));
  Step();
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled");
  // One error for the whole file, not one for each of the 19000 levels beyond the limit.
  ASSERT_EQ(SceneManager::lastLoadError().size(), 1u) << Errors();
  const DataError& e = SceneManager::lastLoadError()[0];
  EXPECT_EQ(e.file(), "scenes/deep.scene.json");
  // Names the last object still allowed, whose "children" would start level 1001. The middle is
  // shortened so that the message stays readable.
  EXPECT_EQ(e.objectPath(), "L1/.../L1000");
  EXPECT_EQ(e.field(), "children");
  EXPECT_EQ(e.message(), "objects nest deeper than 1000 levels");
  EXPECT_FALSE(GameObject::Find("L1")) << "nothing of the refused scene remains";

  // Exactly at the limit the scene loads, and the deepest object is found, moved, deactivated and destroyed.
  ASSERT_TRUE(SceneManager::LoadScene("limit"));
  Step();
  ASSERT_EQ(SceneManager::GetActiveScene().name(), "limit") << Errors();
  Ref<GameObject> top = GameObject::Find("L1");
  Ref<GameObject> deepest = GameObject::Find("L1000");
  ASSERT_TRUE(top && deepest);
  // Sums the name lengths plus separators: 9 names of two characters, 90 of three, 900 of four,
  // one of five, and 999 slashes, which makes 4892.
  EXPECT_EQ(deepest->path().size(), std::string("L1").size() * 9 + 3 * 90 + 4 * 900 + 5 + 999);
  top->transform().set_position(Vector3(1.0f, 2.0f, 3.0f));
  // The objects in between have no transform of their own, so the top's position passes unchanged
  // through 999 levels.
  EXPECT_EQ(deepest->transform().position(), Vector3(1.0f, 2.0f, 3.0f));
  top->SetActive(false);
  EXPECT_FALSE(deepest->activeInHierarchy());
  top->SetActive(true);
  EXPECT_TRUE(deepest->activeInHierarchy());
  Object::DestroyImmediate(top);
  // Destroying the top takes the whole chain with it, and a Ref to a destroyed object tests false.
  EXPECT_FALSE(deepest);
}

TEST_F(SceneFileSafetyTest, PrefabInstancesCountTowardsTheDepth) {
  // The tower's 600 levels and the scene's 500 each fit the limit of 1000. Together they reach
  // 1100, so only a count that carries on into the instance notices.
  Write("data/prefabs/tower.prefab.json", "{ \"format\": 1, \"root\": " + NestedObjects(600) + " }");
  Write("data/prefabs/abyss.prefab.json", "{ \"format\": 1, \"root\": " + NestedObjects(20000) + " }");
  Write("data/scenes/stacked.scene.json",
        "{ \"format\": 1, \"objects\": [" + NestedObjects(500, R"({ "prefab": "prefabs/tower" })") + "] }");
  // Here the scene is one level deep and the prefab alone is too deep, so the error names the
  // prefab's file and not the scene's.
  Write("data/scenes/abyss.scene.json", R"({ "format": 1, "objects": [ { "prefab": "prefabs/abyss" } ] })");
  StartEngine({"stacked", "abyss"});

  ASSERT_TRUE(SceneManager::LoadScene("stacked"));
  Step();
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled");
  EXPECT_TRUE(log_->Contains(LogLevel::Error, "objects nest deeper than 1000 levels with the prefab 'prefabs/tower'"))
      << Errors();

  ASSERT_TRUE(SceneManager::LoadScene("abyss"));
  Step();
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled");
  EXPECT_TRUE(log_->Contains(LogLevel::Error, "prefabs/abyss.prefab.json: L1/.../L1000 .children: objects nest deeper"))
      << Errors();
}

TEST_F(SceneFileSafetyTest, SceneNamesFollowTheResourceNameRules) {
  StartEngine({"../../outside"});
  // The request is accepted because the name is listed. The refusal comes when the next frame
  // tries to load it.
  ASSERT_TRUE(SceneManager::LoadScene("../../outside"));
  Step();
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled");
  EXPECT_FALSE(GameObject::Find("Outsider")) << "a file outside the data folder was read";
  EXPECT_TRUE(log_->Contains(LogLevel::Error, "Scene '../../outside' was not loaded: refused scene name"));

  // The project's scene list refuses such names when it is read.
  for (const char* name : {"../../outside", "/etc/passwd", "levels\\1-1", "a//b", "spaced name"}) {
    // A valid name comes first, so the reported index must be 1, the position of the refused one.
    const nlohmann::json doc = {{"format", 1}, {"scenes", {"menu", name}}};
    try {
      ProjectSettings::Parse(doc, "project.json");
      ADD_FAILURE() << name << " was accepted";
    } catch (const DataError& error) {
      EXPECT_EQ(error.file(), "project.json");
      EXPECT_EQ(error.field(), "scenes[1]") << name;
      EXPECT_NE(error.message().find("refused scene name"), std::string::npos) << error.what();
    }
  }
}

TEST_F(SceneFileSafetyTest, ASyntaxErrorNamesTheFileTheLineAndTheColumn) {
  Write("data/scenes/typo.scene.json", "{ \"format\": 1,\n  \"objects\": [\n    { \"name\": \"A\" },\n    { \"name\" \"B\" }\n  ] }\n");
  Write("data/prefabs/typo.prefab.json", "{ \"format\": 1,\n  \"root\": { \"name\": \"A\", }\n}\n");
  // The text is 27 characters long, so the error lies at column 28, just past its end.
  Write("data/scenes/cut.scene.json", "{ \"format\": 1, \"objects\": [");
  StartEngine({"typo", "cut"});

  const struct {
    const char* scene;
    const char* text;
  } scenes[] = {{"typo", "scenes/typo.scene.json: not valid JSON at line 4, column 16: syntax error"},
                {"cut", "scenes/cut.scene.json: not valid JSON at line 1, column 28: syntax error"}};
  for (const auto& c : scenes) {
    ASSERT_TRUE(SceneManager::LoadScene(c.scene));
    Step();
    ASSERT_EQ(SceneManager::lastLoadError().size(), 1u) << c.scene;
    // rfind with position 0 tests for a prefix, which leaves the parser's further wording open.
    EXPECT_EQ(std::string(SceneManager::lastLoadError()[0].what()).rfind(c.text, 0), 0u)
        << SceneManager::lastLoadError()[0].what();
  }

  std::vector<DataError> errors;
  bool missing = false;
  EXPECT_FALSE(AssetRegistry::Load(
      "prefabs/typo", [](const Object&) { return true; }, &errors, &missing));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(std::string(errors[0].what()).rfind("prefabs/typo.prefab.json: not valid JSON at line 2, column 26: syntax error", 0), 0u)
      << errors[0].what();
}

}  // namespace
}  // namespace engine::test
