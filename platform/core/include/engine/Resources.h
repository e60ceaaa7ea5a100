#pragma once
#include <string_view>

#include "engine/Asset.h"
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
  static void UnloadUnusedAssets();        // counted no-op
  static int unloadUnusedAssetsCalls();    // tests

private:
  static Ref<Object> LoadFitting(std::string_view path, const std::function<bool(const Object&)>& fits);
};

}  // namespace engine
