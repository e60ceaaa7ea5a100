#pragma once
// Asset loading by kind suffix. Modules register the kinds they own (".mat.json" by render, ".clip.json"
// by audio, ...); core registers ".txt", ".csv", ".bytes" (TextAsset), ".data.json" (JsonAsset) and
// ".prefab.json" (GameObject).
// A reference is a path relative to the data folder without the suffix ("assets/materials/bike_body").
// Kinds are tried in the fixed order of the data layout (unknown suffixes after, in registration order);
// the first existing file whose loaded object fits the wanted type wins. Loaded assets are cached by file
// and live until the engine is reset.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Errors.h"
#include "engine/FieldCodec.h"
#include "engine/Object.h"

namespace engine {

// Given to a kind's loader: where the file is, and where its problems go.
class AssetLoadContext {
public:
  AssetLoadContext(std::filesystem::path path, std::string reference, std::string fileLabel);

  const std::filesystem::path& path() const { return path_; }  // the file on disk
  const std::string& reference() const { return reference_; }  // "assets/materials/bike_body"
  const std::string& fileLabel() const { return fields_.file; }  // "assets/materials/bike_body.mat.json"
  std::string name() const;  // the last path element of the reference

  void Error(std::string field, std::string message);
  bool ok() const { return fields_.errors.empty(); }
  const std::vector<DataError>& errors() const { return fields_.errors; }

  // The file as JSON with "format": 1 checked; nullopt (and an error) when unreadable or invalid.
  std::optional<nlohmann::json> ReadJson();
  std::optional<std::string> ReadBytes();
  // For reading fields with FieldCodec; object references are not available in asset files.
  FieldReadContext& fields() { return fields_; }
  // Another asset this one refers to ("assets/textures/bike"); null and an error when missing.
  template <class T>
  Ref<T> LoadDependency(std::string_view ref, std::string field);

private:
  std::filesystem::path path_;
  std::string reference_;
  FieldReadContext fields_;
};

class AssetRegistry {
public:
  using Loader = std::function<Ref<Object>(AssetLoadContext&)>;

  // Registering the same suffix for the same type again replaces the loader.
  template <class T>
  static void RegisterKind(std::string suffix, std::function<Ref<T>(AssetLoadContext&)> loader) {
    RegisterKindErased(std::move(suffix), typeid(T), [loader](AssetLoadContext& c) -> Ref<Object> {
      return Ref<Object>(loader(c));
    });
  }
  static void RegisterKindErased(std::string suffix, std::type_index type, Loader loader);

  // Problems of a malformed file go to errors when given, else to the log. A missing asset is null
  // without a problem; missing says whether no file of a fitting kind existed.
  static Ref<Object> Load(std::string_view reference, const std::function<bool(const Object&)>& fits,
                          std::vector<DataError>* errors = nullptr, bool* missing = nullptr);
  template <class T>
  static Ref<T> Load(std::string_view reference) {
    return Load(reference, [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; }).template As<T>();
  }
  static Ref<Object> Load(std::string_view reference) {
    return Load(reference, [](const Object&) { return true; });
  }

  // The name rules of resource names (relative, '/'-separated, no "..", only [A-Za-z0-9_./-]).
  static bool IsValidName(std::string_view name);
  static constexpr std::string_view kNameRule = "names are relative, '/'-separated, without '..', of [A-Za-z0-9_./-]";
  static std::vector<std::string> Suffixes();  // in trial order
  static void ClearCache();                    // engine reset
};

template <class T>
Ref<T> LoadAsset(std::string_view reference) {
  return AssetRegistry::Load<T>(reference);
}

template <class T>
Ref<T> AssetLoadContext::LoadDependency(std::string_view ref, std::string field) {
  std::vector<DataError> nested;
  bool missing = false;
  Ref<Object> o = AssetRegistry::Load(
      ref, [](const Object& x) { return dynamic_cast<const T*>(&x) != nullptr; }, &nested, &missing);
  for (DataError& e : nested) fields_.errors.push_back(std::move(e));
  if (!o) Error(std::move(field), missing ? "unknown asset '" + std::string(ref) + "'" : "asset '" + std::string(ref) + "' could not be loaded");
  return o.template As<T>();
}

}  // namespace engine
