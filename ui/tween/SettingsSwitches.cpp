/*
 * Holds the widgets that show and change stored on/off options. Each reads its flag in Start, from
 * the store chosen by UseCloudStore or, in PrefToggleLabel, from PrefsBool, and writes it back
 * when it changes. The two animated switches send both the first display and later changes through
 * Set, which locks itself with Busy for half a second. The labels have no such lock and change at
 * once.
 */
#include "ui/tween/SettingsSwitches.h"

#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"
#include "engine/TMP_Text.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/Tween.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/ColorThemes.h"
#include "ui/menu/MainMenu.h"

using namespace engine::tween;

namespace optionstore {

bool HasKey(const std::string& key) { return engine::PlayerPrefs::HasKey(key); }

bool Read(const std::string& key, bool cloud) {
  // On the device only the number 1 counts as on. A missing key gives 0 there and so reads as off,
  // which is why callers with another default ask HasKey first.
  return cloud ? PrefsBool::GetBool(key) : engine::PlayerPrefs::GetInt(key) == 1;
}

void Write(const std::string& key, bool cloud, bool value) {
  if (cloud) {
    PrefsBool::SetBool(key, value);
  } else {
    engine::PlayerPrefs::SetInt(key, value ? 1 : 0);
  }
}

}  // namespace optionstore

// ---------------------------------------------------------------------------------------------

void OptionSwitch::Reflect(engine::TypeBuilder<OptionSwitch>& type) {
  type.Field("Key", &OptionSwitch::Key)
      .Field("Knob", &OptionSwitch::Knob)
      .Field("Fill", &OptionSwitch::Fill)
      .Field("UseCloudStore", &OptionSwitch::UseCloudStore)
      .Method("Toggle", &OptionSwitch::Toggle)
      .Method("ClearBusy", &OptionSwitch::ClearBusy);
}

void OptionSwitch::Start() {
  // A missing key reads as on in both stores.
  const bool value = optionstore::HasKey(Key) ? optionstore::Read(Key, UseCloudStore) : true;
  // Set calls the menu at its end, so the menu has to be found before it, and the scene must
  // contain one.
  Menu = engine::Object::FindObjectOfType<MainMenu>();
  Set(value, 0.0f);
}

// Besides animating, this stores the value, so the call from Start already writes the default for
// a missing key. A call during the lock is dropped whole: neither Value nor the store changes.
void OptionSwitch::Set(bool value, float duration) {
  if (Busy) return;
  Value = value;
  Busy = true;
  // The lock lasts half a second whatever the duration, and outlasts the 0.2 second animation plus
  // its 0.05 delay. It also holds after Start, so a tap in the first half second does nothing.
  DOVirtual::DelayedCall(0.5f, this, &OptionSwitch::ClearBusy, true);
  const auto& ease = GameManager::Instance()->UiEaseCurve;
  if (value) {
    // Switching on starts the fill first and the knob 0.05 seconds later; switching off reverses
    // that order.
    DOScale(*Knob, 1.0f, duration).SetEase(Ease::OutBack).SetDelay(0.05f);
    DOFade(*Fill, 1.0f, duration).SetEase(ease);
  } else {
    DOScale(*Knob, 0.0f, duration).SetEase(Ease::InBack);
    DOFade(*Fill, 0.0f, duration).SetEase(ease).SetDelay(0.05f);
  }
  optionstore::Write(Key, UseCloudStore, value);
  // The settings are loaded only after the write, so that they include the new value, and the menu
  // applies them last.
  GameManager::Instance()->LoadSettings();
  Menu->ApplySoundSettings();
}

void OptionSwitch::Toggle() { Set(!Value, 0.2f); }

void OptionSwitch::ClearBusy() { Busy = false; }

// ---------------------------------------------------------------------------------------------

void ThemedOptionSwitch::Reflect(engine::TypeBuilder<ThemedOptionSwitch>& type) {
  type.Field("Key", &ThemedOptionSwitch::Key)
      .Field("OffColor", &ThemedOptionSwitch::OffColor)
      .Field("Knob", &ThemedOptionSwitch::Knob)
      .Field("OnMarker", &ThemedOptionSwitch::OnMarker)
      .Field("OffMarker", &ThemedOptionSwitch::OffMarker)
      .Field("GraphicA", &ThemedOptionSwitch::GraphicA)
      .Field("GraphicB", &ThemedOptionSwitch::GraphicB)
      .Field("DefaultValue", &ThemedOptionSwitch::DefaultValue)
      .Field("UseCloudStore", &ThemedOptionSwitch::UseCloudStore)
      .Method("SetOn", &ThemedOptionSwitch::SetOn)
      .Method("SetOff", &ThemedOptionSwitch::SetOff)
      .Method("ClearBusy", &ThemedOptionSwitch::ClearBusy);
}

