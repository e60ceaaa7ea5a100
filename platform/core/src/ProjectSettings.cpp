/*
 * Turns a JSON settings document into a ProjectSettings value and keeps one process-wide copy for
 * layer and tag lookups. Parsing starts from Defaults(), overwrites what the document supplies and
 * records problems as it goes, so one run can report several. The two-argument Parse and LoadFile
 * log the problems and throw, while the three-argument Parse leaves that decision to its caller. A
 * parsed value reaches LayerMask and IsKnownTag only once SetCurrent has stored it; until then
 * they see the defaults.
 */
#include "engine/ProjectSettings.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>

#include "JsonText.h"
#include "engine/Asset.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Reads one settings document, collecting every problem with its field path.
class SettingsReader {
public:
  SettingsReader(std::string file, std::vector<DataError>& errors) : file_(std::move(file)), errors_(errors) {}

  // The readers return void, so callers detect a failure by comparing errors_.size() before and
  // after a call. A new reader has to report through here for that to work.
  void Error(const std::string& field, std::string message) {
    errors_.emplace_back(file_, "", "", field, std::move(message));
  }

  // Calls read(key, value) for every member of an object; unknown keys are errors.
  template <class F>
  void Members(const json& j, const std::string& field, std::initializer_list<std::string_view> allowed, F&& read) {
    if (!j.is_object()) return Error(field, "expected an object");
    for (const auto& [key, value] : j.items()) {
      // The root is read with an empty field, which gives "time" rather than ".time"; nested
      // members become "time.fixedDeltaTime".
      const std::string path = field.empty() ? key : field + "." + key;
      bool known = false;
      for (std::string_view a : allowed) known = known || a == key;
      if (!known) {
        Error(path, "unknown setting");
        // Only the unknown member is skipped. Its siblings are still read, so one typo does not
        // hide other errors.
        continue;
      }
      read(key, value, path);
    }
  }

  // On a wrong type the target keeps its earlier value, as it does in the scalar readers below.
  void Bool(const json& j, const std::string& field, bool& out) {
    if (!j.is_boolean()) return Error(field, "expected a boolean");
    out = j.get<bool>();
  }
  void Int(const json& j, const std::string& field, int& out) {
    if (!j.is_number_integer()) return Error(field, "expected an integer");
    // The JSON library stores parsed non-negative integers as unsigned 64-bit. Comparing in that
    // type matters: 18446744073709551615 read as int64 would become -1 and pass the range test,
    // while here it exceeds 2147483647 and is reported.
    if (j.is_number_unsigned()) {
      if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return Error(field, "integer out of the int32 range");
      out = static_cast<int>(j.get<std::uint64_t>());
      return;
    }
    const auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      return Error(field, "integer out of the int32 range");
    out = static_cast<int>(v);
  }
  void Float(const json& j, const std::string& field, float& out) {
    if (!j.is_number()) return Error(field, "expected a number");
    const double d = j.get<double>();
    // The range is tested before the cast because converting a double outside float's range is
    // undefined. 1e39 is refused, 3e38 fits.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
      return Error(field, "number out of range");
    out = static_cast<float>(d);
  }
  // Reads into a copy and commits only when both the number and the sign checks pass, so a refused
  // value never reaches out.
  void Positive(const json& j, const std::string& field, float& out) {
    float v = out;
    const std::size_t before = errors_.size();
    Float(j, field, v);
    if (errors_.size() != before) return;
    // The test runs on the narrowed value, so 1e-50, positive as a double but 0 as a float, is
    // refused too.
    if (!(v > 0.0f)) return Error(field, "must be greater than 0");
    out = v;
  }
  void String(const json& j, const std::string& field, std::string& out) {
    if (!j.is_string()) return Error(field, "expected a string");
    out = j.get<std::string>();
  }
  // Replaces out with the accepted elements in document order; a non-array leaves out untouched.
  // With unique set, ["A", "A", "B"] reports index 1 and yields A, B.
  void Strings(const json& j, const std::string& field, std::vector<std::string>& out, bool unique) {
    if (!j.is_array()) return Error(field, "expected an array of strings");
    out.clear();
    std::set<std::string, std::less<>> seen;
    for (std::size_t i = 0; i < j.size(); ++i) {
      const std::string path = field + "[" + std::to_string(i) + "]";
      if (!j[i].is_string() || j[i].get<std::string>().empty()) {
        Error(path, "expected a non-empty string");
        continue;
      }
      const std::string s = j[i].get<std::string>();
      if (unique && !seen.insert(s).second) {
        Error(path, "duplicate '" + s + "'");
        continue;
      }
      out.push_back(s);
    }
  }

