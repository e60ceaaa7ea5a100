/*
 * Turns asset files into engine objects and connects rendering to the engine. Install picks the
 * backend, resets the state, loads the shader files and hooks RenderFrame into the rendering
 * phase; a static reset repeats the resetting and loading. RegisterTypes ties file suffixes to the
 * loaders, which read through an AssetLoadContext, report problems to it and return an empty
 * reference when nothing can be built. Both mesh formats meet in BuildMesh, which makes the checks
 * they share. Loading a shader fills the Shader registry as well as the program table in the
 * render state.
 */
#include "engine/EngineShutdown.h"
#include <cstring>
#include <filesystem>

#include "RenderBackend.h"
#include "RenderState.h"
#include "engine/Asset.h"
#include "engine/Engine.h"
#include "engine/FieldCodec.h"
#include "engine/Log.h"
#include "engine/Reflection.h"
#include "engine/Render.h"

namespace engine::render {

namespace {

using nlohmann::json;

// The length must match exactly. When a later entry is not a number, the ones before it have
// already been written, so out may be used only after a true result.
bool ReadFloats(const json& j, float* out, std::size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

// Success is judged by whether the codec added to the shared error list, not by the list being
// empty, since earlier fields may have failed already. The field label is swapped in for the read
// and put back afterwards, so the caller's own label survives.
std::optional<Color> ReadColor(const json& j, AssetLoadContext& c, const std::string& field) {
  Color out;
  FieldReadContext& f = c.fields();
  const std::size_t before = f.errors.size();
  const std::string saved = f.field;
  f.field = field;
  FieldCodec<Color>::Read(j, out, f);
  f.field = saved;
  if (f.errors.size() != before) return std::nullopt;
  return out;
}

// An empty result means that the JSON does not fit the type. Float, Range and Int share the
// default branch and are all stored as a float. A texture has no literal value here, so a Texture
// property in LoadShader must leave its default out or give null.
std::optional<ShaderValue> ReadTypedValue(ShaderPropertyType type, const json& j) {
  float v[16];
  switch (type) {
    case ShaderPropertyType::Color:
      if (ReadFloats(j, v, 4)) return ShaderValue(Color(v[0], v[1], v[2], v[3]));
      return std::nullopt;
    case ShaderPropertyType::Vector:
      if (ReadFloats(j, v, 4)) return ShaderValue(Vector4(v[0], v[1], v[2], v[3]));
      return std::nullopt;
    case ShaderPropertyType::Matrix:
      if (ReadFloats(j, v, 16)) {
        Matrix4x4 m;
        // The 16 numbers are taken row by row, so v[7] lands in m(1, 3).
        for (int r = 0; r < 4; ++r)
          for (int col = 0; col < 4; ++col) m(r, col) = v[r * 4 + col];
        return ShaderValue(m);
      }
      return std::nullopt;
    case ShaderPropertyType::Texture: return std::nullopt;
    default:
      if (j.is_number()) return ShaderValue(j.get<float>());
      return std::nullopt;
  }
}

// Type names accepted in shader files, shared by the properties and the globals; the match is
// case-sensitive.
const std::pair<const char*, ShaderPropertyType> kPropertyTypes[] = {
    {"Color", ShaderPropertyType::Color},     {"Vector", ShaderPropertyType::Vector},
    {"Float", ShaderPropertyType::Float},     {"Range", ShaderPropertyType::Range},
    {"Texture", ShaderPropertyType::Texture}, {"Matrix", ShaderPropertyType::Matrix},
    {"Int", ShaderPropertyType::Int}};

// Looks a text up in a table of names and values. A missing key leaves out at the default it came
// in with; an unknown name or a non-string leaves it alone too, but reports an error. The accepted
// names in that error come from the same table, so a new choice is added in one place.
template <class E, std::size_t N>
void ReadChoice(const json& d, const char* key, AssetLoadContext& c, const std::pair<const char*, E> (&table)[N], E& out) {
  if (!d.contains(key)) return;
  const json& v = d[key];
  for (const auto& [text, value] : table)
    if (v.is_string() && v.get<std::string>() == text) {
      out = value;
      return;
    }
  std::string names;
  for (const auto& entry : table) names += std::string(names.empty() ? "" : ", ") + entry.first;
  c.Error(key, "expected one of " + names);
}

// The drawing part of a stub: "program" (a GLSL file beside the stubs), "defines", "queue", "blend", "cull",
// "ztest", "zwrite" and "globals" (defaults of global properties, as in "properties").
void ReadProgramInfo(const json& d, AssetLoadContext& c, detail::ProgramInfo& info) {
  using detail::BlendMode;
  using detail::CullMode;
  using detail::DepthTest;
  static const std::pair<const char*, BlendMode> kBlend[] = {{"off", BlendMode::Off},
                                                             {"alpha", BlendMode::Alpha},
                                                             {"additive", BlendMode::Additive},
                                                             {"premultiplied", BlendMode::Premultiplied},
                                                             {"multiply", BlendMode::Multiply}};
  static const std::pair<const char*, CullMode> kCull[] = {{"back", CullMode::Back}, {"front", CullMode::Front},
                                                           {"off", CullMode::Off}};
  static const std::pair<const char*, DepthTest> kDepth[] = {{"lequal", DepthTest::LessEqual},
                                                             {"always", DepthTest::Always},
                                                             {"less", DepthTest::Less},
                                                             {"equal", DepthTest::Equal}};
  if (d.contains("program")) {
    const json& p = d["program"];
    const std::string text = p.is_string() ? p.get<std::string>() : std::string();
    // Neither a dot nor a slash passes, so the name can carry no extension and no folder.
    if (text.empty() || text.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
      c.Error("program", "expected the name of a GLSL file (lower-case letters, digits, '_')");
    else
      info.program = text;
  }
  if (d.contains("defines")) {
    if (!d["defines"].is_array()) c.Error("defines", "expected an array of names");
    // After the error above, a value that is not an array is replaced by an empty one, so the loop
    // does nothing. Bad entries are reported and skipped, and the good ones are kept in file
    // order.
    for (const json& v : d["defines"].is_array() ? d["defines"] : json::array()) {
      if (!v.is_string() || v.get<std::string>().empty()) c.Error("defines", "expected an array of names");
      else info.defines.push_back(v.get<std::string>());
    }
  }
  if (d.contains("queue")) {
    if (!d["queue"].is_number_integer() || d["queue"].get<int>() < 0 || d["queue"].get<int>() > 5000)
      c.Error("queue", "expected an integer in [0, 5000]");
    else
      info.queue = d["queue"].get<int>();
  }
  ReadChoice(d, "blend", c, kBlend, info.blend);
  ReadChoice(d, "cull", c, kCull, info.cull);
  ReadChoice(d, "ztest", c, kDepth, info.ztest);
  if (d.contains("zwrite")) {
    if (!d["zwrite"].is_boolean()) c.Error("zwrite", "expected true or false");
    else info.zwrite = d["zwrite"].get<bool>();
  }
  if (d.contains("globals")) {
    if (!d["globals"].is_object()) {
      c.Error("globals", "expected an object");
      return;
    }
    for (const auto& [name, spec] : d["globals"].items()) {
      const std::string field = "globals." + name;
      // The size and the type of spec[0] are tested before the lookup reads it as a string. A
      // malformed entry ends at the same end marker as an unknown type name, so one error serves
      // both.
      const auto* it = spec.is_array() && spec.size() == 2 && spec[0].is_string()
                           ? std::find_if(std::begin(kPropertyTypes), std::end(kPropertyTypes),
                                          [&](const auto& p) { return spec[0].get<std::string>() == p.first; })
                           : std::end(kPropertyTypes);
      if (it == std::end(kPropertyTypes)) {
        c.Error(field, "expected [type, default]");
        continue;
      }
      // Unlike a property, a global needs a default, because the value is stored at once under the
      // id of its name.
      if (auto v = ReadTypedValue(it->second, spec[1])) info.globalDefaults.Set(Shader::PropertyToID(name), *v);
      else c.Error(field, "the default does not fit the type");
    }
  }
}

// Only an unreadable document or a bad name ends the load at once. Other problems are collected,
// so one load can report several, and nothing is stored or registered unless c.ok() holds at the
// end.
Ref<Shader> LoadShader(AssetLoadContext& c) {
  auto doc = c.ReadJson();
  if (!doc) return {};
  const json& d = *doc;
  if (!d.contains("name") || !d["name"].is_string() || d["name"].get<std::string>().empty()) {
    c.Error("name", "expected a non-empty string");
    return {};
  }
  int passCount = 1;
  if (d.contains("passCount")) {
    if (!d["passCount"].is_number_integer() || d["passCount"].get<int>() < 1)
      c.Error("passCount", "expected an integer of at least 1");
    else
      passCount = d["passCount"].get<int>();
  }
  std::vector<ShaderPropertyDecl> props;
  if (d.contains("properties")) {
    if (!d["properties"].is_object()) {
      c.Error("properties", "expected an object");
    } else {
      for (const auto& [name, spec] : d["properties"].items()) {
        const std::string field = "properties." + name;
        if (!spec.is_array() || spec.empty() || !spec[0].is_string()) {
          c.Error(field, "expected [type, default]");
          continue;
        }
        const std::string typeName = spec[0].get<std::string>();
        const auto* it = std::find_if(std::begin(kPropertyTypes), std::end(kPropertyTypes),
                                      [&](const auto& p) { return typeName == p.first; });
        if (it == std::end(kPropertyTypes)) {
          c.Error(field, "unknown property type '" + typeName + "'");
          continue;
        }
        ShaderPropertyDecl decl{name, it->second, std::nullopt};
        // A default that is absent or null leaves defaultValue empty without an error, as in
        // ["Texture"] or ["Texture", null]. Only a value that is present has to fit the type.
        if (spec.size() > 1 && !spec[1].is_null()) {
          decl.defaultValue = ReadTypedValue(decl.type, spec[1]);
          if (!decl.defaultValue) c.Error(field, "the default does not fit the type " + typeName);
        }
        // Reached even when the default did not fit; the error already reported makes the c.ok()
        // test below drop the whole list.
        props.push_back(std::move(decl));
      }
    }
  }
  detail::ProgramInfo info;
  ReadProgramInfo(d, c, info);
  if (!c.ok()) return {};
  const std::string name = d["name"].get<std::string>();
  // Keyed by the shader's own name, not by the file name, so a later file that declares the same
  // name replaces this entry.
  detail::S().programs[name] = std::move(info);
  return Shader::Register(name, passCount, std::move(props));
}

// An unknown shader only causes a warning: the material is still made, with an empty shader
// reference, and still takes its values. A bad entry is reported and skipped while the rest is
// applied, and the material is returned even then. Only an unreadable document or a shader that is
// not a string gives an empty result.
Ref<Material> LoadMaterial(AssetLoadContext& c) {
  auto doc = c.ReadJson();
  if (!doc) return {};
  const json& d = *doc;
  Ref<Shader> shader;
  if (d.contains("shader") && !d["shader"].is_null()) {
    if (!d["shader"].is_string()) {
      c.Error("shader", "expected a shader name");
      return {};
    }
    shader = Shader::Find(d["shader"].get<std::string>());
    if (!shader)
      Debug::LogWarning(c.fileLabel() + ": unknown shader '" + d["shader"].get<std::string>() + "'");
  }
  Ref<Material> m = Object::New<Material>(shader);
  m->set_name(c.name());
  // Runs a handler for each entry of an optional object and builds the label for its errors, so an
  // entry "tint" under "colors" is reported as colors.tint. Returning c.Error(...) reports and
  // leaves in one step, here and in the handlers below.
  auto section = [&](const char* key, auto&& each) {
    if (!d.contains(key)) return;
    if (!d[key].is_object()) return c.Error(key, "expected an object");
    for (const auto& [name, value] : d[key].items()) each(std::string(key) + "." + name, name, value);
  };
  section("colors", [&](const std::string& field, const std::string& name, const json& v) {
    if (auto col = ReadColor(v, c, field)) m->SetColor(name, *col);
  });
  section("floats", [&](const std::string& field, const std::string& name, const json& v) {
    if (!v.is_number()) return c.Error(field, "expected a number");
    m->SetFloat(name, v.get<float>());
  });
  section("vectors", [&](const std::string& field, const std::string& name, const json& v) {
    float f[4];
    if (!ReadFloats(v, f, 4)) return c.Error(field, "expected [x, y, z, w]");
    m->SetVector(name, Vector4(f[0], f[1], f[2], f[3]));
  });
  section("textures", [&](const std::string& field, const std::string& name, const json& v) {
    // An explicit null sets an empty texture, whereas a name that is left out is not set at all.
    if (v.is_null()) return m->SetTexture(name, Ref<Texture>());
    if (!v.is_string()) return c.Error(field, "expected an asset reference");
    m->SetTexture(name, c.LoadDependency<Texture>(v.get<std::string>(), field));
  });
  if (d.contains("keywords")) {
    if (!d["keywords"].is_array()) {
      c.Error("keywords", "expected an array of strings");
    } else {
      for (const json& k : d["keywords"]) {
        if (!k.is_string()) c.Error("keywords", "expected an array of strings");
        else m->EnableKeyword(k.get<std::string>());
      }
    }
  }
  if (d.contains("renderQueue")) {
    if (!d["renderQueue"].is_number_integer()) c.Error("renderQueue", "expected an integer");
    else m->set_renderQueue(d["renderQueue"].get<int>());
  }
  if (d.contains("enableInstancing")) {
    if (!d["enableInstancing"].is_boolean()) c.Error("enableInstancing", "expected true or false");
    else m->set_enableInstancing(d["enableInstancing"].get<bool>());
  }
  return m;
}

// Reads an optional array whose entries each hold exactly N numbers and turns each into a V
// through make. A missing key is a success that leaves out empty. The first bad entry ends the
// read and is named by its index, such as normals[7]; the entries before it stay in out, so the
// caller has to drop everything on false.
template <std::size_t N, class V, class Make>
bool ReadArray(const json& d, const char* key, AssetLoadContext& c, std::vector<V>& out, Make make) {
  if (!d.contains(key)) return true;
  const json& a = d[key];
  if (!a.is_array()) {
    c.Error(key, "expected an array");
    return false;
  }
  out.reserve(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    float f[N];
    if (!ReadFloats(a[i], f, N)) {
      c.Error(std::string(key) + "[" + std::to_string(i) + "]", "expected " + std::to_string(N) + " numbers");
      return false;
    }
    out.push_back(make(f));
  }
  return true;
}

// Takes indices singly, as nested triangles or mixed: [0, 1, 2, [2, 1, 3]] gives 0 1 2 2 1 3. The
// vector must arrive empty, because the multiple-of-3 test at the end covers all of it. Whether
// the indices exist is left to BuildMesh, which knows the vertex count.
bool ReadSubmesh(const json& s, std::size_t index, AssetLoadContext& c, std::vector<int>& out) {
  const std::string field = "submeshes[" + std::to_string(index) + "]";
  if (!s.is_array()) {
    c.Error(field, "expected an array of indices");
    return false;
  }
  for (const json& e : s) {
    if (e.is_array()) {
      if (e.size() != 3) {
        c.Error(field, "a triangle has three indices");
        return false;
      }
      for (const json& i : e) {
        if (!i.is_number_unsigned()) {
          c.Error(field, "indices are non-negative integers");
          return false;
        }
        out.push_back(i.get<int>());
      }
    } else if (e.is_number_unsigned()) {
      out.push_back(e.get<int>());
    } else {
      c.Error(field, "indices are non-negative integers");
      return false;
    }
  }
  // Nested triangles add three at a time, so only single indices can fail here: [[0, 1, 2], 3]
  // gives 4 indices and is refused.
  if (out.size() % 3 != 0) {
    c.Error(field, "the index count is not a multiple of 3");
    return false;
  }
  return true;
}

// Carries the data of either mesh reader to BuildMesh. An attribute must be empty or as long as
// vertices, which is checked there and not while reading. BuildMesh moves the vectors out, so the
// struct is spent afterwards.
struct MeshArrays {
  std::vector<Vector3> vertices, normals;
  std::vector<Vector4> tangents;
  std::vector<Vector2> uv, uv2;
  std::vector<Color> colors;
  std::vector<std::vector<int>> submeshes;
};

// Checks the arrays and makes the mesh from them. All the checks come before Object::New, so a
// refused mesh leaves no object behind, and an error reported earlier to the same context stops it
// too.
Ref<Mesh> BuildMesh(MeshArrays& a, AssetLoadContext& c) {
  const std::size_t n = a.vertices.size();
  auto check = [&](std::size_t size, const char* key) {
    // Zero entries means that the attribute is absent: with 4 vertices, 0 or 4 uv entries pass and
    // 3 are refused.
    if (size != 0 && size != n)
      c.Error(key, std::to_string(size) + " entries for " + std::to_string(n) + " vertices");
  };
  check(a.normals.size(), "normals");
  check(a.tangents.size(), "tangents");
  check(a.uv.size(), "uv");
  check(a.uv2.size(), "uv2");
  check(a.colors.size(), "colors");
  // The test for negative values also catches the -1 that LoadMeshBinary stores for an index too
  // large for an int.
  for (std::size_t s = 0; s < a.submeshes.size(); ++s)
    for (int i : a.submeshes[s])
      if (i < 0 || static_cast<std::size_t>(i) >= n) {
        c.Error("submeshes[" + std::to_string(s) + "]", "index " + std::to_string(i) + " is outside the " +
                                                            std::to_string(n) + " vertices");
        // Leaves only the inner loop: one error per submesh is enough, and the later submeshes are
        // still checked.
        break;
      }
  if (!c.ok()) return {};
  Ref<Mesh> m = Object::New<Mesh>();
  m->set_name(c.name());
  m->set_vertices(std::move(a.vertices));
  m->set_normals(std::move(a.normals));
  m->set_tangents(std::move(a.tangents));
  m->set_uv(std::move(a.uv));
  m->set_uv2(std::move(a.uv2));
  m->set_colors(std::move(a.colors));
  // A file without submeshes still gives a mesh with one, which is empty, so the count set next is
  // at least 1.
  if (a.submeshes.empty()) a.submeshes.emplace_back();
  m->set_subMeshCount(static_cast<int>(a.submeshes.size()));
  for (std::size_t s = 0; s < a.submeshes.size(); ++s) m->SetTriangles(std::move(a.submeshes[s]), static_cast<int>(s), false);
  // Done once, after the vertices and every submesh are in place.
  m->RecalculateBounds();
  return m;
}

Ref<Mesh> LoadMeshJson(AssetLoadContext& c) {
  auto doc = c.ReadJson();
  if (!doc) return {};
  const json& d = *doc;
  MeshArrays a;
  // The chain stops at the first array that fails, so one bad entry is not followed by errors
  // about the other arrays. A missing "vertices" reads as zero vertices, which BuildMesh accepts
  // only if the other attributes are empty and no submesh has an index.
  bool ok = ReadArray<3>(d, "vertices", c, a.vertices, [](const float* f) { return Vector3(f[0], f[1], f[2]); }) &&
            ReadArray<3>(d, "normals", c, a.normals, [](const float* f) { return Vector3(f[0], f[1], f[2]); }) &&
            ReadArray<4>(d, "tangents", c, a.tangents, [](const float* f) { return Vector4(f[0], f[1], f[2], f[3]); }) &&
            ReadArray<2>(d, "uv", c, a.uv, [](const float* f) { return Vector2(f[0], f[1]); }) &&
            ReadArray<2>(d, "uv2", c, a.uv2, [](const float* f) { return Vector2(f[0], f[1]); }) &&
            ReadArray<4>(d, "colors", c, a.colors, [](const float* f) { return Color(f[0], f[1], f[2], f[3]); });
  if (!ok) return {};
  if (d.contains("submeshes")) {
    if (!d["submeshes"].is_array()) {
      c.Error("submeshes", "expected an array of submeshes");
      return {};
    }
    for (std::size_t s = 0; s < d["submeshes"].size(); ++s) {
      // Added before reading, so that back() is the list being filled and its position equals s,
      // the number used in error labels.
      a.submeshes.emplace_back();
      if (!ReadSubmesh(d["submeshes"][s], s, c, a.submeshes.back())) return {};
    }
  }
  return BuildMesh(a, c);
}

// Binary mesh: "SBMS", then little-endian uint32 version (1), vertexCount, attribute flags (1 normals,
// 2 tangents, 4 uv, 8 uv2, 16 colors), submeshCount, one index count per submesh; then the float arrays
// in that order (vertices first) and the uint32 indices.
class ByteReader {
public:
  // Only a reference is kept, so the string must outlive the reader. A read that would pass the
  // end returns false and leaves the position where it was.
  explicit ByteReader(const std::string& bytes) : bytes_(bytes) {}
  bool U32(std::uint32_t& out) {
    if (pos_ + 4 > bytes_.size()) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + pos_);
    // Put together byte by byte, so neither the byte order of the machine nor the alignment of the
    // data matters: the bytes 2C 01 00 00 give 0x12C, which is 300.
    out = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
          static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    pos_ += 4;
    return true;
  }
  bool F32(float& out) {
    std::uint32_t u = 0;
    if (!U32(u)) return false;
    // Copies the bit pattern; a cast between the pointer types would break the aliasing rules. It
    // relies on a float of 4 bytes.
    std::memcpy(&out, &u, 4);
    return true;
  }
  // The subtraction cannot wrap, because pos_ does not go past the size.
  std::size_t remaining() const { return bytes_.size() - pos_; }
  bool Skip(std::size_t n) {
    if (pos_ + n > bytes_.size()) return false;
    pos_ += n;
    return true;
  }

private:
  const std::string& bytes_;
  std::size_t pos_ = 0;
};

// Reserves room for count entries before reading anything, so the caller must have checked count
// against the bytes that are left. A false result means that the data ran out, and out then holds
// only the entries read so far.
template <std::size_t N, class V, class Make>
bool ReadBinaryArray(ByteReader& r, std::size_t count, std::vector<V>& out, Make make) {
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    float f[N];
    for (std::size_t k = 0; k < N; ++k)
      if (!r.F32(f[k])) return false;
    out.push_back(make(f));
  }
  return true;
}

// The format has no offsets: each block starts where the one before it ended, so the reads must
// keep the file's order. Counts from the header are compared with the bytes left before they size
// a vector or drive a loop. Index values are only converted here; BuildMesh checks their range.
Ref<Mesh> LoadMeshBinary(AssetLoadContext& c) {
  auto bytes = c.ReadBytes();
  if (!bytes) return {};
  if (bytes->size() < 4 || bytes->compare(0, 4, "SBMS") != 0) {
    c.Error("", "not a binary mesh (bad magic)");
    return {};
  }
  ByteReader r(*bytes);
  // Steps over the magic; the size test above has made sure that these 4 bytes exist.
  r.Skip(4);
  std::uint32_t version = 0, count = 0, flags = 0, subCount = 0;
  if (!r.U32(version) || !r.U32(count) || !r.U32(flags) || !r.U32(subCount)) {
    c.Error("", "truncated header");
    return {};
  }
  if (version != 1) {
    c.Error("version", "unsupported version " + std::to_string(version));
    return {};
  }
  // A vertex takes three floats, 12 bytes, so with 100 bytes left at most 8 vertices can be real.
  // Dividing the remainder, instead of multiplying the count, cannot overflow. This is only an
  // upper bound, as other blocks share those bytes; data that is too short after all is found
  // while reading.
  if (subCount > 1024 || count > r.remaining() / 12) {
    c.Error("", "counts exceed the file size");
    return {};
  }
  std::vector<std::uint32_t> indexCounts(subCount);
  for (auto& n : indexCounts)
    if (!r.U32(n)) {
      c.Error("", "truncated header");
      return {};
    }
  MeshArrays a;
  auto v3 = [](const float* f) { return Vector3(f[0], f[1], f[2]); };
  bool ok = ReadBinaryArray<3>(r, count, a.vertices, v3);
  // A block is present only if its bit is set, and no further block is read once ok is false. With
  // flags 5, which is 1 + 4, the vertices are followed by normals and uv.
  if (ok && (flags & 1u)) ok = ReadBinaryArray<3>(r, count, a.normals, v3);
  if (ok && (flags & 2u)) ok = ReadBinaryArray<4>(r, count, a.tangents, [](const float* f) { return Vector4(f[0], f[1], f[2], f[3]); });
  if (ok && (flags & 4u)) ok = ReadBinaryArray<2>(r, count, a.uv, [](const float* f) { return Vector2(f[0], f[1]); });
  if (ok && (flags & 8u)) ok = ReadBinaryArray<2>(r, count, a.uv2, [](const float* f) { return Vector2(f[0], f[1]); });
  if (ok && (flags & 16u)) ok = ReadBinaryArray<4>(r, count, a.colors, [](const float* f) { return Color(f[0], f[1], f[2], f[3]); });
  for (std::size_t s = 0; ok && s < subCount; ++s) {
    // An index takes 4 bytes. With 40 bytes left at most 10 fit, so a count of 12 is refused
    // although it is a multiple of 3, and 9 passes. This also bounds the loop below.
    if (indexCounts[s] % 3 != 0 || indexCounts[s] > r.remaining() / 4) {
      c.Error("submeshes[" + std::to_string(s) + "]", "bad index count " + std::to_string(indexCounts[s]));
      return {};
    }
    a.submeshes.emplace_back();
    for (std::uint32_t i = 0; i < indexCounts[s]; ++i) {
      std::uint32_t index = 0;
      if (!r.U32(index)) ok = false;
      // A value above the largest int becomes -1, which BuildMesh then reports as outside the
      // vertices.
      a.submeshes.back().push_back(index > 0x7FFFFFFFu ? -1 : static_cast<int>(index));
    }
  }
  if (!ok) {
    c.Error("", "truncated data");
    return {};
  }
  // Bytes left over are an error as well, which catches a header whose flags or counts describe
  // less than the file holds.
  if (r.remaining() != 0) {
    c.Error("", std::to_string(r.remaining()) + " unexpected bytes after the data");
    return {};
  }
  return BuildMesh(a, c);
}

Ref<Texture2D> LoadPng(AssetLoadContext& c) {
  auto bytes = c.ReadBytes();
  if (!bytes) return {};
  Ref<Texture2D> t = Object::New<Texture2D>(1, 1, TextureFormat::RGBA32, false);
  t->set_name(c.name());
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
  if (!t->LoadImage(std::span<const std::uint8_t>(data, bytes->size()))) {
    c.Error("", "not a valid PNG image");
    // The texture was made before the image was decoded, so a failed decode has to destroy it
    // here.
    Object::DestroyImmediate(t);
    return {};
  }
  return t;
}

// Serves a .png that is asked for as a sprite. It loads its own reference again as a Texture2D, so
// the pixels come from LoadPng, and covers the whole texture. The pivot, the 100 and the border
// are the values LoadSpriteJson starts from when its fields are left out.
Ref<Sprite> LoadPngSprite(AssetLoadContext& c) {
  Ref<Texture2D> t = c.LoadDependency<Texture2D>(c.reference(), "");
  if (!t) return {};
  Ref<Sprite> s = Object::New<Sprite>(t, Rect(0.0f, 0.0f, static_cast<float>(t->width()), static_cast<float>(t->height())),
                                      Vector2(0.5f, 0.5f), 100.0f, Vector4());
  s->set_name(c.name());
  return s;
}

// The texture comes first, because the default rectangle and the bounds test need its size. A bad
// optional field is reported and its default kept, so the remaining fields are still checked; the
// c.ok() test at the end then refuses the sprite.
Ref<Sprite> LoadSpriteJson(AssetLoadContext& c) {
  auto doc = c.ReadJson();
  if (!doc) return {};
  const json& d = *doc;
  if (!d.contains("texture") || !d["texture"].is_string()) {
    c.Error("texture", "expected a texture reference");
    return {};
  }
  Ref<Texture2D> t = c.LoadDependency<Texture2D>(d["texture"].get<std::string>(), "texture");
  if (!t) return {};
  Rect rect(0.0f, 0.0f, static_cast<float>(t->width()), static_cast<float>(t->height()));
  float f[4];
  if (d.contains("rect")) {
    if (!ReadFloats(d["rect"], f, 4)) c.Error("rect", "expected [x, y, width, height]");
    else rect = Rect(f[0], f[1], f[2], f[3]);
  }
  Vector2 pivot(0.5f, 0.5f);
  if (d.contains("pivot")) {
    if (!ReadFloats(d["pivot"], f, 2)) c.Error("pivot", "expected [x, y]");
    else pivot = Vector2(f[0], f[1]);
  }
  float ppu = 100.0f;
  if (d.contains("pixelsPerUnit")) {
    if (!d["pixelsPerUnit"].is_number() || !(d["pixelsPerUnit"].get<float>() > 0.0f)) c.Error("pixelsPerUnit", "expected a positive number");
    else ppu = d["pixelsPerUnit"].get<float>();
  }
  Vector4 border;
  if (d.contains("border")) {
    if (!ReadFloats(d["border"], f, 4)) c.Error("border", "expected [left, bottom, right, top]");
    else border = Vector4(f[0], f[1], f[2], f[3]);
  }
  // The far edges may touch the border of the texture: in one 64 pixels wide, x 32 with width 32
  // ends at 64 and passes, while width 33 ends at 65 and is refused.
  if (rect.width <= 0.0f || rect.height <= 0.0f || rect.x < 0.0f || rect.y < 0.0f ||
      rect.x + rect.width > static_cast<float>(t->width()) || rect.y + rect.height > static_cast<float>(t->height()))
    c.Error("rect", "the rectangle " + rect.ToString() + " is outside the texture of " + std::to_string(t->width()) +
                        " x " + std::to_string(t->height()));
  if (!c.ok()) return {};
  Ref<Sprite> s = Object::New<Sprite>(t, rect, pivot, ppu, border);
  s->set_name(c.name());
  return s;
}

// Format names accepted in render texture files; the match is case-sensitive.
const std::pair<const char*, RenderTextureFormat> kRtFormats[] = {
    {"ARGB32", RenderTextureFormat::ARGB32},       {"Depth", RenderTextureFormat::Depth},
    {"ARGBHalf", RenderTextureFormat::ARGBHalf},   {"Default", RenderTextureFormat::Default},
    {"ARGBFloat", RenderTextureFormat::ARGBFloat}, {"R8", RenderTextureFormat::R8}};

Ref<RenderTexture> LoadRenderTexture(AssetLoadContext& c) {
  auto doc = c.ReadJson();
  if (!doc) return {};
  const json& d = *doc;
  // A missing key gives the fallback without an error. A bad value gives it too, but only so that
  // the other fields can be checked, since the error stops the load at c.ok().
  auto positive = [&](const char* key, int fallback) {
    if (!d.contains(key)) return fallback;
    if (!d[key].is_number_integer() || d[key].get<int>() <= 0 || d[key].get<int>() > 16384) {
      c.Error(key, "expected an integer in [1, 16384]");
      return fallback;
    }
    return d[key].get<int>();
  };
  const int w = positive("width", 256), h = positive("height", 256);
  int depth = 24;
  if (d.contains("depth")) {
    if (!d["depth"].is_number_integer()) c.Error("depth", "expected 0, 16 or 24");
    else depth = d["depth"].get<int>();
  }
  RenderTextureFormat format = RenderTextureFormat::Default;
  if (d.contains("format")) {
    const json& f = d["format"];
    // A value that is not a string matches no entry, so it ends in the same error as an unknown
    // name.
    const auto* it = std::find_if(std::begin(kRtFormats), std::end(kRtFormats),
                                  [&](const auto& p) { return f.is_string() && f.get<std::string>() == p.first; });
    if (it == std::end(kRtFormats)) c.Error("format", "unknown render texture format");
    else format = it->second;
  }
  if (!c.ok()) return {};
  Ref<RenderTexture> rt = Object::New<RenderTexture>(w, h, depth, format);
  rt->set_name(c.name());
  return rt;
}

// Loads every shader file that lies directly in the folder, so that shaders can be found by name
// before an asset asks for them. shaderDir is set even if the folder does not exist, and a missing
// folder simply loads nothing. Errors in one file are logged and the next file is still loaded.
void LoadShaderStubs(const std::filesystem::path& dataDir) {
  const std::filesystem::path dir = dataDir / "assets" / "shaders";
  detail::S().shaderDir = dir;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().filename().string().ends_with(".shader.json")) files.push_back(e.path());
  // The order of a directory listing is unspecified. Sorting fixes which file wins when two
  // declare the same shader name: the later path replaces the program entry.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string stem = file.filename().string();
    // Cuts the whole double suffix, which a plain stem() would not: "toon.shader.json" becomes
    // "toon", and the reference is then "assets/shaders/toon".
    stem.resize(stem.size() - std::strlen(".shader.json"));
    const std::string reference = "assets/shaders/" + stem;
    AssetLoadContext context(file, reference, reference + ".shader.json");
    // The returned reference is not needed here; the call is made for what LoadShader registers.
    LoadShader(context);
    for (const DataError& e : context.errors()) Debug::LogError(e.what());
  }
}

