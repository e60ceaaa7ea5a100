/*
 * Stores shader parameters as typed values keyed by integer id and keeps them for materials, for
 * override blocks and process-wide. A name is turned into an id by Shader::PropertyToID, and the
 * value then lands in a ShaderProperties list, the storage that Material and MaterialPropertyBlock
 * both wrap. A Shader supplies declarations with optional defaults, which set_shader adds to the
 * material's own list, so later reads look at the material alone. Values set through Shader's
 * static methods are shared by the whole process, while a block's overrides stay apart from the
 * material they apply to.
 */
#pragma once
// Shaders are stubs (data/assets/shaders/*.shader.json) that declare properties with defaults and a pass
// count. Materials and property blocks hold values by property id (Shader::PropertyToID).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/Vector.h"

namespace engine {

// Seven declared types share the five alternatives of ShaderValue: Range and Int have none of
// their own, so code that switches on the type can't assume a matching alternative.
enum class ShaderPropertyType { Color, Vector, Float, Range, Texture, Matrix, Int };

// One property value: float (ints are stored as floats), vector, colour, matrix or texture.
using ShaderValue = std::variant<float, Vector4, Color, Matrix4x4, Ref<Texture>>;

// Ordered by property id; the same storage serves materials, blocks and the globals. A flat list: the
// few values a block holds are cleared and set again every frame, and copied into every draw, without
// touching the heap once its capacity is there.
class ShaderProperties {
public:
  using Entry = std::pair<int, ShaderValue>;
  // Has to keep values_ sorted with one entry per id, so setting an id again replaces its value.
  // An insertion may move the entries, which invalidates pointers obtained from Find.
  void Set(int id, ShaderValue value);
  // Null when the id has no entry. The pointer is for immediate use: it does not keep the value
  // alive across a later Set, Remove or Clear.
  const ShaderValue* Find(int id) const;
  bool Has(int id) const { return Find(id) != nullptr; }
  void Remove(int id);
  void Clear() { values_.clear(); }
  bool empty() const { return values_.empty(); }
  const std::vector<Entry>& values() const { return values_; }
  // Compares entry by entry, which works as a set comparison only because both lists are sorted by
  // id. The held alternative counts too: a Color (1, 0, 0, 1) and a Vector4 (1, 0, 0, 1) under the
  // same id are unequal, although GetColor reads both alike.
  friend bool operator==(const ShaderProperties&, const ShaderProperties&) = default;

  // Material and MaterialPropertyBlock call these getters without a fallback, so the default
  // arguments here decide what their callers see for a value that isn't set: 0 for a float,
  // identity for a matrix.
  float GetFloat(int id, float fallback = 0.0f) const;
  Vector4 GetVector(int id, Vector4 fallback = {}) const;  // a colour reads as (r, g, b, a)
  Color GetColor(int id, Color fallback = {}) const;       // a vector reads as (x, y, z, w)
  Matrix4x4 GetMatrix(int id, Matrix4x4 fallback = Matrix4x4::identity()) const;
  Ref<Texture> GetTexture(int id) const;

private:
  std::vector<Entry> values_;  // sorted by id, one entry per id
};

// The type and the alternative held in defaultValue are independent fields, so whoever builds a
// declaration has to keep them in step. An empty defaultValue means the declaration has no default
// to give a material.
struct ShaderPropertyDecl {
  std::string name;
  ShaderPropertyType type = ShaderPropertyType::Float;
  std::optional<ShaderValue> defaultValue;
};

class Shader : public Object {
public:
  Shader(std::string name, int passCount, std::vector<ShaderPropertyDecl> properties);

  static Ref<Shader> Find(std::string_view name);  // registered stubs; null when unknown
  // Registers a stub made in code (tests, built-ins); replaces one of the same name.
  static Ref<Shader> Register(std::string name, int passCount, std::vector<ShaderPropertyDecl> properties);
  // The name overloads below look the id up on each call; code that sets the same property every
  // frame can keep the id and use the int overloads instead.
  static int PropertyToID(std::string_view name);  // stable per distinct name for the process
  static const std::string& IDToName(int id);     // empty for an unknown id