  // A scene name becomes a path under the data folder: the resource-name rules keep it there.
  void ReadSceneNames(const json& list, const std::string& field) {
    // Strings has already reported a non-array and empty or non-string elements, so they are
    // passed over here without a second error.
    if (!list.is_array()) return;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i].is_string() && !list[i].get<std::string>().empty() &&
          !AssetRegistry::IsValidName(list[i].get<std::string>()))
        Error(field + "[" + std::to_string(i) + "]", "refused scene name '" + list[i].get<std::string>() + "' (" +
                                                         std::string(AssetRegistry::kNameRule) + ")");
  }

  void Read(const json& doc, ProjectSettings& s) {
    if (!doc.is_object()) return Error("", "expected a JSON object");
    // Members visits only what is present, so a missing format needs its own check.
    if (!doc.contains("format")) Error("format", "missing");
    // Each allowed name needs a branch in the callback. The chain has no final else, so a name
    // listed without one would be accepted and ignored.
    Members(doc, "",
            {"format", "productName", "scenes", "time", "tags", "layers", "physics", "executionOrder", "input",
             "screen", "quality", "tweens", "player"},
            [&](const std::string& key, const json& v, const std::string& path) {
              if (key == "format") {
                // Compared as a JSON value, so no type check is needed: the string "1" is unequal
                // to the number and gets the same error.
                if (v != 1) Error(path, "unsupported format (expected 1)");
              } else if (key == "productName") {
                String(v, path, s.productName);
              } else if (key == "scenes") {
                Strings(v, path, s.scenes, true);
                ReadSceneNames(v, path);
              } else if (key == "time") {
                ReadTime(v, path, s.time);
              } else if (key == "tags") {
                ReadTags(v, path, s.tags);
              } else if (key == "layers") {
                ReadLayers(v, path, s.layers);
              } else if (key == "physics") {
                physicsJson_ = v;  // layer names are needed first
              } else if (key == "executionOrder") {
                ReadExecutionOrder(v, path, s.executionOrder);
              } else if (key == "input") {
                ReadInput(v, path, s.input);
              } else if (key == "screen") {
                Members(v, path, {"width", "height", "dpi"}, [&](const std::string& k, const json& x, const std::string& p) {
                  if (k == "dpi") return Positive(x, p, s.screen.dpi);
                  int& target = k == "width" ? s.screen.width : s.screen.height;
                  int value = target;
                  // Int leaves value unchanged on failure, and the size comparison keeps the
                  // positivity message from following a type error.
                  const std::size_t before = errors_.size();
                  Int(x, p, value);
                  if (errors_.size() == before && value <= 0) return Error(p, "must be greater than 0");
                  target = value;
                });
              } else if (key == "quality") {
                Members(v, path, {"pixelLightCount"}, [&](const std::string&, const json& x, const std::string& p) {
                  Int(x, p, s.quality.pixelLightCount);
                });
              } else if (key == "tweens") {
                Members(v, path, {"defaultEase", "defaultAutoKill"}, [&](const std::string& k, const json& x, const std::string& p) {
                  if (k == "defaultEase") String(x, p, s.tweens.defaultEase);
                  else Bool(x, p, s.tweens.defaultAutoKill);
                });
              } else if (key == "player") {
                ReadPlayer(v, path, s.player);
              }
            });
    // By now s.layers is final, whether it came from the document or the defaults, so
    // ignoreCollisions can resolve names whatever order the members were visited in.
    if (!physicsJson_.is_null()) ReadPhysics(physicsJson_, "physics", s);
  }

