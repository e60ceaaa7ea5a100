#pragma once
#include <array>
#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class Camera;
class GameObject;
class TMP_Text;
}  // namespace engine

// The development switch of the build; release builds leave it off.
#ifndef STUNTBIKE_DEV_TOOLS
#define STUNTBIKE_DEV_TOOLS 0
#endif
inline constexpr bool DevTools = STUNTBIKE_DEV_TOOLS != 0;

// Development controls (the progress wipe key) act only in a development build or in the editor.
bool DevToolsEnabled();

// Writes the camera's and a tracked object's position and the screen size into its label every frame.
class DebugInfoText : public engine::MonoBehaviour {
public:
  engine::Ref<engine::TMP_Text> label;
  engine::Ref<engine::GameObject> tracked;
  engine::Ref<engine::Camera> viewCamera;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<DebugInfoText>& type);
};

// Writes one named object's world position into its label every frame.
class PositionReadout : public engine::MonoBehaviour {
public:
  std::string targetName;
  engine::Ref<engine::Transform> target;
  engine::Ref<engine::TMP_Text> label;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<PositionReadout>& type);
};

// Eleven static development switches; nothing in the game reads them.
class DebugSwitches : public engine::MonoBehaviour {
public:
  static std::array<bool, 11>& Switches();
  static void AllOn();
  static void AllOff();

  static void Reflect(engine::TypeBuilder<DebugSwitches>& type);
};
