#pragma once
// What the scene and prefab loader needs from the object model: building objects without running any
// lifecycle, then running Awake/OnEnable over them in execution order.
#include <span>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace engine {
class TypeInfo;
namespace detail {

// Scenes are numbered by the engine: 0 is the persistent (DontDestroyOnLoad) scene, and an untitled
// scene exists from the engine's start until the first load.
constexpr int kPersistentScene = 0;
int CreateScene(std::string name, int buildIndex);
void SetActiveScene(int sceneIndex);
int ActiveSceneIndex();
void SetSceneLoaded(int sceneIndex, bool loaded);
const std::string& SceneName(int sceneIndex);
int SceneBuildIndex(int sceneIndex);
bool SceneIsLoaded(int sceneIndex);
bool SceneExists(int sceneIndex);
std::vector<Ref<GameObject>> SceneRoots(int sceneIndex);  // in creation order
// Destroys every root of the scene at once (OnDisable/OnDestroy as for DestroyImmediate) and forgets
// the scene; handles read null at once, memory is freed at P16.
void DestroySceneObjects(int sceneIndex);

// transformType: null for a plain Transform, else a registered Transform subclass (RectTransform).
// parent null: a root of sceneIndex. The object is inactive-in-hierarchy bookkeeping-wise until
// AwakeNewObjects; set activeSelf with SetActiveUnawakened.
Ref<GameObject> CreateObjectUnawakened(std::string name, GameObject* parent, int sceneIndex,
                                       const TypeInfo* transformType = nullptr);
void SetActiveUnawakened(GameObject& go, bool active);
// Adds a component without lifecycle (required components first); null and an error log when refused.
Ref<Component> AddComponentUnawakened(GameObject& go, const TypeInfo& type);
void SetEnabledUnawakened(Component& component, bool enabled);
// Awake then OnEnable, component by component in execution order, over every component of the given
// objects and their descendants that is on an object active in the hierarchy.
void AwakeNewObjects(std::span<const Ref<GameObject>> roots);
// Copies a hierarchy without lifecycle (prefab instances); the root keeps its name. AwakeNewObjects follows.
Ref<GameObject> CloneUnawakened(GameObject& original, GameObject* parent, int sceneIndex);

// Implemented by the scene manager: applies a load requested in an earlier frame; true when one happened.
bool ApplyPendingSceneLoad();

}  // namespace detail
}  // namespace engine