// Resets the settings kept outside the engine object together with the render state. Both callers
// run it before LoadShaderStubs, which writes the shader folder and the programs into that state.
void ResetAll() {
  detail::ResetState();
  RenderSettings::Reset();
  QualitySettings::Reset();
  LightmapSettings::lightmaps().clear();
  Gizmos::Reset();
}

}  // namespace

void RegisterTypes(TypeRegistry& registry) {
  registry.RegisterEnum<CameraClearFlags>("CameraClearFlags", {{"Skybox", CameraClearFlags::Skybox},
                                                               {"SolidColor", CameraClearFlags::SolidColor},
                                                               {"Depth", CameraClearFlags::Depth},
                                                               {"Nothing", CameraClearFlags::Nothing}});
  registry.RegisterEnum<ShadowCastingMode>("ShadowCastingMode", {{"Off", ShadowCastingMode::Off},
                                                                 {"On", ShadowCastingMode::On},
                                                                 {"TwoSided", ShadowCastingMode::TwoSided},
                                                                 {"ShadowsOnly", ShadowCastingMode::ShadowsOnly}});
  registry.RegisterEnum<LightType>("LightType", {{"Spot", LightType::Spot}, {"Directional", LightType::Directional},
                                                 {"Point", LightType::Point}, {"Area", LightType::Area}});
  registry.RegisterEnum<LightShadows>("LightShadows", {{"None", LightShadows::None}, {"Hard", LightShadows::Hard},
                                                       {"Soft", LightShadows::Soft}});
  registry.Register<Camera, Behaviour>("Camera");
  // Comes before the three renderer types below that name it as their base.
  registry.Register<Renderer, Component>("Renderer");
  registry.Register<MeshFilter, Component>("MeshFilter");
  registry.Register<MeshRenderer, Renderer>("MeshRenderer");
  registry.Register<SkinnedMeshRenderer, Renderer>("SkinnedMeshRenderer");
  registry.Register<Light, Behaviour>("Light");
  registry.Register<SpriteRenderer, Renderer>("SpriteRenderer");
  // Registered ahead of LODGroup, whose "lods" field holds these structs.
  registry.RegisterStruct<LOD>("LOD")
      .Field("screenRelativeTransitionHeight", &LOD::screenRelativeTransitionHeight)
      .Field("renderers", &LOD::renderers);
  registry.Register<LODGroup, Component>("LODGroup");
  registry.Register<Terrain, Behaviour>("Terrain");
  registry.Register<Skybox, Behaviour>("Skybox");
  registry.Register<OcclusionArea, Component>("OcclusionArea");

  // The wanted type and the suffix together select the loader: ".png" serves both Texture2D and
  // Sprite, and a Mesh can come from ".mesh.json" or ".mesh".
  AssetRegistry::RegisterKind<Material>(".mat.json", &LoadMaterial);
  AssetRegistry::RegisterKind<Mesh>(".mesh.json", &LoadMeshJson);
  AssetRegistry::RegisterKind<Mesh>(".mesh", &LoadMeshBinary);
  AssetRegistry::RegisterKind<Texture2D>(".png", &LoadPng);
  AssetRegistry::RegisterKind<Sprite>(".png", &LoadPngSprite);
  AssetRegistry::RegisterKind<Sprite>(".sprite.json", &LoadSpriteJson);
  AssetRegistry::RegisterKind<RenderTexture>(".rendertexture.json", &LoadRenderTexture);
  AssetRegistry::RegisterKind<Shader>(".shader.json", &LoadShader);
}

