#pragma once
// Builds the objects of a scene or prefab file without running any lifecycle, collecting every problem.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/FieldCodec.h"
#include "engine/GameObject.h"

namespace engine::detail {

// How deep objects of a scene or prefab may nest (a root is level 1). Deeper files are refused: the builder and the
// hierarchy walks recurse per level.
constexpr int kMaxObjectDepth = 1000;

class SceneFileBuilder {
public:
  // errors go into context (its file names the file); objects are created in sceneIndex.
  SceneFileBuilder(FieldReadContext& context, int sceneIndex) : ctx_(context), scene_(sceneIndex) {}

  // One object entry (plain or prefab instance) under parent (null: a root). Null when it could not be made.
  Ref<GameObject> BuildObject(const nlohmann::json& entry, GameObject* parent, const std::string& parentPath);
  // Resolves the recorded references once every object exists.
  void ResolveReferences();

private:
  Ref<GameObject> BuildPrefabInstance(const nlohmann::json& entry, GameObject* parent, const std::string& parentPath);
  void ApplyObjectSettings(const nlohmann::json& entry, GameObject& go, bool prefabEntry);
  void ApplyTransform(const nlohmann::json& block, GameObject& go, bool rect);
  void ApplyRect(const nlohmann::json& block, GameObject& go);
  void BuildComponents(const nlohmann::json& list, GameObject& go);
  void ReadFields(const nlohmann::json& fields, Component& c, const std::string& blockName);
  void ApplyOverride(const nlohmann::json& ov, GameObject& instance, const std::string& instancePath);
  void RegisterId(const nlohmann::json& entry, const Ref<Object>& target);
  void At(const std::string& objectPath, const std::string& component = {}, const std::string& field = {});

  FieldReadContext& ctx_;
  int scene_;
  int level_ = 0;  // of the object being built
  std::map<std::pair<const void*, std::string>, std::shared_ptr<bool>> writes_;
};

// The hidden scene that holds prefab templates (never active, never searched).
int PrefabTemplateScene();
// Loads the prefab asset template; errors of its file are appended to errors.
Ref<GameObject> LoadPrefabTemplate(const std::string& reference, std::vector<DataError>& errors, bool& missing);
void RegisterPrefabKind();
void DestroySceneRoot(const Ref<GameObject>& root);
std::filesystem::path DataDirectory();

}  // namespace engine::detail
