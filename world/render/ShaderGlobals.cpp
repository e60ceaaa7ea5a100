/*
 * Feeds values to shaders through global parameters, which are shared by name across the scene,
 * and derives shader names from material keywords. GlobalShaderSettings writes its whole set at
 * Start and afterwards only the first float, which follows the bike's height while TrackHeight is
 * on. GlobalTextureSetter writes the same texture parameter as GlobalShaderSettings, so whichever
 * runs last decides it. ShaderKeywordHelper adds the running time each frame and offers the static
 * name lookup.
 */
#include "world/render/ShaderGlobals.h"

#include <cctype>

#include "bike/BikeState.h"
#include "core/GameTexts.h"
#include "core/MathUtils.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace r = texts::rendering;

void GlobalShaderSettings::ApplyAll() {
  engine::Shader::SetGlobalColor(r::kGlobalColors[0], GlobalColorA);
  engine::Shader::SetGlobalColor(r::kGlobalColors[1], GlobalColorB);
  engine::Shader::SetGlobalColor(r::kGlobalColors[2], GlobalColorC);
  // Values and names are paired by index, so reordering Floats means reordering kGlobalFloats and
  // kNeutral too. Entry 0 doubles as the tracked height.
  for (std::size_t i = 0; i < Floats.size(); ++i) engine::Shader::SetGlobalFloat(r::kGlobalFloats[i], Floats[i]);
  engine::Shader::SetGlobalTexture(r::kGlobalTexture, GlobalTexture);
}

// Only the shader globals change here. The component's own fields and the texture stay as they
// are, so ApplyAll brings the configured look back.
void GlobalShaderSettings::ApplyNeutral() {
  for (const auto& name : r::kGlobalColors) engine::Shader::SetGlobalColor(name, engine::Color::white());
  for (std::size_t i = 0; i < kNeutral.size(); ++i) engine::Shader::SetGlobalFloat(r::kGlobalFloats[i], kNeutral[i]);
}

void GlobalShaderSettings::Start() {
  if (EditorPreview || engine::Application::isPlaying()) {
    ApplyAll();
  } else {
    // ApplyAll still has to run because ApplyNeutral does not set the texture; the colours and
    // floats it writes are then overwritten.
    ApplyAll();
    ApplyNeutral();
  }
  if (auto root = engine::GameObject::Find(texts::objects::kBikeRoot)) State = root->GetComponent<BikeState>();
  if (auto tracked = engine::GameObject::Find(texts::objects::kBikeFollow)) {
    FollowTarget = engine::Ref<engine::Transform>(&tracked->transform());
    // Stores the starting gap between the tracked object and the height value, so the value moves
    // with the object without jumping. An object at y = 12 with Floats[0] = 1 gives 11, and at y =
    // 15 the goal becomes 4.
    HeightOffset = FollowTarget->position().y - Floats[0];
  }
}

void GlobalShaderSettings::Update() {
  if (!TrackHeight) return;
  if (FollowTarget && engine::Application::isPlaying()) {
    // During a jump the height is held at its last value, already pushed in an earlier frame, so
    // the effect does not rise with the bike.
    if (State && State->IsAirborne) return;
    // HeightVelocity is a member because the smoothing carries it from frame to frame. Without a
    // BikeState the height is pushed unchanged.
    if (State) Floats[0] = MathUtils::SmoothDamp(Floats[0], FollowTarget->position().y - HeightOffset, HeightVelocity, 1.0f);
  }
  engine::Shader::SetGlobalFloat(r::kGlobalFloats[0], Floats[0]);
}

void GlobalShaderSettings::Reflect(engine::TypeBuilder<GlobalShaderSettings>& type) {
  type.Field("TrackHeight", &GlobalShaderSettings::TrackHeight)
      .Field("GlobalColorA", &GlobalShaderSettings::GlobalColorA)
      .Field("GlobalColorB", &GlobalShaderSettings::GlobalColorB)
      .Field("GlobalColorC", &GlobalShaderSettings::GlobalColorC)
      .Field("Floats", &GlobalShaderSettings::Floats)
      .Field("EditorPreview", &GlobalShaderSettings::EditorPreview)
      .Field("GlobalTexture", &GlobalShaderSettings::GlobalTexture)
      .Method("ApplyAll", &GlobalShaderSettings::ApplyAll)
      .Method("ApplyNeutral", &GlobalShaderSettings::ApplyNeutral);
}