  static void SetGlobalFloat(std::string_view name, float value) { SetGlobalFloat(PropertyToID(name), value); }
  static void SetGlobalFloat(int id, float value);
  static void SetGlobalInt(std::string_view name, int value) { SetGlobalInt(PropertyToID(name), value); }
  // Going through float keeps integers exact only up to 16777216 (2^24); 16777217 would be stored
  // as 16777216. The same holds for SetInt on materials and blocks.
  static void SetGlobalInt(int id, int value) { SetGlobalFloat(id, static_cast<float>(value)); }
  static void SetGlobalColor(std::string_view name, Color value) { SetGlobalColor(PropertyToID(name), value); }
  static void SetGlobalColor(int id, Color value);
  static void SetGlobalVector(std::string_view name, Vector4 value) { SetGlobalVector(PropertyToID(name), value); }
  static void SetGlobalVector(int id, Vector4 value);
  static void SetGlobalMatrix(std::string_view name, const Matrix4x4& value) { SetGlobalMatrix(PropertyToID(name), value); }
  static void SetGlobalMatrix(int id, const Matrix4x4& value);
  static void SetGlobalTexture(std::string_view name, Ref<Texture> value) { SetGlobalTexture(PropertyToID(name), value); }
  static void SetGlobalTexture(int id, Ref<Texture> value);
  static float GetGlobalFloat(std::string_view name) { return GetGlobalFloat(PropertyToID(name)); }
  static float GetGlobalFloat(int id);
  static int GetGlobalInt(std::string_view name);
  static Color GetGlobalColor(std::string_view name) { return GetGlobalColor(PropertyToID(name)); }
  static Color GetGlobalColor(int id);
  static Vector4 GetGlobalVector(std::string_view name) { return GetGlobalVector(PropertyToID(name)); }
  static Vector4 GetGlobalVector(int id);
  static Matrix4x4 GetGlobalMatrix(std::string_view name) { return GetGlobalMatrix(PropertyToID(name)); }
  static Matrix4x4 GetGlobalMatrix(int id);
  static Ref<Texture> GetGlobalTexture(std::string_view name) { return GetGlobalTexture(PropertyToID(name)); }
  static Ref<Texture> GetGlobalTexture(int id);
  static void EnableKeyword(std::string_view keyword);
  static void DisableKeyword(std::string_view keyword);
  static bool IsKeywordEnabled(std::string_view keyword);
  static const ShaderProperties& globals();
  static const std::vector<std::string>& globalKeywords();

  int passCount() const { return passCount_; }
  bool isSupported() const { return true; }
  const std::vector<ShaderPropertyDecl>& properties() const { return properties_; }
  const ShaderPropertyDecl* FindProperty(int id) const;

private:
  int passCount_;
  std::vector<ShaderPropertyDecl> properties_;
  std::vector<int> ids_;
};

class Material : public Object {
public:
  explicit Material(Ref<Shader> shader);
  // CloneObject relies on this constructor, so a field added to the class must be copied here too
  // or clones will lose it.
  Material(const Material& source);  // a copy of shader, values, keywords and settings

  Ref<Shader> shader() const { return shader_; }
  void set_shader(Ref<Shader> shader);  // adds the new shader's defaults for properties not set

  // The colour and main texture have no fields of their own: these accessors are shortcuts to
  // entries in props_, so SetColor with ColorId() and set_color change the same value.
  Color color() const { return GetColor(ColorId()); }
  void set_color(Color c) { SetColor(ColorId(), c); }
  Ref<Texture> mainTexture() const { return GetTexture(MainTexId()); }
  void set_mainTexture(Ref<Texture> t) { SetTexture(MainTexId(), t); }
  Vector2 mainTextureOffset() const { return GetTextureOffset("MainTex"); }
  void set_mainTextureOffset(Vector2 o) { SetTextureOffset("MainTex", o); }
  Vector2 mainTextureScale() const { return GetTextureScale("MainTex"); }
  void set_mainTextureScale(Vector2 s) { SetTextureScale("MainTex", s); }

  void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
  void SetFloat(int id, float v) { props_.Set(id, v); }
  void SetInt(std::string_view name, int v) { SetFloat(name, static_cast<float>(v)); }
  void SetInt(int id, int v) { SetFloat(id, static_cast<float>(v)); }
  void SetColor(std::string_view name, Color c) { SetColor(Shader::PropertyToID(name), c); }
  void SetColor(int id, Color c) { props_.Set(id, c); }
  void SetVector(std::string_view name, Vector4 v) { SetVector(Shader::PropertyToID(name), v); }
  void SetVector(int id, Vector4 v) { props_.Set(id, v); }
  void SetMatrix(std::string_view name, const Matrix4x4& m) { SetMatrix(Shader::PropertyToID(name), m); }
  void SetMatrix(int id, const Matrix4x4& m) { props_.Set(id, m); }
  void SetTexture(std::string_view name, Ref<Texture> t) { SetTexture(Shader::PropertyToID(name), t); }
  void SetTexture(int id, Ref<Texture> t) { props_.Set(id, t); }
  // Offset and scale share one vector, so each setter must leave the other's half alone. For
  // "MainTex", a scale of (2, 3) and an offset of (0.5, 0) together make "MainTex_ST" equal to (2,
  // 3, 0.5, 0).
  void SetTextureOffset(std::string_view name, Vector2 offset);  // the "<name>_ST" vector's zw
  void SetTextureScale(std::string_view name, Vector2 scale);    // its xy

  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
  // Looks only at this material's own list. A shader default is found because it was added to that
  // list, and a global of the same id is not consulted.
  float GetFloat(int id) const { return props_.GetFloat(id); }
  int GetInt(std::string_view name) const;
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
  Color GetColor(int id) const { return props_.GetColor(id); }
  Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
  Vector4 GetVector(int id) const { return props_.GetVector(id); }
  Matrix4x4 GetMatrix(std::string_view name) const { return GetMatrix(Shader::PropertyToID(name)); }
  Matrix4x4 GetMatrix(int id) const { return props_.GetMatrix(id); }
  Ref<Texture> GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
  Ref<Texture> GetTexture(int id) const { return props_.GetTexture(id); }
  Vector2 GetTextureOffset(std::string_view name) const;
  Vector2 GetTextureScale(std::string_view name) const;

