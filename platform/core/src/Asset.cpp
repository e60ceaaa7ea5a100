/*
 * Turns a reference such as "ui/button" into a loaded object by trying the registered suffixes in
 * a fixed order against the data directory. Kinds and loaded objects sit in one process-wide
 * RegistryState, and the built-in kinds are registered on first use. Load looks in the cache
 * before the disk, then hands the file to the kind's loader, which reads it and records its errors
 * through an AssetLoadContext.
 */
#include "engine/Asset.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "JsonText.h"
#include "SceneLoader.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/JsonAsset.h"
#include "engine/TextAsset.h"

namespace engine {

namespace {

// The trial order of the data layout; suffixes not listed come after, in registration order.
constexpr std::string_view kKindOrder[] = {
    ".mat.json", ".mesh.json", ".mesh", ".sprite.json", ".png", ".curve.json", ".clip.json", ".anim.json",
    ".controller.json", ".font.json", ".mixer.json", ".rendertexture.json", ".data.json", ".txt", ".csv", ".bytes", ".prefab.json"};

// Suffix and type together identify a kind, so one suffix may serve several types. The rank sets
// the trial order; the sequence breaks ties and identifies the kind in cache keys.
struct Kind {
  std::string suffix;
  std::type_index type = typeid(void);
  AssetRegistry::Loader loader;
  std::size_t rank = 0;
  std::size_t sequence = 0;
};

struct RegistryState {
  std::vector<Kind> kinds;  // sorted by rank, then sequence
  std::size_t nextSequence = 0;
  bool builtinsRegistered = false;
  std::map<std::string, Ref<Object>, std::less<>> cache;  // "<file label>|<kind sequence>"
};

RegistryState& State() {
  static RegistryState state;
  return state;
}

// ".mat.json" gives 0; a suffix outside the table gives the table's length, 17, and so sorts after
// all listed ones.
std::size_t RankOf(std::string_view suffix) {
  const std::size_t n = std::size(kKindOrder);
  for (std::size_t i = 0; i < n; ++i)
    if (kKindOrder[i] == suffix) return i;
  return n;
}

Ref<Object> LoadTextAsset(AssetLoadContext& c) {
  std::optional<std::string> bytes = c.ReadBytes();
  if (!bytes) return {};
  return Ref<Object>(Object::New<TextAsset>(c.name(), std::move(*bytes)));
}

void EnsureBuiltins() {
  RegistryState& s = State();
  if (s.builtinsRegistered) return;
  // Set before registering, so a nested call would return at once.
  s.builtinsRegistered = true;
  for (const char* suffix : {".txt", ".csv", ".bytes"}) AssetRegistry::RegisterKindErased(suffix, typeid(TextAsset), &LoadTextAsset);
  detail::RegisterPrefabKind();
  detail::RegisterJsonAssetKind();
}

// Without a list from the caller the errors go to the log. The source is emptied either way, since
// its elements may have been moved from.
void Report(std::vector<DataError>& from, std::vector<DataError>* into) {
  for (DataError& e : from) {
    if (into) into->push_back(std::move(e));
    else Debug::LogError(e.what());
  }
  from.clear();
}

}  // namespace

AssetLoadContext::AssetLoadContext(std::filesystem::path path, std::string reference, std::string fileLabel)
    : path_(std::move(path)), reference_(std::move(reference)) {
  fields_.file = std::move(fileLabel);
}

// The last path segment: "ui/icons/gear" gives "gear".
std::string AssetLoadContext::name() const {
  const std::size_t slash = reference_.rfind('/');
  return slash == std::string::npos ? reference_ : reference_.substr(slash + 1);
}

// Puts the field name in place for this one error and then restores the previous one, so a
// loader's position in the document is kept.
void AssetLoadContext::Error(std::string field, std::string message) {
  const std::string saved = fields_.field;
  fields_.field = std::move(field);
  fields_.Error(std::move(message));
  fields_.field = saved;
}

// An empty result means that the error is already recorded. An empty file is no error and gives an
// empty string.
std::optional<std::string> AssetLoadContext::ReadBytes() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    Error("", "cannot open the file");
    return std::nullopt;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    Error("", "cannot read the file");
    return std::nullopt;
  }
  return bytes;
}