// The values are pushed only here, so a field changed later does not reach the shaders through
// this component.
void GlobalShaderTexture::Start() {
  engine::Shader::SetGlobalTexture(r::kSharedTexture, SharedTexture);
  engine::Shader::SetGlobalFloat(r::kSharedValueA, ValueA);
  engine::Shader::SetGlobalFloat(r::kSharedValueC, ValueC);
  engine::Shader::SetGlobalFloat(r::kSharedValueB, ValueB);
}

void GlobalShaderTexture::Reflect(engine::TypeBuilder<GlobalShaderTexture>& type) {
  type.Field("SharedTexture", &GlobalShaderTexture::SharedTexture)
      .Field("ValueA", &GlobalShaderTexture::ValueA)
      .Field("ValueB", &GlobalShaderTexture::ValueB)
      .Field("ValueC", &GlobalShaderTexture::ValueC);
}

// The name goes through the resource loader, which refuses anything outside the resource root.
void GlobalTextureSetter::LoadAndSet() {
  // Folder and name are joined as they are, so the folder text has to bring its own separator.
  // Awake and Start both come here, and the second pass writes the texture again over anything set
  // in between.
  const engine::Ref<engine::Texture> texture =
      engine::Resources::Load<engine::Texture>(std::string(r::kGlobalTextureFolder) + TextureName);
  engine::Shader::SetGlobalTexture(r::kGlobalTexture, texture);
}

void GlobalTextureSetter::Reflect(engine::TypeBuilder<GlobalTextureSetter>& type) {
  type.Field("TextureName", &GlobalTextureSetter::TextureName).Method("LoadAndSet", &GlobalTextureSetter::LoadAndSet);
}

// The first entry of each group is the label used in shader names, and the rest are the material
// keywords that select it. The group order fixes the label order.
const std::vector<std::vector<std::string>>& ShaderKeywordHelper::KeywordGroups() {
  static const std::vector<std::vector<std::string>> groups = {
      {"FOG", "USE_FOG"},   {"LIGHT", "USE_LIGHTMAP", "USE_VERTEXLIGHT"}, {"TINT", "USE_TINT"}, {"WIND", "USE_WIND"},
      {"CURVE", "USE_CURVE"}, {"SHADE", "USE_SHADE"}, {"ALPHA", "USE_ALPHA"}};
  return groups;
}

// Groups form the outer loop, so the order of the material's keywords does not matter: USE_TINT
// before USE_FOG still adds FOG first, then TINT.
std::string ShaderKeywordHelper::VariantName(const engine::Material& material) {
  std::string base(r::kVariantBaseOpaque);
  if (const auto shader = material.shader()) {
    std::string lower = shader->name();
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    // With the name in lower case, the marker has to be lower case to match.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find(r::kVariantMarker) != std::string::npos) base = r::kVariantBaseTransparent;
  }
  std::string name = base;
  for (const auto& group : KeywordGroups())
    for (const std::string& keyword : material.shaderKeywords())
      for (std::size_t k = 1; k < group.size(); ++k)
        if (keyword == group[k]) name += std::string(r::kVariantSeparator) + group[0];
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
  // A name still equal to its base means no keyword matched, which selects the plain prefix.
  return std::string(name == base ? r::kVariantPrefixPlain : r::kVariantPrefixKeywords) + name;
}

engine::Ref<engine::Shader> ShaderKeywordHelper::FindVariantShader(const engine::Material& material) {
  return engine::Shader::Find(VariantName(material));
}

void ShaderKeywordHelper::Update() { engine::Shader::SetGlobalFloat(r::kGlobalTime, engine::Time::time()); }