  // A declared property of the shader, or (unknown shader) one that has been set.
  bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }
  // A declared property counts even when nothing was set for it, so true here does not promise an
  // entry in properties().
  bool HasProperty(int id) const;

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::vector<std::string>& shaderKeywords() const { return keywords_; }
  // Replaces the whole list as given: order and duplicates are kept, and keywords enabled earlier
  // are gone unless they are in the new list.
  void set_shaderKeywords(std::vector<std::string> keywords) { keywords_ = std::move(keywords); }

  // A material without a shader counts as having one pass, so a loop over the passes still runs
  // once.
  int passCount() const { return shader_ ? shader_->passCount() : 1; }
  int renderQueue() const;  // -1: the queue of the shader's stub (2000 without one)
  // Stored unchecked. Passing -1 drops an earlier override and returns to the shader's queue.
  void set_renderQueue(int queue) { renderQueue_ = queue; }
  bool enableInstancing() const { return enableInstancing_; }
  // Off by default, and Graphics::DrawMeshInstanced refuses a material while it is off, so turn it
  // on before the first instanced draw.
  void set_enableInstancing(bool value) { enableInstancing_ = value; }
  void CopyPropertiesFromMaterial(const Material& other);  // values and keywords; the shader stays

  // A live view, not a snapshot: later setters show through it, so copy it to keep the values of
  // one moment.
  const ShaderProperties& properties() const { return props_; }

  static int ColorId();
  static int MainTexId();

protected:
  Object* CloneObject() const override { return new Material(*this); }

private:
  // Must skip ids that already have a value; otherwise changing the shader would overwrite what
  // the user had set.
  void AddShaderDefaults();
  // May be null; check it before use, as passCount does.
  Ref<Shader> shader_;
  ShaderProperties props_;
  std::vector<std::string> keywords_;
  int renderQueue_ = -1;
  bool enableInstancing_ = false;
};

// Per-renderer or per-draw overrides of material values; copied wherever it is handed over.
class MaterialPropertyBlock {
public:
  void SetFloat(std::string_view name, float v) { props_.Set(Shader::PropertyToID(name), v); }
  void SetFloat(int id, float v) { props_.Set(id, v); }
  // There is no overload by id; SetFloat(id, v) with the int converted to float stores the same
  // thing.
  void SetInt(std::string_view name, int v) { SetFloat(name, static_cast<float>(v)); }
  void SetColor(std::string_view name, Color c) { props_.Set(Shader::PropertyToID(name), c); }
  void SetColor(int id, Color c) { props_.Set(id, c); }
  void SetVector(std::string_view name, Vector4 v) { props_.Set(Shader::PropertyToID(name), v); }
  void SetVector(int id, Vector4 v) { props_.Set(id, v); }
  void SetMatrix(std::string_view name, const Matrix4x4& m) { props_.Set(Shader::PropertyToID(name), m); }
  void SetMatrix(int id, const Matrix4x4& m) { props_.Set(id, m); }
  void SetTexture(std::string_view name, Ref<Texture> t) { props_.Set(Shader::PropertyToID(name), t); }
  void SetTexture(int id, Ref<Texture> t) { props_.Set(id, t); }

  float GetFloat(std::string_view name) const { return props_.GetFloat(Shader::PropertyToID(name)); }
  float GetFloat(int id) const { return props_.GetFloat(id); }
  Color GetColor(std::string_view name) const { return props_.GetColor(Shader::PropertyToID(name)); }
  Color GetColor(int id) const { return props_.GetColor(id); }
  Vector4 GetVector(std::string_view name) const { return props_.GetVector(Shader::PropertyToID(name)); }
  Vector4 GetVector(int id) const { return props_.GetVector(id); }
  Matrix4x4 GetMatrix(std::string_view name) const { return props_.GetMatrix(Shader::PropertyToID(name)); }
  Ref<Texture> GetTexture(std::string_view name) const { return props_.GetTexture(Shader::PropertyToID(name)); }
  // True only for ids held by this block. Unlike a material, a block has no shader whose
  // declarations could count.
  bool HasProperty(std::string_view name) const { return props_.Has(Shader::PropertyToID(name)); }

  // Keeps the list's capacity, so one block can be cleared and refilled for draw after draw. Draws
  // already queued hold their own copy and don't change.
  void Clear() { props_.Clear(); }
  bool isEmpty() const { return props_.empty(); }
  const ShaderProperties& properties() const { return props_; }
  // Direct access to the list, which also reaches operations the block doesn't wrap, such as
  // Remove.
  ShaderProperties& properties() { return props_; }

private:
  ShaderProperties props_;
};

}  // namespace engine
