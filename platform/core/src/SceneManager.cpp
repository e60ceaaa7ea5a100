/*
 * Accepts requests to load a scene and carries them out later, when ApplyPendingSceneLoad is
 * called. A request just fills the single pending slot in the shared state. Applying it parses the
 * file, or takes the given document, and builds the objects into a new scene through
 * SceneFileBuilder. If that succeeds, the old scene is destroyed, the new one becomes active, and
 * awakening and the sceneLoaded event follow; otherwise the current scene stays and the errors are
 * logged and kept for lastLoadError.
 */
#include "engine/SceneManager.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "JsonText.h"
#include "SceneLoader.h"
#include "engine/Asset.h"
#include "engine/Log.h"
#include "engine/ProjectSettings.h"
#include "engine/detail/SceneBuild.h"

namespace engine {

namespace {

using json = nlohmann::json;

struct LoadRequest {
  std::string name;
  // Negative for a scene that is not in the scene list, which LoadSceneFromJson permits.
  int buildIndex = -1;
  std::optional<json> document;  // given directly instead of read from the scene file
};

struct SceneManagerState {
  std::optional<LoadRequest> pending;
  std::vector<DataError> lastLoadError;
  UnityEvent<Scene> sceneLoaded;
};

SceneManagerState& State() {
  static SceneManagerState state;
  return state;
}

// There is one slot, so the latest request wins: asking for A and then for B before the next apply
// loads B alone.
void Request(LoadRequest request) {
  SceneManagerState& s = State();
  if (s.pending)
    Debug::LogWarning("SceneManager.LoadScene('" + request.name + "') replaces the pending load of '" +
                      s.pending->name + "'");
  s.pending = std::move(request);
}

std::optional<json> ReadSceneFile(const std::string& label, std::vector<DataError>& errors) {
  const std::filesystem::path file = detail::DataDirectory() / label;
  // Binary mode hands the parser the bytes as stored, without line end translation on platforms
  // that do it.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    errors.emplace_back(label, "", "", "", "the scene file does not exist or cannot be read");
    return std::nullopt;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string syntaxError;
  std::optional<json> doc = detail::ParseJsonDocument(text, syntaxError);
  if (!doc) errors.emplace_back(label, "", "", "", syntaxError);
  return doc;
}

// Builds the whole file into a new, inactive scene; on any problem nothing of it remains.
int BuildScene(const LoadRequest& request, const json& doc, const std::string& label, std::vector<DataError>& errors) {
  FieldReadContext ctx;
  ctx.file = label;
  if (!doc.is_object()) {
    errors.emplace_back(label, "", "", "", "expected a JSON object");
    return -1;
  }
  for (const auto& [key, value] : doc.items())
    if (key != "format" && key != "objects") errors.emplace_back(label, "", "", key, "unknown key of a scene file");
  if (!doc.contains("format") || doc["format"] != 1)
    errors.emplace_back(label, "", "", "format", doc.contains("format") ? "unsupported format (expected 1)" : "missing");
  if (!doc.contains("objects") || !doc["objects"].is_array())
    errors.emplace_back(label, "", "", "objects", "a scene file needs an \"objects\" array");
  // The outline of the file is checked in full before a scene is created, so a failure up to here
  // has nothing to undo.
  if (!errors.empty()) return -1;
  const int scene = detail::CreateScene(request.name, request.buildIndex);
  detail::SceneFileBuilder builder(ctx, scene);
  for (const json& entry : doc["objects"]) builder.BuildObject(entry, nullptr, "");
  builder.ResolveReferences();
  if (!ctx.ok()) {
    detail::DestroySceneObjects(scene);
    // errors is known to be empty at this point, so replacing it with the context's list loses
    // nothing.
    errors = std::move(ctx.errors);
    if (ctx.droppedErrors > 0)
      errors.emplace_back(label, "", "", "", "and " + std::to_string(ctx.droppedErrors) + " more problems");
    return -1;
  }
  return scene;
}

}  // namespace

std::string Scene::name() const { return detail::SceneName(handle); }
int Scene::buildIndex() const { return detail::SceneBuildIndex(handle); }
bool Scene::isLoaded() const { return detail::SceneIsLoaded(handle); }
bool Scene::IsValid() const { return detail::SceneExists(handle); }
std::vector<Ref<GameObject>> Scene::GetRootGameObjects() const {
  return IsValid() ? detail::SceneRoots(handle) : std::vector<Ref<GameObject>>{};
}

Scene SceneManager::GetActiveScene() { return Scene{detail::ActiveSceneIndex()}; }

bool SceneManager::LoadScene(std::string_view name) {
  const int index = ProjectSettings::Current().SceneIndex(name);
  if (index < 0) {
    Debug::LogError("SceneManager.LoadScene: scene '" + std::string(name) + "' is not in the scene list");
    return false;
  }
  Request(LoadRequest{std::string(name), index, std::nullopt});
  return true;
}

bool SceneManager::LoadScene(int buildIndex) {
  const std::vector<std::string>& scenes = ProjectSettings::Current().scenes;
  if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size())) {
    Debug::LogError("SceneManager.LoadScene: build index " + std::to_string(buildIndex) +
                    " is not in the scene list (" + std::to_string(scenes.size()) + " scenes)");
    return false;
  }
  Request(LoadRequest{scenes[static_cast<std::size_t>(buildIndex)], buildIndex, std::nullopt});
  return true;
}

