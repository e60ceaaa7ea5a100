/*
 * Loads assets by a path below "resources/" through AssetRegistry, with a predicate that decides
 * which object fits. Names are checked before the prefix is added. Problems met while loading go
 * to the log, and the caller just gets an empty reference.
 */
#include "engine/Resources.h"

#include <string>

#include "engine/Log.h"

namespace engine {

namespace {
int& UnloadCalls() {
  static int calls = 0;
  return calls;
}
}  // namespace

Ref<Object> Resources::LoadFitting(std::string_view path, const std::function<bool(const Object&)>& fits) {
  if (!AssetRegistry::IsValidName(path)) {
    Debug::LogError("Resources.Load: refused resource name '" + std::string(path) + "' (" +
                    std::string(AssetRegistry::kNameRule) + ")");
    return {};
  }
  std::vector<DataError> problems;
  Ref<Object> found = AssetRegistry::Load("resources/" + std::string(path), fits, &problems);
  for (const DataError& e : problems) Debug::LogError(e.what());
  return found;
}

Ref<Object> Resources::Load(std::string_view path) {
  return LoadFitting(path, [](const Object&) { return true; });
}

Ref<JsonAsset> Resources::LoadDataAsset(std::string_view path) {
  if (!AssetRegistry::IsValidName(path)) return Load<JsonAsset>(path);  // logs the refusal
  std::vector<DataError> problems;
  // Tells an absent asset from one that failed to load. A failed load has its causes in problems,
  // so the extra message below is kept for absence.
  bool missing = false;
  const std::string reference = "resources/" + std::string(path);
  Ref<Object> found = AssetRegistry::Load(
      reference, [](const Object& o) { return dynamic_cast<const JsonAsset*>(&o) != nullptr; }, &problems, &missing);
  for (const DataError& e : problems) Debug::LogError(e.what());
  if (!found && missing) Debug::LogError("Resources.LoadData: no data asset " + reference + ".data.json");
  return found.As<JsonAsset>();
}

// Adds to a count and releases nothing itself; detail::ResetResourceCounters sets the count back
// to zero.
void Resources::UnloadUnusedAssets() { ++UnloadCalls(); }
int Resources::unloadUnusedAssetsCalls() { return UnloadCalls(); }

namespace detail {
void ResetResourceCounters() { UnloadCalls() = 0; }
}  // namespace detail

}  // namespace engine
