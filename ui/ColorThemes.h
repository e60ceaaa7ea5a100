#pragma once
#include <array>
#include <string>

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class TMP_Text;
}

// The persistent menu colour scheme: an accent, a fallback, five themes of two colours and the
// pair in use. The choice is not stored.
class UIColorTheme : public engine::MonoBehaviour {
public:
  engine::Color AccentColor;
  engine::Color FallbackColor;
  std::array<engine::Color, 5> MainColors{};
  std::array<engine::Color, 5> SecondColors{};
  engine::Color CurrentFirstColor;
  engine::Color CurrentSecondColor;

  static engine::Ref<UIColorTheme> Instance();
  void Awake() override;
  void SetTheme(int theme);
  engine::Color GetNamedColor(int index) const;

  static void Reflect(engine::TypeBuilder<UIColorTheme>& type);
};

// Colours its button from the theme once, at start.
class ThemedButton : public engine::MonoBehaviour {
public:
  int colorIndex = 0;

  void Start() override;

  static void Reflect(engine::TypeBuilder<ThemedButton>& type);
};

// An on/off button for one stored switch; a change reloads the main menu.
class SettingsToggle : public engine::MonoBehaviour {
public:
  std::string key;
  engine::Ref<engine::TMP_Text> label;
  bool state = false;
  bool cloud = false;

  void Start() override;
  void Toggle();

  static void Reflect(engine::TypeBuilder<SettingsToggle>& type);

private:
  void Store(bool value);
};

// Held for its hold time, sets the master unlock-all flag and reloads the main menu, once.
class UnlockAllButton : public engine::MonoBehaviour {
public:
  float holdTime = 1.0f;
  float heldTime = 0.0f;
  bool done = false;
  bool held = false;

  void PressDown();
  void PressUp();
  void OnApplicationPause(bool paused) override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<UnlockAllButton>& type);
};
