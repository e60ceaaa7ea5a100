/*
 * Shows a small panel on the first press and loads a scene on a later one, with IsShown deciding
 * which of the two Press does. The reveal runs as a coroutine: it sets the texts, waits one frame,
 * places the panel for the screen width, collapses the parts and tweens them open. ResetParts
 * defines the collapsed state that Start, Hide and the reveal share.
 */
#include "ui/menu/SceneLoadButton.h"

#include "core/GameTexts.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/TMP_Text.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/Tween.h"

using namespace engine::tween;

// Press starts RevealRoutine by its registered name, so the string there and the one here must
// stay equal.
void SceneLoadButton::Reflect(engine::TypeBuilder<SceneLoadButton>& type) {
  type.Field("PanelA", &SceneLoadButton::PanelA)
      .Field("PanelB", &SceneLoadButton::PanelB)
      .Field("Bar", &SceneLoadButton::Bar)
      .Field("NameText", &SceneLoadButton::NameText)
      .Field("SecondText", &SceneLoadButton::SecondText)
      .Field("ScreenReference", &SceneLoadButton::ScreenReference)
      .Field("DisplayName", &SceneLoadButton::DisplayName)
      .Method("Press", &SceneLoadButton::Press)
      .Method("Hide", &SceneLoadButton::Hide)
      .Method("LoadSecondScene", &SceneLoadButton::LoadSecondScene)
      .CoroutineMethod("RevealRoutine", &SceneLoadButton::RevealRoutine);
}

void SceneLoadButton::Start() { ResetParts(); }

// The bar collapses on y alone because the reveal grows it on y alone. Killing the tweens stops a
// reveal in progress from growing the parts again after a Hide.
void SceneLoadButton::ResetParts() {
  PanelA->transform().set_localScale({0.0f, 0.0f, 0.0f});
  PanelB->transform().set_localScale({0.0f, 0.0f, 0.0f});
  Bar->transform().set_localScale({1.0f, 0.0f, 1.0f});
  DOKill(Bar->transform());
  DOKill(PanelA->transform());
  DOKill(PanelB->transform());
}

void SceneLoadButton::Press(int index) {
  if (IsShown) {
    engine::SceneManager::LoadScene(std::string(texts::menu::kSceneLoadPrefix) + std::to_string(index));
    return;
  }
  StartCoroutine("RevealRoutine");
  // Set at the press, not at the end of the reveal, so a second press loads even while the panel
  // is still growing.
  IsShown = true;
}

void SceneLoadButton::Hide() {
  ResetParts();
  IsShown = false;
}

void SceneLoadButton::LoadSecondScene(int index) {
  engine::SceneManager::LoadScene(std::string(texts::menu::kSceneLoadSecondPrefix) + std::to_string(index));
}

engine::Coroutine SceneLoadButton::RevealRoutine() {
  NameText->set_text(DisplayName);
  Bar->transform().set_localScale({1.0f, 0.0f, 1.0f});
  NameText->transform().set_localScale({1.0f, 1.0f, 1.0f});
  PanelB->transform().set_localScale({1.0f, 1.0f, 1.0f});
  NameText->set_alpha(0.0f);
  SecondText->set_alpha(0.0f);
  co_yield nullptr;
  PlaceForScreen();
  ResetParts();
  NameText->set_alpha(1.0f);
  SecondText->set_alpha(1.0f);
  // Counted from here, PanelA is done at 0.4 s, PanelB at 0.575 s and the bar last at 0.7 s.
  DOScaleY(Bar->transform(), 1.0f, 0.6f).SetDelay(0.1f);
  DOScale(PanelA->transform(), engine::Vector3(1.0f, 1.0f, 1.0f), 0.4f);
  DOScale(PanelB->transform(), engine::Vector3(1.0f, 1.0f, 1.0f), 0.4f).SetDelay(0.175f);
}

// Moves the panel left by the part of the reference that lies past the screen's right edge.
void SceneLoadButton::PlaceForScreen() {
  engine::Transform& panel = PanelA->transform();
  // Starting from the local origin keeps a repeated call from adding its shift to the previous
  // one.
  panel.set_localPosition({0.0f, 0.0f, 0.0f});
  const float width = static_cast<float>(engine::Screen::width());
  const float ratio = ScreenReference->transform().position().x / width;
  // With a width of 1000 and the reference at x 1100 the ratio is 1.1, so the panel moves left by
  // 100. At 1.0 or below it stays at its origin.
  if (ratio > 1.0f) {
    const engine::Vector3 p = panel.position();
    panel.set_position({p.x - (ratio - 1.0f) * width, p.y, 0.0f});
  }
}

void SceneLoadButton::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::O)) PlaceForScreen();
}