void ThemedOptionSwitch::Start() {
  bool value = DefaultValue;
  // DefaultValue counts only while the key is missing; Set then stores it, so changing the default
  // later has no effect on a device that has run this once.
  if (optionstore::HasKey(Key)) value = optionstore::Read(Key, UseCloudStore);
  Set(value, 0.0f);
}

void ThemedOptionSwitch::Set(bool value, float duration) {
  // Leaving before anything is changed keeps the knob, the colours and the store in agreement. The
  // wanted value is not compared with the current one, so SetOn on a switch that is already on
  // runs and writes again.
  if (Busy) return;
  Busy = true;
  DOVirtual::DelayedCall(0.5f, this, &ThemedOptionSwitch::ClearBusy, true);
  const engine::Color first = UIColorTheme::Instance()->CurrentFirstColor;
  engine::ui::RectTransform& marker = value ? *OnMarker : *OffMarker;
  // Moves on unscaled time, so the knob also slides while the game is paused. The marker's
  // position is read now, and moving the marker later does not redirect the knob.
  DOAnchorPos(*Knob, marker.anchoredPosition(), duration).SetUpdate(true).SetEase(GameManager::Instance()->UiEaseCurve);
  // When on, GraphicA has the theme colour and GraphicB has OffColor; when off, they trade. The
  // theme colour is taken at the time of the call, so a new theme shows only after the next Set.
  DOColor(*GraphicA, value ? first : OffColor, duration);
  DOColor(*GraphicB, value ? OffColor : first, duration);
  optionstore::Write(Key, UseCloudStore, value);
}

void ThemedOptionSwitch::SetOn() { Set(true, 0.2f); }
void ThemedOptionSwitch::SetOff() { Set(false, 0.2f); }
void ThemedOptionSwitch::ClearBusy() { Busy = false; }

// ---------------------------------------------------------------------------------------------

void StoredOptionLabel::Reflect(engine::TypeBuilder<StoredOptionLabel>& type) {
  type.Field("Key", &StoredOptionLabel::Key)
      .Field("UseCloudStore", &StoredOptionLabel::UseCloudStore)
      .Method("Toggle", &StoredOptionLabel::Toggle);
}

void StoredOptionLabel::Start() {
  Text = GetComponent<engine::TMP_Text>();
  // No HasKey test here: with the device store a missing key shows as off, unlike in OptionSwitch.
  // Start only reads, so the key stays missing until the first tap.
  Value = optionstore::Read(Key, UseCloudStore);
  Text->set_text(std::string(Value ? texts::menu::kOptionOn : texts::menu::kOptionOff));
}

void StoredOptionLabel::Toggle() {
  Value = !Value;
  Text->set_text(std::string(Value ? texts::menu::kOptionOn : texts::menu::kOptionOff));
  optionstore::Write(Key, UseCloudStore, Value);
}

// ---------------------------------------------------------------------------------------------

void PrefToggleLabel::Reflect(engine::TypeBuilder<PrefToggleLabel>& type) {
  type.Field("Key", &PrefToggleLabel::Key)
      .Field("Prefix", &PrefToggleLabel::Prefix)
      .Field("Text", &PrefToggleLabel::Text)
      .Method("Toggle", &PrefToggleLabel::Toggle);
}

void PrefToggleLabel::Start() {
  // A missing key counts as on but is not written here, so the first tap stores false.
  Value = optionstore::HasKey(Key) ? PrefsBool::GetBool(Key) : true;
  Show();
}

void PrefToggleLabel::Toggle() {
  PrefsBool::SetBool(Key, !Value);
  Value = !Value;
  Show();
}

void PrefToggleLabel::Show() {
  Text->set_text(Prefix + std::string(texts::menu::kToggleSeparator) +
                 std::string(Value ? texts::menu::kTrueWord : texts::menu::kFalseWord));
}

// ---------------------------------------------------------------------------------------------

void ThemeColorApplier::Start() {
  // Needs an Image on the same object. The colour is set this once, and a theme chosen afterwards
  // does not reach it through this class.
  GetComponent<engine::ui::Image>()->set_color(UIColorTheme::Instance()->CurrentSecondColor);
}
