#pragma once
// The project settings of data/project.json. The engine loads them at construction (LoadFile, then
// SetCurrent); until then Current() gives Defaults().
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Errors.h"
#include "engine/Vector.h"

namespace engine {

struct TimeSettings {
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 0.3333333f;
  int targetFrameRate = 60;
};

struct PhysicsSettings {
  Vector3 gravity{0.0f, -9.81f, 0.0f};
  bool queriesHitTriggers = true;
  bool queriesHitBackfaces = false;
  bool autoSyncTransforms = true;
  std::vector<std::pair<int, int>> ignoreCollisions;  // layer pairs that do not interact
};

struct InputButton {
  std::string name;
  std::vector<std::string> keys;  // key names as written ("LeftControl", "Mouse0")
};

struct InputSettings {
  float pixelDragThreshold = 10.0f;
  std::vector<InputButton> buttons;  // by name
};

struct ScreenSettings {
  int width = 2436;
  int height = 1125;
  float dpi = 458.0f;
};

struct QualitySettingsData {
  int pixelLightCount = 4;
};

struct TweenSettings {
  std::string defaultEase = "OutQuad";
  bool defaultAutoKill = true;
};

struct PlayerSettings {
  bool isEditor = false;
  int deviceGeneration = 0;
  std::string interfaceIdiom = "phone";  // "phone" or "pad"
  std::string graphicsDeviceVersion = "Null 1.0";
};

class ProjectSettings {
public:
  static constexpr int kLayerCount = 32;

  std::string productName = "game";
  std::vector<std::string> scenes;
  TimeSettings time;
  std::vector<std::string> tags{"Untagged", "MainCamera"};
  std::array<std::string, kLayerCount> layers{};  // empty: unnamed
  PhysicsSettings physics;
  std::vector<std::pair<std::string, int>> executionOrder;  // by type name
  InputSettings input;
  ScreenSettings screen;
  QualitySettingsData quality;
  TweenSettings tweens;
  PlayerSettings player;

  // Engine defaults: the built-in tags and layers, no scenes.
  static ProjectSettings Defaults();
  // fileLabel names the file in errors. Every problem is a DataError naming the field; the first is
  // thrown after all of them were logged.
  static ProjectSettings Parse(const nlohmann::json& document, std::string_view fileLabel = "project.json");
  static ProjectSettings Parse(const nlohmann::json& document, std::string_view fileLabel,
                               std::vector<DataError>& errors);  // no throw, no log
  static ProjectSettings LoadFile(const std::filesystem::path& file);  // throws DataError

  static const ProjectSettings& Current();
  static void SetCurrent(ProjectSettings settings);
  static void ResetCurrent();  // back to Defaults()

  int SceneIndex(std::string_view sceneName) const;  // -1 when not listed
  bool HasTag(std::string_view tag) const;
  int NameToLayer(std::string_view layerName) const;  // -1 when unknown
  const std::string& LayerToName(int layer) const;    // empty when unnamed or out of range
  int ExecutionOrderOf(std::string_view typeName) const;  // 0 when unlisted
  bool LayersCollide(int a, int b) const;
};

}  // namespace engine
