#pragma once
#include <string_view>

#include "engine/Asset.h"
#include "engine/JsonAsset.h"
#include "engine/Object.h"

namespace engine {

// Assets under data/resources/ by name ("cards/world2"). A refused name (empty, absolute, a ".."
// component, a character outside [A-Za-z0-9_./-]) logs an error and gives null; a missing asset or one
// of another type gives null silently. Loading twice gives the same handle.
class Resources {
public:
  template <class T>
  static Ref<T> Load(std::string_view path) {
    return LoadFitting(path, [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; }).template As<T>();
  }
  static Ref<Object> Load(std::string_view path);
  // The data asset <path>.data.json read as a T. Unlike Load, a missing asset is an error here (the
  // caller needs its data); every problem is logged naming the file.
  template <class T>
  static std::optional<T> LoadData(std::string_view path) {
    const Ref<JsonAsset> asset = LoadDataAsset(path);
    if (!asset) return std::nullopt;
    return asset->template Read<T>();
  }
  static void UnloadUnusedAssets();        // counted no-op
  static int unloadUnusedAssetsCalls();    // tests

private:
  static Ref<JsonAsset> LoadDataAsset(std::string_view path);  // logs a missing file too
  static Ref<Object> LoadFitting(std::string_view path, const std::function<bool(const Object&)>& fits);
};

}  // namespace engine
