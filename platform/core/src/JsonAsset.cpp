/*
 * Loads JSON files that wrap their content in a "data" member with an optional "type" name, and
 * checks that name when the content is read as a C++ type.
 */
#include "engine/JsonAsset.h"

#include "engine/Asset.h"
#include "engine/Reflection.h"

namespace engine {

bool JsonAsset::CheckType(const std::type_info& wanted, FieldReadContext& ctx) const {
  // A file that names no type may be read as any type.
  if (type_.empty()) return true;
  const TypeInfo* info = ctx.types().Find(std::type_index(wanted));
  const std::string wantedName = info ? info->name : detail::TypeName(wanted);
  if (type_ == wantedName) return true;
  ctx.Error("the file holds a '" + type_ + "', read as a '" + wantedName + "'");
  return false;
}

// Moves the errors to the caller's list if there is one, and otherwise logs them.
void JsonAsset::Report(std::vector<DataError>& found, std::vector<DataError>* errors) {
  for (DataError& e : found) {
    if (errors) errors->push_back(std::move(e));
    else Debug::LogError(e.what());
  }
}

namespace detail {

void RegisterJsonAssetKind() {
  AssetRegistry::RegisterKind<JsonAsset>(".data.json", [](AssetLoadContext& c) -> Ref<JsonAsset> {
    std::optional<nlohmann::json> doc = c.ReadJson();
    if (!doc) return {};
    if (!doc->is_object()) {
      c.Error("", "expected an object with \"data\"");
      return {};
    }
    std::string type;
    if (auto t = doc->find("type"); t != doc->end()) {
      if (!t->is_string() || t->get<std::string>().empty()) {
        c.Error("type", "expected the name of a registered type");
        return {};
      }
      type = t->get<std::string>();
    }
    // Unknown members and missing data are all reported before the single ok() test below, so one
    // load shows them together. The test must stay ahead of the last line, which dereferences
    // data.
    for (const auto& [key, value] : doc->items())
      if (key != "format" && key != "type" && key != "data") c.Error(key, "unknown member");
    auto data = doc->find("data");
    if (data == doc->end()) c.Error("data", "missing");
    if (!c.ok()) return {};
    return Object::New<JsonAsset>(c.name(), c.fileLabel(), std::move(type), std::move(*data));
  });
}

}  // namespace detail
}  // namespace engine