// Each failure records one error and gives nullopt; a returned document is an object whose format
// is 1.
std::optional<nlohmann::json> AssetLoadContext::ReadJson() {
  std::optional<std::string> bytes = ReadBytes();
  if (!bytes) return std::nullopt;
  std::string syntaxError;
  std::optional<nlohmann::json> parsed = detail::ParseJsonDocument(*bytes, syntaxError);
  if (!parsed) {
    Error("", syntaxError);
    return std::nullopt;
  }
  nlohmann::json& doc = *parsed;
  if (!doc.is_object()) {
    Error("", "expected a JSON object");
    return std::nullopt;
  }
  if (!doc.contains("format")) {
    Error("format", "missing");
    return std::nullopt;
  }
  // A format given as the string "1" is refused as well.
  if (doc["format"] != 1) {
    Error("format", "unsupported format (expected 1)");
    return std::nullopt;
  }
  return doc;
}

void AssetRegistry::RegisterKindErased(std::string suffix, std::type_index type, Loader loader) {
  RegistryState& s = State();
  // Registering the same suffix and type again swaps only the loader. Rank and sequence stay, so
  // the trial order and cache keys hold, and objects already cached are still served.
  for (Kind& k : s.kinds)
    if (k.suffix == suffix && k.type == type) {
      k.loader = std::move(loader);
      return;
    }
  Kind k{suffix, type, std::move(loader), RankOf(suffix), s.nextSequence++};
  s.kinds.push_back(std::move(k));
  std::stable_sort(s.kinds.begin(), s.kinds.end(), [](const Kind& a, const Kind& b) {
    return a.rank != b.rank ? a.rank < b.rank : a.sequence < b.sequence;
  });
}

// Lets through names like "ui/button.v2" and refuses "/a", "a//b", "a/" and "../a", so the joined
// path has no root and no parent steps.
bool AssetRegistry::IsValidName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == '/' || c == '-';
    if (!ok) return false;
  }
  std::size_t start = 0;
  // The <= gives a trailing slash its empty last part: for "a/", start reaches 2, equal to the
  // size, and the part is empty.
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// Returns the first object that satisfies fits. The missing flag stays true only when no suffix
// had a file or a live cached object; a refused name, a failed load or an object that does not fit
// clears it.
Ref<Object> AssetRegistry::Load(std::string_view reference, const std::function<bool(const Object&)>& fits,
                                std::vector<DataError>* errors, bool* missing) {
  EnsureBuiltins();
  if (missing) *missing = true;
  if (!IsValidName(reference)) {
    std::vector<DataError> refused{DataError(std::string(reference), "", "", "", "refused asset name")};
    Report(refused, errors);
    if (missing) *missing = false;
    return {};
  }
  RegistryState& s = State();
  const std::filesystem::path dataDir = detail::DataDirectory();
  const std::vector<Kind> kinds = s.kinds;  // a loader may register kinds or load other assets
  for (const Kind& kind : kinds) {
    const std::string label = std::string(reference) + kind.suffix;
    const std::string key = label + "|" + std::to_string(kind.sequence);
    if (auto it = s.cache.find(key); it != s.cache.end()) {
      // The handle reads null once its object has been destroyed; the entry is then dropped and
      // the file loaded again.
      if (Object* o = it->second.get()) {
        if (missing) *missing = false;
        if (fits(*o)) return it->second;
        continue;
      }
      s.cache.erase(it);
    }
    const std::filesystem::path file = dataDir / label;
    std::error_code ec;
    // A path that cannot be examined counts as absent, and the next suffix is tried.
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    if (missing) *missing = false;
    AssetLoadContext context(file, std::string(reference), label);
    Ref<Object> loaded = kind.loader(context);
    std::vector<DataError> problems = context.errors();
    if (!problems.empty() || !loaded) {
      // An object returned along with errors is destroyed, so it is neither cached nor handed out.
      // The first file that fails ends the search; later suffixes are not tried.
      if (loaded) Object::DestroyImmediate(loaded);
      if (problems.empty()) problems.emplace_back(label, "", "", "", "the asset could not be loaded");
      Report(problems, errors);
      return {};
    }
    if (loaded->name().empty()) loaded->set_name(context.name());
    // Cached before fits is asked, so an object unsuited to this request is there for one that
    // wants its type.
    s.cache[key] = loaded;
    if (fits(*loaded)) return loaded;
  }
  return {};
}

std::vector<std::string> AssetRegistry::Suffixes() {
  EnsureBuiltins();
  std::vector<std::string> out;
  for (const Kind& k : State().kinds) out.push_back(k.suffix);
  return out;
}

// Only forgets the handles; the next Load of a name reads its file again and makes a new object.
void AssetRegistry::ClearCache() { State().cache.clear(); }

namespace detail {
std::filesystem::path DataDirectory() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->options().dataDir : std::filesystem::path("data");
}
}  // namespace detail

}  // namespace engine