// The document travels with the request, so no scene file is read and the name need not be in the
// scene list. Nothing is checked yet; faults in the document show up when the load is applied.
void SceneManager::LoadSceneFromJson(std::string name, nlohmann::json document) {
  // Looked up first, because name is moved into the request on the next line.
  const int index = ProjectSettings::Current().SceneIndex(name);
  Request(LoadRequest{std::move(name), index, std::move(document)});
}

// Tests that the name is listed and valid and that the file is there, not that its content can be
// loaded. The error_code overload makes a file system error count as unavailable instead of
// throwing.
bool SceneManager::IsSceneAvailable(std::string_view name) {
  if (ProjectSettings::Current().SceneIndex(name) < 0 || !AssetRegistry::IsValidName(name)) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(detail::DataDirectory() / ("scenes/" + std::string(name) + ".scene.json"), ec);
}

int SceneManager::sceneCountInBuildSettings() {
  return static_cast<int>(ProjectSettings::Current().scenes.size());
}

// Refers to the shared state, so the contents change when a later load is applied; a successful
// one leaves the list empty.
const std::vector<DataError>& SceneManager::lastLoadError() { return State().lastLoadError; }

UnityEvent<Scene>& SceneManager::sceneLoaded() { return State().sceneLoaded; }

namespace detail {

void ResetResourceCounters();

// True means that a new scene has become active. False covers both an empty slot and a failed
// load.
bool ApplyPendingSceneLoad() {
  SceneManagerState& s = State();
  if (!s.pending) return false;
  // The slot is emptied before any work, so a LoadScene called by an awakening object or a
  // sceneLoaded listener is kept for the next call and is not reported as replacing this one.
  LoadRequest request = std::move(*s.pending);
  s.pending.reset();

  const std::string label = "scenes/" + request.name + ".scene.json";
  std::vector<DataError> errors;
  // A request with its own document skips this test, since its name then serves for labels and
  // messages and opens no file.
  if (!request.document && !AssetRegistry::IsValidName(request.name)) {
    // Settings given in code are not checked on reading; the name must not reach outside the data folder.
    Debug::LogError("Scene '" + request.name + "' was not loaded: refused scene name (" +
                    std::string(AssetRegistry::kNameRule) + "); the current scene stays");
    s.lastLoadError = {DataError(label, "", "", "", "refused scene name")};
    return false;
  }
  // Moved, not copied: copying a document recurses once per level of nesting.
  std::optional<json> doc = request.document ? std::move(request.document) : ReadSceneFile(label, errors);
  const int scene = doc ? BuildScene(request, *doc, label, errors) : -1;
  if (scene < 0) {
    for (const DataError& e : errors) Debug::LogError(e.what());
    Debug::LogError("Scene '" + request.name + "' was not loaded (" + std::to_string(errors.size()) +
                    (errors.size() == 1 ? " problem" : " problems") + "); the current scene stays");
    s.lastLoadError = std::move(errors);
    return false;
  }

  const int old = ActiveSceneIndex();
  // The old scene goes only now that the new one is completely built. The persistent scene is
  // never destroyed here, even if it is the active one.
  if (old != kPersistentScene) DestroySceneObjects(old);
  SetSceneLoaded(scene, true);
  SetActiveScene(scene);
  s.lastLoadError.clear();
  const std::vector<Ref<GameObject>> roots = SceneRoots(scene);
  // Runs after the switch, so code run by awakening gets the new scene from GetActiveScene.
  // Listeners of sceneLoaded are called after that, with the initial roots already handled.
  AwakeNewObjects(roots);
  s.sceneLoaded.Invoke(Scene{scene});
  return true;
}

// Logs problems and returns an empty reference on failure. The clone is handed back without being
// awakened.
Ref<GameObject> InstantiatePrefabUnawakened(std::string_view reference, GameObject* parent, int sceneIndex) {
  std::vector<DataError> errors;
  bool missing = false;
  Ref<GameObject> tmpl = LoadPrefabTemplate(std::string(reference), errors, missing);
  for (const DataError& e : errors) Debug::LogError(e.what());
  if (!tmpl) {
    if (missing) Debug::LogError("unknown prefab '" + std::string(reference) + "'");
    return {};
  }
  return CloneUnawakened(*tmpl, parent, sceneIndex);
}

// Assigning a new event drops the listeners added so far. Scenes that are already loaded are not
// touched here.
void ResetSceneAndAssetState() {
  SceneManagerState& s = State();
  s.pending.reset();
  s.lastLoadError.clear();
  s.sceneLoaded = UnityEvent<Scene>();
  AssetRegistry::ClearCache();
  ResetResourceCounters();
}

}  // namespace detail
}  // namespace engine
