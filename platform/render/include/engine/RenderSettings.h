/*
 * Holds the rendering options that belong to no single camera or material: fog, ambient light and
 * sky, quality levels, and the lightmap list. These are reached through static methods, so a
 * change made anywhere is seen by every later reader, and RenderSettings and QualitySettings each
 * have their own Reset. Light is the exception: a component with its settings in its own fields,
 * which Reflect describes to the type system.
 */
#pragma once
// Process-wide rendering state: kept across scene loads until set again; reset with the engine.
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Reflection.h"
#include "engine/Texture.h"

namespace engine {

// Numbering starts at 1, so a zeroed integer cast to this type names no mode.
enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
// The value 2 is unused: integers cast to this type can't be checked by range alone.
enum class AmbientMode { Skybox = 0, Trilight = 1, Flat = 3, Custom = 4 };

class RenderSettings {
public:
  static bool fog();
  static void set_fog(bool v);
  static Color fogColor();
  static void set_fogColor(Color c);
  static FogMode fogMode();
  static void set_fogMode(FogMode m);
  static float fogDensity();
  static void set_fogDensity(float v);
  static float fogStartDistance();
  static void set_fogStartDistance(float v);
  static float fogEndDistance();
  static void set_fogEndDistance(float v);
  static Color ambientLight();  // the same value as ambientSkyColor
  static void set_ambientLight(Color c);
  static Color ambientSkyColor() { return ambientLight(); }
  static void set_ambientSkyColor(Color c) { set_ambientLight(c); }
  static AmbientMode ambientMode();
  static void set_ambientMode(AmbientMode m);
  static float ambientIntensity();
  static void set_ambientIntensity(float v);
  static Ref<Material> skybox();
  static void set_skybox(Ref<Material> m);
  static void Reset();
};

class QualitySettings {
public:
  static int pixelLightCount();
  static void set_pixelLightCount(int v);
  static float shadowDistance();
  static void set_shadowDistance(float v);
  static int GetQualityLevel();
  static void SetQualityLevel(int index, bool applyExpensiveChanges = true);  // out of range: error log
  static const std::vector<std::string>& names();
  static int antiAliasing();
  static void set_antiAliasing(int v);
  static void Reset();
};

struct LightmapData {
  Ref<Texture2D> lightmapColor;
};
class LightmapSettings {
public:
  // Returns the list itself, so callers edit it in place. Adding or removing entries can
  // invalidate references to elements taken earlier.
  static std::vector<LightmapData>& lightmaps();
};

enum class LightType { Spot = 0, Directional = 1, Point = 2, Area = 3 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

// The setters store what they are given without clamping, so code that reads a light must cope
// with values such as a negative range.
class Light : public Behaviour {
public:
  LightType type() const { return type_; }
  void set_type(LightType t) { type_ = t; }
  Color color() const { return color_; }
  void set_color(Color c) { color_ = c; }
  float intensity() const { return intensity_; }
  void set_intensity(float v) { intensity_ = v; }
  float range() const { return range_; }
  void set_range(float v) { range_ = v; }
  float spotAngle() const { return spotAngle_; }
  void set_spotAngle(float v) { spotAngle_ = v; }
  LightShadows shadows() const { return shadows_; }
  void set_shadows(LightShadows s) { shadows_ = s; }
  float shadowStrength() const { return shadowStrength_; }
  void set_shadowStrength(float v) { shadowStrength_ = v; }
  Ref<Texture> cookie() const { return cookie_; }
  void set_cookie(Ref<Texture> t) { cookie_ = t; }
  int cullingMask() const { return cullingMask_; }
  void set_cullingMask(int m) { cullingMask_ = m; }

  static void Reflect(TypeBuilder<Light>& t);

private:
  LightType type_ = LightType::Point;
  Color color_ = Color::white();
  float intensity_ = 1.0f, range_ = 10.0f, spotAngle_ = 30.0f, shadowStrength_ = 1.0f;
  LightShadows shadows_ = LightShadows::None;
  Ref<Texture> cookie_;
  // One bit per layer. -1 has all 32 bits set and so includes every layer; leaving out layer 8
  // alone gives ~(1 << 8), which is -257.
  int cullingMask_ = -1;
};

}  // namespace engine
