#pragma once
// Scene loading: a request is applied in P1 of the next frame (detail::ApplyPendingSceneLoad, called by
// the loop). The new file is read, built and checked in full before the current scene is touched; on
// any problem the current scene keeps running and lastLoadError() lists every problem.
// A "rect" block on an object creates its transform with the type registered as "RectTransform" and
// sets the block's keys as that type's registered fields.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Errors.h"
#include "engine/GameObject.h"
#include "engine/UnityEvent.h"

namespace engine {

struct Scene {
  int handle = -1;  // the engine's scene index; -1: invalid

  std::string name() const;
  int buildIndex() const;
  bool isLoaded() const;
  bool IsValid() const;
  std::vector<Ref<GameObject>> GetRootGameObjects() const;
  friend bool operator==(const Scene& a, const Scene& b) { return a.handle == b.handle; }
};

class SceneManager {
public:
  static Scene GetActiveScene();
  // False (and an error log) for a name or index not in the scene list. A later request in the same
  // frame replaces this one, with a warning.
  static bool LoadScene(std::string_view name);
  static bool LoadScene(int buildIndex);
  static int sceneCountInBuildSettings();
  // In the scene list and present as a file in the data folder (a level of a world not yet built is not).
  static bool IsSceneAvailable(std::string_view name);
  static const std::vector<DataError>& lastLoadError();
  static UnityEvent<Scene>& sceneLoaded();

  // Tests and tools: a load of a scene given as JSON, applied like LoadScene (no scene-list check).
  static void LoadSceneFromJson(std::string name, nlohmann::json document);
};

namespace detail {
// Forgets the pending request, lastLoadError, sceneLoaded listeners and the asset caches (engine start
// and reset).
void ResetSceneAndAssetState();
bool IsKnownTag(std::string_view tag);
// Builds a prefab's objects without lifecycle under parent (null: a root of sceneIndex) from its
// template; Awake follows with AwakeNewObjects. Null (errors logged) when the prefab cannot be loaded.
Ref<GameObject> InstantiatePrefabUnawakened(std::string_view reference, GameObject* parent, int sceneIndex);
}  // namespace detail

}  // namespace engine