private:
  void ReadTime(const json& v, const std::string& path, TimeSettings& t) {
    // The final else stands for targetFrameRate, which holds only because Members rejects names
    // outside the list. A name added to the list needs its own branch, or its value lands in
    // targetFrameRate.
    Members(v, path, {"fixedDeltaTime", "maximumDeltaTime", "targetFrameRate"},
            [&](const std::string& k, const json& x, const std::string& p) {
              if (k == "fixedDeltaTime") Positive(x, p, t.fixedDeltaTime);
              else if (k == "maximumDeltaTime") Positive(x, p, t.maximumDeltaTime);
              else Int(x, p, t.targetFrameRate);
            });
    // Checked after both members are read, so their order does not matter. A document that sets
    // only one of them is checked against the other's default. Equal values pass.
    if (t.maximumDeltaTime < t.fixedDeltaTime) Error(path + ".maximumDeltaTime", "must not be below fixedDeltaTime");
  }

  // The document's list replaces the tags as a whole, so it must repeat the built-in ones:
  // ["Enemy"] gives two errors, one for each missing tag.
  void ReadTags(const json& v, const std::string& path, std::vector<std::string>& tags) {
    std::vector<std::string> read;
    Strings(v, path, read, true);
    for (const char* builtIn : {"Untagged", "MainCamera"}) {
      bool present = false;
      for (const std::string& t : read) present = present || t == builtIn;
      if (!present) Error(path, std::string("must contain '") + builtIn + "'");
    }
    tags = std::move(read);
  }

  // Fills a fresh table and then replaces the old one, so default names are not merged in. {"0":
  // "Default", "8": "Enemy"} leaves layers 1, 2, 4 and 5 without names.
  void ReadLayers(const json& v, const std::string& path, std::array<std::string, ProjectSettings::kLayerCount>& layers) {
    if (!v.is_object()) return Error(path, "expected an object of layer number to name");
    std::array<std::string, ProjectSettings::kLayerCount> out{};
    std::set<std::string, std::less<>> seen;
    for (const auto& [key, value] : v.items()) {
      const std::string p = path + "." + key;
      int layer = -1;
      std::istringstream in(key);
      // Reading the number is not enough: the eof test refuses "3x", and comparing the printed
      // number refuses "03" and "+3", which could otherwise claim the same slot as "3". The limits
      // keep the index inside the array.
      if (!(in >> layer) || !in.eof() || std::to_string(layer) != key || layer < 0 || layer >= ProjectSettings::kLayerCount) {
        Error(p, "layer numbers are 0 to 31");
        continue;
      }
      if (!value.is_string() || value.get<std::string>().empty()) {
        Error(p, "expected a non-empty layer name");
        continue;
      }
      // Names must be unique because NameToLayer returns the first match; a second layer of the
      // same name could not be found by name.
      if (!seen.insert(value.get<std::string>()).second) {
        Error(p, "duplicate layer name '" + value.get<std::string>() + "'");
        continue;
      }
      out[static_cast<std::size_t>(layer)] = value.get<std::string>();
    }
    layers = out;
  }

  void ReadPhysics(const json& v, const std::string& path, ProjectSettings& s) {
    Members(v, path, {"gravity", "queriesHitTriggers", "queriesHitBackfaces", "autoSyncTransforms", "ignoreCollisions"},
            [&](const std::string& k, const json& x, const std::string& p) {
              if (k == "gravity") {
                if (!x.is_array() || x.size() != 3) return Error(p, "expected [x, y, z]");
                float g[3] = {0, 0, 0};
                // A component that fails to read stays 0 and is reported under its own index, such
                // as physics.gravity[1].
                for (std::size_t i = 0; i < 3; ++i) Float(x[i], p + "[" + std::to_string(i) + "]", g[i]);
                s.physics.gravity = Vector3(g[0], g[1], g[2]);
              } else if (k == "queriesHitTriggers") {
                Bool(x, p, s.physics.queriesHitTriggers);
              } else if (k == "queriesHitBackfaces") {
                Bool(x, p, s.physics.queriesHitBackfaces);
              } else if (k == "autoSyncTransforms") {
                Bool(x, p, s.physics.autoSyncTransforms);
              } else {
                ReadIgnoreCollisions(x, p, s);
              }
            });
  }

  // Resolves names through s, the settings being filled, not through Current(), so s.layers must
  // be complete before this runs.
  void ReadIgnoreCollisions(const json& x, const std::string& p, ProjectSettings& s) {
    if (!x.is_array()) return Error(p, "expected an array of layer-name pairs");
    s.physics.ignoreCollisions.clear();
    for (std::size_t i = 0; i < x.size(); ++i) {
      const std::string pi = p + "[" + std::to_string(i) + "]";
      if (!x[i].is_array() || x[i].size() != 2 || !x[i][0].is_string() || !x[i][1].is_string()) {
        Error(pi, "expected a pair of layer names");
        continue;
      }
      const int a = s.NameToLayer(x[i][0].get<std::string>());
      const int b = s.NameToLayer(x[i][1].get<std::string>());
      // Both names are checked, so a pair with two unknown names gives two errors. The pair is
      // stored only when both resolve.
      if (a < 0) Error(pi, "unknown layer '" + x[i][0].get<std::string>() + "'");
      if (b < 0) Error(pi, "unknown layer '" + x[i][1].get<std::string>() + "'");
      if (a >= 0 && b >= 0) s.physics.ignoreCollisions.emplace_back(a, b);
    }
  }

  // An entry without a valid integer is left out of the list. The library's default object type
  // iterates in key order, so entries end up sorted by type name, not in document order.
  void ReadExecutionOrder(const json& v, const std::string& path, std::vector<std::pair<std::string, int>>& out) {
    if (!v.is_object()) return Error(path, "expected an object of type name to order");
    out.clear();
    for (const auto& [key, value] : v.items()) {
      int order = 0;
      const std::size_t before = errors_.size();
      Int(value, path + "." + key, order);
      if (errors_.size() == before) out.emplace_back(key, order);
    }
  }

  void ReadInput(const json& v, const std::string& path, InputSettings& input) {
    Members(v, path, {"pixelDragThreshold", "buttons"}, [&](const std::string& k, const json& x, const std::string& p) {
      if (k == "pixelDragThreshold") {
        float t = input.pixelDragThreshold;
        const std::size_t before = errors_.size();
        Float(x, p, t);
        // Zero is allowed here, which is why Positive is not used.
        if (errors_.size() == before && t < 0.0f) return Error(p, "must not be negative");
        input.pixelDragThreshold = t;
        return;
      }
      if (!x.is_object()) return Error(p, "expected an object of button name to key names");
      input.buttons.clear();
      for (const auto& [name, keys] : x.items()) {
        InputButton b{name, {}};
        // A key may be repeated within a button, hence no uniqueness check. A button with some
        // refused keys is still added with the remaining ones.
        Strings(keys, p + "." + name, b.keys, false);
        input.buttons.push_back(std::move(b));
      }
    });
  }

  void ReadPlayer(const json& v, const std::string& path, PlayerSettings& player) {
    Members(v, path, {"isEditor", "deviceGeneration", "interfaceIdiom", "graphicsDeviceVersion"},
            [&](const std::string& k, const json& x, const std::string& p) {
              if (k == "isEditor") {
                Bool(x, p, player.isEditor);
              } else if (k == "deviceGeneration") {
                Int(x, p, player.deviceGeneration);
              } else if (k == "interfaceIdiom") {
                // Goes through a temporary so that a refused value never reaches player. The match
                // is exact, so "Phone" is an error.
                std::string idiom = player.interfaceIdiom;
                String(x, p, idiom);
                if (idiom != "phone" && idiom != "pad") return Error(p, "expected \"phone\" or \"pad\"");
                player.interfaceIdiom = idiom;
              } else {
                String(x, p, player.graphicsDeviceVersion);
              }
            });
  }

  std::string file_;
  // Refers to the caller's vector, which must outlive the reader. It may already hold entries, so
  // checks compare sizes instead of testing for empty.
  std::vector<DataError>& errors_;
  json physicsJson_;
};

