#pragma once
// A data asset whose content is JSON (".data.json"): { "format": 1, "type": "<registered struct>", "data": ... }.
// "type" is optional; when given it must name the type the data is read as. The data is read through the
// field codecs, so a registered struct is an object of its fields, with every problem named by file and
// field path. Asset references work as in other asset files; object references do not.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Errors.h"
#include "engine/FieldCodec.h"
#include "engine/Log.h"
#include "engine/Object.h"

namespace engine {

class JsonAsset final : public Object {
public:
  JsonAsset(std::string name, std::string file, std::string typeName, nlohmann::json data)
      : file_(std::move(file)), type_(std::move(typeName)), data_(std::move(data)) {
    set_name(std::move(name));
  }
  const std::string& file() const { return file_; }          // "resources/scatter/forest.data.json"
  const std::string& declaredType() const { return type_; }  // empty when the file names none
  const nlohmann::json& data() const { return data_; }

  // The data as a T, or nullopt with every problem in errors (when given) or in the log.
  template <class T>
  std::optional<T> Read(std::vector<DataError>* errors = nullptr) const {
    FieldReadContext ctx;
    ctx.file = file_;
    T value{};
    if (CheckType(typeid(T), ctx)) {
      FieldCodec<T>::Read(data_, value, ctx);
      if (!ctx.pending.empty()) ctx.Error("object references are not available in a data asset");
    }
    if (ctx.ok()) return value;
    Report(ctx.errors, errors);
    return std::nullopt;
  }

protected:
  Object* CloneObject() const override { return new JsonAsset(name(), file_, type_, data_); }

private:
  bool CheckType(const std::type_info& wanted, FieldReadContext& ctx) const;
  static void Report(std::vector<DataError>& found, std::vector<DataError>* errors);
  std::string file_, type_;
  nlohmann::json data_;
};

namespace detail {
void RegisterJsonAssetKind();
}

}  // namespace engine
