/*
 * Keeps the menu's colour scheme in one object that outlives scene loads, and drives three menu
 * controls. The scheme enters itself in a static slot on Awake; themed buttons read their colour
 * through that slot in Start, so the scheme must be awake before them. The settings toggle and the
 * unlock-all button write stored switches first and reload the main menu afterwards, so the
 * rebuilt menu can read the new values.
 */
#include "ui/ColorThemes.h"

#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TMP_Text.h"
#include "engine/Time.h"
#include "engine/ui/Selectable.h"
#include "ui/menu/MainMenu.h"

namespace {

// Function-local static: it is built on first use, so the construction order of other statics does
// not matter. The returned reference lets Awake and the reset replace what it holds.
engine::Ref<UIColorTheme>& InstanceSlot() {
  static engine::Ref<UIColorTheme> instance;
  return instance;
}

void ReloadMainMenu() {
  auto menu = engine::GameObject::Find(texts::uiobjects::kMainMenu);
  menu->GetComponent<MainMenu>()->ReloadMenu();
}

}  // namespace

void UIColorTheme::Reflect(engine::TypeBuilder<UIColorTheme>& type) {
  type.Field("AccentColor", &UIColorTheme::AccentColor)
      .Field("FallbackColor", &UIColorTheme::FallbackColor)
      .Field("MainColors", &UIColorTheme::MainColors)
      .Field("SecondColors", &UIColorTheme::SecondColors)
      .Field("CurrentFirstColor", &UIColorTheme::CurrentFirstColor)
      .Field("CurrentSecondColor", &UIColorTheme::CurrentSecondColor)
      .Method("SetTheme", &UIColorTheme::SetTheme);
}

engine::Ref<UIColorTheme> UIColorTheme::Instance() { return InstanceSlot(); }

// The first one wins: a later copy destroys its own game object and leaves the slot alone.
void UIColorTheme::Awake() {
  engine::Ref<UIColorTheme> existing = Instance();
  if (existing && existing.get() != this) {
    Destroy(engine::Ref<engine::Object>(gameObject()));
    return;
  }
  InstanceSlot() = engine::Ref<UIColorTheme>(this);
  engine::AddStaticReset([] { InstanceSlot() = {}; });
  DontDestroyOnLoad(engine::Ref<engine::Object>(gameObject()));
}

// Themes count from 1, the arrays from 0: theme 3 reads element 2 of both. Outside 1 to 5 the pair
// turns magenta and a line is logged.
void UIColorTheme::SetTheme(int theme) {
  if (theme < 1 || theme > 5) {
    CurrentFirstColor = CurrentSecondColor = engine::Color(1.0f, 0.0f, 1.0f, 1.0f);
    engine::Debug::Log(texts::uilogs::kThemeOutOfRange);
    return;
  }
  const std::size_t n = static_cast<std::size_t>(theme - 1);
  CurrentFirstColor = SecondColors[n];
  CurrentSecondColor = MainColors[n];
}

// Even indexes are the themes' second colours, odd ones their main colours.
engine::Color UIColorTheme::GetNamedColor(int index) const {
  // Index 5 gives n = 2 and is odd, so MainColors[2]; index 4 gives SecondColors[2].
  if (index < 0 || index > 9) return FallbackColor;
  const std::size_t n = static_cast<std::size_t>(index / 2);
  return index % 2 == 0 ? SecondColors[n] : MainColors[n];
}

void ThemedButton::Reflect(engine::TypeBuilder<ThemedButton>& type) {
  type.Field("colorIndex", &ThemedButton::colorIndex);
}

void ThemedButton::Start() {
  auto button = GetComponent<engine::ui::Selectable>();
  engine::ui::ColorBlock block = button->colors();
  // The block is a local value, so set_colors has to hand it back for the change to show.
  block.normalColor = block.highlightedColor = UIColorTheme::Instance()->GetNamedColor(colorIndex);
  button->set_colors(block);
}

void SettingsToggle::Reflect(engine::TypeBuilder<SettingsToggle>& type) {
  type.Field("key", &SettingsToggle::key).Field("cloud", &SettingsToggle::cloud).Method("Toggle", &SettingsToggle::Toggle);
}

void SettingsToggle::Start() {
  label = GetComponent<engine::TMP_Text>();
  state = cloud ? PrefsBool::GetBool(key) : PrefsBool::GetLocalBool(key);
  label->set_text(std::string(state ? texts::uitexts::kToggleOn : texts::uitexts::kToggleOff));
}

void SettingsToggle::Store(bool value) {
  if (cloud) PrefsBool::SetBool(key, value);
  else PrefsBool::SetLocalBool(key, value);
}

void SettingsToggle::Toggle() {
  const bool next = !state;
  label->set_text(std::string(next ? texts::uitexts::kToggleOn : texts::uitexts::kToggleOff));
  Store(next);
  state = next;
  ReloadMainMenu();
}

void UnlockAllButton::Reflect(engine::TypeBuilder<UnlockAllButton>& type) {
  type.Field("holdTime", &UnlockAllButton::holdTime)
      .Method("PressDown", &UnlockAllButton::PressDown)
      .Method("PressUp", &UnlockAllButton::PressUp);
}

void UnlockAllButton::PressDown() { held = true; }

void UnlockAllButton::PressUp() { held = false; }

void UnlockAllButton::OnApplicationPause(bool paused) {
  if (paused) held = false;
}

// The check comes before the addition: the unlock fires the frame after the hold time is reached.
void UnlockAllButton::Update() {
  if (done) return;
  // With a hold time of 1.0 and frames of 0.4 s, heldTime goes 0.4, 0.8, 1.2 and the next frame
  // unlocks. A release below the hold time starts the count again from zero.
  if (heldTime < holdTime) {
    if (!held) heldTime = 0.0f;
    else heldTime += engine::Time::deltaTime();
    return;
  }
  done = true;
  PrefsBool::SetBool(texts::cloudkeys::kUnlockAll, true);
  ReloadMainMenu();
}