// Built on first use, so a lookup made before any SetCurrent, even during static initialisation,
// sees the defaults.
ProjectSettings& CurrentStorage() {
  static ProjectSettings settings = ProjectSettings::Defaults();
  return settings;
}

}  // namespace

// Also the starting point of Parse, so these layer names apply when a document has no layers
// member.
ProjectSettings ProjectSettings::Defaults() {
  ProjectSettings s;
  s.layers[0] = "Default";
  s.layers[1] = "TransparentFX";
  s.layers[2] = "Ignore Raycast";
  s.layers[4] = "Water";
  s.layers[5] = "UI";
  return s;
}

// Appends to errors without clearing it and returns settings even when problems were found, so the
// caller must look at errors before using the result.
ProjectSettings ProjectSettings::Parse(const nlohmann::json& document, std::string_view fileLabel,
                                       std::vector<DataError>& errors) {
  ProjectSettings s = Defaults();
  s.tags.clear();
  SettingsReader reader(std::string(fileLabel), errors);
  reader.Read(document, s);
  // The default tags come back only when the document has no tags member; a present but malformed
  // one keeps what ReadTags produced.
  if (!document.is_object() || !document.contains("tags")) s.tags = Defaults().tags;
  return s;
}

// Logs every problem but throws only the first. The throw copies it, so it outlives the local
// vector.
ProjectSettings ProjectSettings::Parse(const nlohmann::json& document, std::string_view fileLabel) {
  std::vector<DataError> errors;
  ProjectSettings s = Parse(document, fileLabel, errors);
  if (!errors.empty()) {
    for (const DataError& e : errors) Debug::LogError(e.what());
    throw errors.front();
  }
  return s;
}

