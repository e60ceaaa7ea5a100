#include "engine/RenderSettings.h"

#include "engine/Log.h"

namespace engine {

namespace {
struct Settings {
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogDensity = 0.01f, fogStart = 0.0f, fogEnd = 300.0f;
  Color ambient{0.212f, 0.227f, 0.259f, 1.0f};
  AmbientMode ambientMode = AmbientMode::Skybox;
  float ambientIntensity = 1.0f;
  Ref<Material> skybox;
};
Settings& R() {
  static Settings s;
  return s;
}

const std::vector<std::string> kQualityNames = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
struct Quality {
  int level = 3;
  int pixelLightCount = 2;
  float shadowDistance = 40.0f;
  int antiAliasing = 0;
};
Quality& Q() {
  static Quality q;
  return q;
}
}  // namespace

bool RenderSettings::fog() { return R().fog; }
void RenderSettings::set_fog(bool v) { R().fog = v; }
Color RenderSettings::fogColor() { return R().fogColor; }
void RenderSettings::set_fogColor(Color c) { R().fogColor = c; }
FogMode RenderSettings::fogMode() { return R().fogMode; }
void RenderSettings::set_fogMode(FogMode m) { R().fogMode = m; }
float RenderSettings::fogDensity() { return R().fogDensity; }
void RenderSettings::set_fogDensity(float v) { R().fogDensity = v; }
float RenderSettings::fogStartDistance() { return R().fogStart; }
void RenderSettings::set_fogStartDistance(float v) { R().fogStart = v; }
float RenderSettings::fogEndDistance() { return R().fogEnd; }
void RenderSettings::set_fogEndDistance(float v) { R().fogEnd = v; }
Color RenderSettings::ambientLight() { return R().ambient; }
void RenderSettings::set_ambientLight(Color c) { R().ambient = c; }
AmbientMode RenderSettings::ambientMode() { return R().ambientMode; }
void RenderSettings::set_ambientMode(AmbientMode m) { R().ambientMode = m; }
float RenderSettings::ambientIntensity() { return R().ambientIntensity; }
void RenderSettings::set_ambientIntensity(float v) { R().ambientIntensity = v; }
Ref<Material> RenderSettings::skybox() { return R().skybox; }
void RenderSettings::set_skybox(Ref<Material> m) { R().skybox = m; }
void RenderSettings::Reset() { R() = Settings{}; }

int QualitySettings::pixelLightCount() { return Q().pixelLightCount; }
void QualitySettings::set_pixelLightCount(int v) { Q().pixelLightCount = v < 0 ? 0 : v; }
float QualitySettings::shadowDistance() { return Q().shadowDistance; }
void QualitySettings::set_shadowDistance(float v) { Q().shadowDistance = v; }
int QualitySettings::GetQualityLevel() { return Q().level; }
void QualitySettings::SetQualityLevel(int index, bool) {
  if (index < 0 || index >= static_cast<int>(kQualityNames.size()))
    return Debug::LogError("QualitySettings.SetQualityLevel: level " + std::to_string(index) + " outside [0, " +
                           std::to_string(kQualityNames.size()) + ")");
  Q().level = index;
  Q().pixelLightCount = index < 2 ? 0 : (index < 4 ? 2 : 4);
  Q().shadowDistance = index < 1 ? 15.0f : (index < 3 ? 20.0f : (index < 4 ? 40.0f : 150.0f));
}
const std::vector<std::string>& QualitySettings::names() { return kQualityNames; }
int QualitySettings::antiAliasing() { return Q().antiAliasing; }
void QualitySettings::set_antiAliasing(int v) { Q().antiAliasing = v; }
void QualitySettings::Reset() { Q() = Quality{}; }

std::vector<LightmapData>& LightmapSettings::lightmaps() {
  static std::vector<LightmapData> maps;
  return maps;
}

void Light::Reflect(TypeBuilder<Light>& t) {
  t.Field("type", &Light::type_)
      .Field("color", &Light::color_)
      .Field("intensity", &Light::intensity_)
      .Field("range", &Light::range_)
      .Field("spotAngle", &Light::spotAngle_)
      .Field("shadows", &Light::shadows_)
      .Field("shadowStrength", &Light::shadowStrength_)
      .Field("cookie", &Light::cookie_)
      .Field("cullingMask", &Light::cullingMask_);
}

}  // namespace engine
