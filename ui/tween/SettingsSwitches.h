#pragma once
#include <string>

#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class TMP_Text;
namespace ui {
class Graphic;
class Image;
class RectTransform;
}  // namespace ui
}  // namespace engine
class MainMenu;

// The store of one on/off option: the cloud-mirrored store or the plain device preferences, 1 or 0.
namespace optionstore {
bool HasKey(const std::string& key);  // tested on the device preferences, which mirror the cloud writes
bool Read(const std::string& key, bool cloud);
void Write(const std::string& key, bool cloud, bool value);
}  // namespace optionstore

// An animated switch for a stored flag; every accepted change makes the menu apply the sound settings.
class OptionSwitch : public engine::MonoBehaviour {
public:
  std::string Key;
  engine::Ref<engine::Transform> Knob;
  engine::Ref<engine::ui::Image> Fill;
  bool Value = false;
  engine::Ref<MainMenu> Menu;
  bool UseCloudStore = false;
  bool Busy = false;

  void Start() override;
  void Set(bool value, float duration);
  void Toggle();
  void ClearBusy();

  static void Reflect(engine::TypeBuilder<OptionSwitch>& type);
};

// A switch whose knob slides between two markers and whose two graphics swap theme and own colour.
class ThemedOptionSwitch : public engine::MonoBehaviour {
public:
  std::string Key;
  engine::Color OffColor{1.0f, 1.0f, 1.0f, 0.5f};
  engine::Ref<engine::ui::RectTransform> Knob;
  engine::Ref<engine::ui::RectTransform> OnMarker, OffMarker;
  engine::Ref<engine::ui::Graphic> GraphicA, GraphicB;
  bool DefaultValue = false;
  bool UseCloudStore = false;
  bool Busy = false;

  void Start() override;
  void Set(bool value, float duration);
  void SetOn();
  void SetOff();
  void ClearBusy();

  static void Reflect(engine::TypeBuilder<ThemedOptionSwitch>& type);
};

// A text showing one of two fixed texts for a stored flag; a tap flips the flag.
class StoredOptionLabel : public engine::MonoBehaviour {
public:
  std::string Key;
  engine::Ref<engine::TMP_Text> Text;
  bool Value = false;
  bool UseCloudStore = false;

  void Start() override;
  void Toggle();

  static void Reflect(engine::TypeBuilder<StoredOptionLabel>& type);
};

// A text with a prefix and the flag as True or False; a tap flips the flag (cloud store).
class PrefToggleLabel : public engine::MonoBehaviour {
public:
  std::string Key;
  std::string Prefix;
  engine::Ref<engine::TMP_Text> Text;
  bool Value = false;

  void Start() override;
  void Toggle();

  static void Reflect(engine::TypeBuilder<PrefToggleLabel>& type);

private:
  void Show();
};

// Gives its image the second colour of the theme chosen last, when it starts.
class ThemeColorApplier : public engine::MonoBehaviour {
public:
  void Start() override;

  static void Reflect(engine::TypeBuilder<ThemeColorApplier>& type) { (void)type; }
};