ProjectSettings ProjectSettings::LoadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    DataError e(file.string(), "", "", "", "cannot open the project settings");
    Debug::LogError(e.what());
    throw e;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string syntaxError;
  std::optional<json> doc = detail::ParseJsonDocument(text, syntaxError);
  if (!doc) {
    DataError e(file.string(), "", "", "", syntaxError);
    Debug::LogError(e.what());
    throw e;
  }
  return Parse(*doc, file.string());
}

const ProjectSettings& ProjectSettings::Current() { return CurrentStorage(); }
// Assigns into the same object, so a reference from Current() stays valid but shows the new
// values. References to elements inside its lists may not survive.
void ProjectSettings::SetCurrent(ProjectSettings settings) { CurrentStorage() = std::move(settings); }
void ProjectSettings::ResetCurrent() { CurrentStorage() = Defaults(); }

// Gives the position in the scenes list, or -1 when the name is not listed.
int ProjectSettings::SceneIndex(std::string_view sceneName) const {
  for (std::size_t i = 0; i < scenes.size(); ++i)
    if (scenes[i] == sceneName) return static_cast<int>(i);
  return -1;
}

bool ProjectSettings::HasTag(std::string_view tag) const {
  for (const std::string& t : tags)
    if (t == tag) return true;
  return false;
}

int ProjectSettings::NameToLayer(std::string_view layerName) const {
  // Unnamed slots hold empty strings, so without this an empty name would match the first of them.
  if (layerName.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i)
    if (layers[static_cast<std::size_t>(i)] == layerName) return i;
  return -1;
}

// Returns a reference, so an out-of-range layer needs a static string to refer to. Callers cannot
// tell it from an unnamed layer.
const std::string& ProjectSettings::LayerToName(int layer) const {
  static const std::string kEmpty;
  if (layer < 0 || layer >= kLayerCount) return kEmpty;
  return layers[static_cast<std::size_t>(layer)];
}

int ProjectSettings::ExecutionOrderOf(std::string_view typeName) const {
  for (const auto& [name, order] : executionOrder)
    if (name == typeName) return order;
  return 0;
}

// Pairs are stored in the order they were written, so both orders are compared: a stored (4, 5)
// also stops 5 against 4. Pairs not listed collide.
bool ProjectSettings::LayersCollide(int a, int b) const {
  for (const auto& [x, y] : physics.ignoreCollisions)
    if ((x == a && y == b) || (x == b && y == a)) return false;
  return true;
}

int LayerMask::NameToLayer(std::string_view layerName) { return ProjectSettings::Current().NameToLayer(layerName); }

std::string LayerMask::LayerToName(int layer) { return ProjectSettings::Current().LayerToName(layer); }

// Sets one bit per known name and skips unknown ones. With the default layers, "Default" and "UI"
// give 1 + 32 = 33. The shift is unsigned so that layer 31 is well defined; its mask comes back as
// a negative int.
int LayerMask::GetMask(std::initializer_list<std::string_view> layerNames) {
  std::uint32_t mask = 0;
  for (std::string_view name : layerNames) {
    const int layer = NameToLayer(name);
    if (layer >= 0) mask |= 1u << layer;
  }
  return static_cast<int>(mask);
}

namespace detail {
bool IsKnownTag(std::string_view tag) { return ProjectSettings::Current().HasTag(tag); }
}  // namespace detail

}  // namespace engine
