/*
 * Stores shader property values under integer ids and builds shaders, global shader values and
 * materials on top of that store. A name is turned into an id once, and the id then indexes values
 * in a material, in a property block or in the globals. Registered shaders, globals and global
 * keywords live in the shared render State, whereas the id table stands apart from it. A material
 * starts from its shader's declared defaults and keeps its own values when the shader changes.
 */
#include "engine/Material.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "RenderState.h"
#include "engine/Log.h"

namespace engine {

namespace render::detail {

namespace {
// The two members mirror each other: names[id] is the text and byName[text] is the id. A deque is
// used because growth at its end leaves references to existing strings valid, and NameOfId returns
// such references.
struct IdTable {
  std::unordered_map<std::string, int> byName;
  std::deque<std::string> names;
};
IdTable& Ids() {
  static IdTable table;
  return table;
}
}  // namespace

// An id that was never handed out, negative ones included, yields a shared empty string, so the
// returned reference is valid in that case too.
const std::string& NameOfId(int id) {
  static const std::string empty;
  const auto& names = Ids().names;
  return id >= 0 && static_cast<std::size_t>(id) < names.size() ? names[static_cast<std::size_t>(id)] : empty;
}

}  // namespace render::detail

// ---- ShaderProperties

namespace {
// Finds the first entry whose id is not below the given one. It needs values_ sorted by id, which
// Set maintains by inserting at this position. As a template it serves both const and non-const
// lists.
template <class List>
auto LowerBound(List& values, int id) {
  return std::lower_bound(values.begin(), values.end(), id, [](const auto& e, int key) { return e.first < key; });
}
}  // namespace

// Overwrites an existing value even if its type differs, so an id holds one value at a time. With
// ids 2 and 7 stored, setting 5 inserts between them.
void ShaderProperties::Set(int id, ShaderValue value) {
  const auto it = LowerBound(values_, id);
  if (it != values_.end() && it->first == id) it->second = std::move(value);
  else values_.emplace(it, id, std::move(value));
}

// The pointer leads into the stored list, so a later insertion or removal may invalidate it. Use
// it at once, as the getters do.
const ShaderValue* ShaderProperties::Find(int id) const {
  const auto it = LowerBound(values_, id);
  return it != values_.end() && it->first == id ? &it->second : nullptr;
}

void ShaderProperties::Remove(int id) {
  const auto it = LowerBound(values_, id);
  if (it != values_.end() && it->first == id) values_.erase(it);
}

// A value of another type counts as missing and gives the fallback; no number is drawn from a
// vector or colour.
float ShaderProperties::GetFloat(int id, float fallback) const {
  if (const ShaderValue* v = Find(id))
    if (const float* f = std::get_if<float>(v)) return *f;
  return fallback;
}

// Colours and vectors are interchangeable when read, with r, g, b, a mapped to x, y, z, w.
// GetColor does the reverse.
Vector4 ShaderProperties::GetVector(int id, Vector4 fallback) const {
  if (const ShaderValue* v = Find(id)) {
    if (const Vector4* x = std::get_if<Vector4>(v)) return *x;
    if (const Color* c = std::get_if<Color>(v)) return Vector4(c->r, c->g, c->b, c->a);
  }
  return fallback;
}

Color ShaderProperties::GetColor(int id, Color fallback) const {
  if (const ShaderValue* v = Find(id)) {
    if (const Color* c = std::get_if<Color>(v)) return *c;
    if (const Vector4* x = std::get_if<Vector4>(v)) return Color(x->x, x->y, x->z, x->w);
  }
  return fallback;
}

Matrix4x4 ShaderProperties::GetMatrix(int id, Matrix4x4 fallback) const {
  if (const ShaderValue* v = Find(id))
    if (const Matrix4x4* m = std::get_if<Matrix4x4>(v)) return *m;
  return fallback;
}

// A stored null texture and an absent entry look the same to the caller; Has or Find tells them
// apart.
Ref<Texture> ShaderProperties::GetTexture(int id) const {
  if (const ShaderValue* v = Find(id))
    if (const Ref<Texture>* t = std::get_if<Ref<Texture>>(v)) return *t;
  return {};
}

// ---- Shader

Shader::Shader(std::string name, int passCount, std::vector<ShaderPropertyDecl> properties)
    : passCount_(std::max(1, passCount)), properties_(std::move(properties)) {
  set_name(std::move(name));
  // ids_ runs parallel to properties_, so position i in one describes position i in the other.
  // FindProperty depends on that.
  for (const auto& p : properties_) ids_.push_back(PropertyToID(p.name));
}

Ref<Shader> Shader::Find(std::string_view name) {
  auto& shaders = render::detail::S().shaders;
  const auto it = shaders.find(name);
  return it == shaders.end() ? Ref<Shader>() : it->second;
}

// Registering a name again replaces the table entry, so later Find calls return the new shader.
Ref<Shader> Shader::Register(std::string name, int passCount, std::vector<ShaderPropertyDecl> properties) {
  // The name is passed by copy here because the next line still needs it as the key and moves it
  // away.
  Ref<Shader> shader = Object::New<Shader>(name, passCount, std::move(properties));
  render::detail::S().shaders[std::move(name)] = shader;
  return shader;
}

// Returns the known id or assigns the next free one, which equals the number of names so far: the
// first name gets 0, the second 1. Entries are not removed, so an id may be cached for the life of
// the process.
int Shader::PropertyToID(std::string_view name) {
  auto& ids = render::detail::Ids();
  const auto it = ids.byName.find(std::string(name));
  if (it != ids.byName.end()) return it->second;
  const int id = static_cast<int>(ids.names.size());
  ids.names.emplace_back(name);
  ids.byName.emplace(std::string(name), id);
  return id;
}

const std::string& Shader::IDToName(int id) { return render::detail::NameOfId(id); }

// Searches linearly and returns null when the shader does not declare the property, even if a
// material holds a value for it.
const ShaderPropertyDecl* Shader::FindProperty(int id) const {
  for (std::size_t i = 0; i < ids_.size(); ++i)
    if (ids_[i] == id) return &properties_[i];
  return nullptr;
}

void Shader::SetGlobalFloat(int id, float value) { render::detail::S().globals.Set(id, value); }
void Shader::SetGlobalColor(int id, Color value) { render::detail::S().globals.Set(id, value); }
void Shader::SetGlobalVector(int id, Vector4 value) { render::detail::S().globals.Set(id, value); }
void Shader::SetGlobalMatrix(int id, const Matrix4x4& value) { render::detail::S().globals.Set(id, value); }
void Shader::SetGlobalTexture(int id, Ref<Texture> value) { render::detail::S().globals.Set(id, value); }
float Shader::GetGlobalFloat(int id) { return render::detail::S().globals.GetFloat(id); }
// Integers are kept as floats, so the fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
// Whole numbers beyond 2^24 may lose precision.
int Shader::GetGlobalInt(std::string_view name) { return static_cast<int>(GetGlobalFloat(name)); }
Color Shader::GetGlobalColor(int id) { return render::detail::S().globals.GetColor(id); }
Vector4 Shader::GetGlobalVector(int id) { return render::detail::S().globals.GetVector(id); }
Matrix4x4 Shader::GetGlobalMatrix(int id) { return render::detail::S().globals.GetMatrix(id); }
Ref<Texture> Shader::GetGlobalTexture(int id) { return render::detail::S().globals.GetTexture(id); }
const ShaderProperties& Shader::globals() { return render::detail::S().globals; }
const std::vector<std::string>& Shader::globalKeywords() { return render::detail::S().globalKeywords; }

// Keeps the list free of duplicates, so one DisableKeyword undoes any number of enables.
void Shader::EnableKeyword(std::string_view keyword) {
  auto& k = render::detail::S().globalKeywords;
  if (std::find(k.begin(), k.end(), keyword) == k.end()) k.emplace_back(keyword);
}

void Shader::DisableKeyword(std::string_view keyword) {
  std::erase(render::detail::S().globalKeywords, std::string(keyword));
}

bool Shader::IsKeywordEnabled(std::string_view keyword) {
  const auto& k = render::detail::S().globalKeywords;
  return std::find(k.begin(), k.end(), keyword) != k.end();
}

// ---- Material

Material::Material(Ref<Shader> shader) : shader_(shader) {
  if (shader_) set_name(shader_->name());
  // Runs after shader_ is set, since the defaults come from its declarations. With a null shader
  // the material starts without properties.
  AddShaderDefaults();
}

// The copy takes over the current values, so shader defaults need not be applied again. The shader
// itself is shared, while properties and keywords become independent.
Material::Material(const Material& source)
    : Object(source), shader_(source.shader_), props_(source.props_), keywords_(source.keywords_),
      renderQueue_(source.renderQueue_), enableInstancing_(source.enableInstancing_) {
  set_name(source.name());
}

// The static keeps the id after the first lookup, which spares later calls the string search. That
// is sound because ids do not change once assigned.
int Material::ColorId() {
  static const int id = Shader::PropertyToID("Color");
  return id;
}

int Material::MainTexId() {
  static const int id = Shader::PropertyToID("MainTex");
  return id;
}

// Fills in what is missing and leaves present values alone. A declared default comes first, then a
// neutral value for the type: white, a zero vector, identity, a null texture or 0.
void Material::AddShaderDefaults() {
  if (!shader_) return;
  for (const ShaderPropertyDecl& p : shader_->properties()) {
    const int id = Shader::PropertyToID(p.name);
    if (props_.Has(id)) continue;
    if (p.defaultValue) {
      props_.Set(id, *p.defaultValue);
      continue;
    }
    switch (p.type) {
      case ShaderPropertyType::Color: props_.Set(id, Color::white()); break;
      case ShaderPropertyType::Vector: props_.Set(id, Vector4()); break;
      case ShaderPropertyType::Matrix: props_.Set(id, Matrix4x4::identity()); break;
      case ShaderPropertyType::Texture: props_.Set(id, Ref<Texture>()); break;
      default: props_.Set(id, 0.0f); break;
    }
  }
}

// Values set under the previous shader stay, so switching shaders keeps a shared property such as
// a colour. Leftovers the new shader does not declare remain stored, though HasProperty answers
// false for them.
void Material::set_shader(Ref<Shader> shader) {
  shader_ = shader;
  AddShaderDefaults();
}

namespace {
// Builds the name under which a texture's scale and offset are kept: "MainTex" becomes
// "MainTex_ST".
std::string StName(std::string_view name) { return std::string(name) + "_ST"; }
}  // namespace

// Scale and offset share one vector, with scale in x and y and offset in z and w. The current
// vector is read first so that the scale survives. Setting offset (0.5, 0) on an untouched texture
// stores (1, 1, 0.5, 0).
void Material::SetTextureOffset(std::string_view name, Vector2 offset) {
  const int id = Shader::PropertyToID(StName(name));
  Vector4 st = props_.GetVector(id, Vector4(1.0f, 1.0f, 0.0f, 0.0f));
  st.z = offset.x;
  st.w = offset.y;
  props_.Set(id, st);
}

void Material::SetTextureScale(std::string_view name, Vector2 scale) {
  const int id = Shader::PropertyToID(StName(name));
  Vector4 st = props_.GetVector(id, Vector4(1.0f, 1.0f, 0.0f, 0.0f));
  st.x = scale.x;
  st.y = scale.y;
  props_.Set(id, st);
}

// An unset texture reports offset (0, 0), and GetTextureScale reports (1, 1). Although const, the
// lookup may add a new name to the id table.
Vector2 Material::GetTextureOffset(std::string_view name) const {
  const Vector4 st = props_.GetVector(Shader::PropertyToID(StName(name)), Vector4(1.0f, 1.0f, 0.0f, 0.0f));
  return {st.z, st.w};
}

Vector2 Material::GetTextureScale(std::string_view name) const {
  const Vector4 st = props_.GetVector(Shader::PropertyToID(StName(name)), Vector4(1.0f, 1.0f, 0.0f, 0.0f));
  return {st.x, st.y};
}

int Material::GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }

// The shader's declarations decide when there is one; stored values count just for a material
// without a shader.
bool Material::HasProperty(int id) const {
  if (shader_) return shader_->FindProperty(id) != nullptr;
  return props_.Has(id);
}

void Material::EnableKeyword(std::string_view keyword) {
  if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) { std::erase(keywords_, std::string(keyword)); }

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

// Resolves the queue in three steps: the material's own setting if it is not negative, then the
// queue of the program registered under the shader's name, then 2000. An own value of 0 therefore
// counts as set.
int Material::renderQueue() const {
  if (renderQueue_ >= 0) return renderQueue_;
  if (shader_) {
    const auto& programs = render::detail::S().programs;
    if (const auto it = programs.find(shader_->name()); it != programs.end()) return it->second.queue;
  }
  return 2000;
}

// Replaces values and keywords completely instead of merging them. Shader, render queue and
// instancing flag stay as they are.
void Material::CopyPropertiesFromMaterial(const Material& other) {
  props_ = other.props_;
  keywords_ = other.keywords_;
}

}  // namespace engine