// The backend is selected first, and SelectBackend already resets the resources of the one it
// makes active, so only the state is left to reset before the shaders load. The name it returns is
// not used; BackendName gives it later.
void Install(Engine& engine, const std::string& backend) {
  detail::SelectBackend(backend);
  ResetAll();
  LoadShaderStubs(engine.options().dataDir);
  engine.AddPhaseHook(Phase::Rendering, [] { RenderFrame(); });
  // The callback keeps a reference to the engine and reads its options on each reset, so the
  // engine must still exist whenever it runs. The selected backend stays selected: its GPU objects
  // are dropped, then the state is reset and the shaders are loaded again.
  engine.AddStaticReset([&engine] {
    detail::ActiveBackend().ResetResources();
    ResetAll();
    // Shaders made after the last engine is gone would never be freed.
    if (!EngineShuttingDown()) LoadShaderStubs(engine.options().dataDir);
  });
}

}  // namespace engine::render

namespace engine::render {
// These three ask whichever backend is active at the time of the call. Before Install, or when
// OpenGL could not be started, that is the null backend, which reports that it draws no pixels and
// has nothing to wait for.
std::string BackendName() { return detail::ActiveBackend().name(); }
bool BackendDrawsPixels() { return detail::ActiveBackend().drawsPixels(); }
void FinishDrawing() { detail::ActiveBackend().Finish(); }
}  // namespace engine::render
