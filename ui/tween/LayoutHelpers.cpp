/*
 * Collects small menu components that switch views, choose a world and fit panels to the screen. A
 * world choice goes from SelectionItem to SelectionApplier, which updates the scene buttons, and
 * is then stored in GameManager, where the items read it at their next Start. The layout
 * components poll their reference rectangles or targets every frame, so they follow size changes
 * without an event.
 */
#include "ui/tween/LayoutHelpers.h"

#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/RectTransform.h"
#include "ui/MenuNavigator.h"
#include "ui/menu/SceneLoadButton.h"

using namespace engine::tween;

void ExclusiveEnabler::Reflect(engine::TypeBuilder<ExclusiveEnabler>& type) {
  // The wrappers without parameters are registered, while EnableOnly(int) is not.
  type.Field("View1", &ExclusiveEnabler::View1)
      .Field("View2", &ExclusiveEnabler::View2)
      .Field("View3", &ExclusiveEnabler::View3)
      .Field("View4", &ExclusiveEnabler::View4)
      .Field("View5", &ExclusiveEnabler::View5)
      .Field("View6", &ExclusiveEnabler::View6)
      .Method("EnableOnly1", &ExclusiveEnabler::EnableOnly1)
      .Method("EnableOnly2", &ExclusiveEnabler::EnableOnly2)
      .Method("EnableOnly3", &ExclusiveEnabler::EnableOnly3)
      .Method("EnableOnly4", &ExclusiveEnabler::EnableOnly4)
      .Method("EnableOnly5", &ExclusiveEnabler::EnableOnly5)
      .Method("EnableOnly6", &ExclusiveEnabler::EnableOnly6);
}

engine::Ref<engine::Behaviour> ExclusiveEnabler::View(int n) const {
  switch (n) {
    case 1: return View1;
    case 2: return View2;
    case 3: return View3;
    case 4: return View4;
    case 5: return View5;
    case 6: return View6;
    // An empty Ref for numbers outside 1 to 6; EnableOnly dereferences the result without a test,
    // so its loop must stay within that range.
    default: return {};
  }
}

void ExclusiveEnabler::EnableOnly(int n) {
  // All six views must be assigned. EnableOnly(3) enables View3 and disables the rest; a number
  // outside 1 to 6 disables all of them.
  for (int i = 1; i <= 6; ++i) View(i)->set_enabled(i == n);
}

// ---------------------------------------------------------------------------------------------

void SelectionItem::Reflect(engine::TypeBuilder<SelectionItem>& type) {
  // Applier is not registered because Start looks it up by object name.
  type.Field("Index", &SelectionItem::Index)
      .Method("Select", &SelectionItem::Select)
      .Method("Press", &SelectionItem::Press)
      .Method("Lower", &SelectionItem::Lower)
      .Method("EnableCollider", &SelectionItem::EnableCollider);
}

void SelectionItem::Start() {
  Applier = engine::FindComponent<SelectionApplier>(texts::menu::kSelectionApplier);
  // Restores the stored choice. The lookup above must come first, since Select uses Applier at
  // once.
  if (GameManager::Instance()->CurrentWorld == Index) Select();
}

void SelectionItem::Select() {
  // Runs before CurrentWorld is written, so code reached from here still sees the previous world.
  Applier->ApplySelection(Index);
  GameManager::Instance()->CurrentWorld = Index;
  // Raises this item's parent by 0.2 over its lowered height of 1.13. Other items are not lowered
  // here; that takes a call to their own Lower.
  DOLocalMoveY(*transform().parent(), 1.33f, 0.2f);
}

void SelectionItem::Press() { Select(); }

void SelectionItem::Lower() { DOLocalMoveY(*transform().parent(), 1.13f, 0.2f); }

void SelectionItem::EnableCollider() { GetComponent<engine::Collider>()->set_enabled(true); }

// ---------------------------------------------------------------------------------------------

void SelectionApplier::Reflect(engine::TypeBuilder<SelectionApplier>& type) {
  type.Field("Button1", &SelectionApplier::Button1)
      .Field("Button2", &SelectionApplier::Button2)
      .Field("Button3", &SelectionApplier::Button3)
      .Field("Button4", &SelectionApplier::Button4)
      .Field("Button5", &SelectionApplier::Button5)
      .Method("ApplySelection", &SelectionApplier::ApplySelection);
}

void SelectionApplier::ApplySelection(int number) {
  engine::Ref<SceneLoadButton> buttons[] = {Button1, Button2, Button3, Button4, Button5};
  // With number 3, buttons 1, 2, 4 and 5 are hidden and then button 3 is pressed. A number outside
  // 1 to 5 hides all five and presses none, so the array is not read out of bounds.
  for (int i = 1; i <= 5; ++i) {
    if (i != number) buttons[i - 1]->Hide();
  }
  if (number >= 1 && number <= 5) buttons[number - 1]->Press(number);
}

// ---------------------------------------------------------------------------------------------

void NavigatorWorldButton::Reflect(engine::TypeBuilder<NavigatorWorldButton>& type) {
  type.Field("World", &NavigatorWorldButton::World).Method("Select", &NavigatorWorldButton::Select);
}

void NavigatorWorldButton::Start() {
  // Looked up by object name, so Select may only run after Start.
  Navigator = engine::FindComponent<MenuNavigator>(texts::uiobjects::kWorldMap);
}

void NavigatorWorldButton::Select() { Navigator->SelectWorld(World); }

// ---------------------------------------------------------------------------------------------

void OffscreenPlacer::Reflect(engine::TypeBuilder<OffscreenPlacer>& type) {
  type.Field("Reference", &OffscreenPlacer::Reference)
      .Field("PanelLeft2", &OffscreenPlacer::PanelLeft2)
      .Field("PanelLeft1", &OffscreenPlacer::PanelLeft1)
      .Field("PanelRight1", &OffscreenPlacer::PanelRight1)
      .Field("PanelRight2", &OffscreenPlacer::PanelRight2)
      .Field("PanelRight3", &OffscreenPlacer::PanelRight3);
}

void OffscreenPlacer::Update() {
  // A reference width of 1080 gives a spacing of 1580, placing the panels at -3160, -1580, 1580,
  // 3160 and 4740.
  const float s = Reference->rect().width + 500.0f;
  // Positions are written only when the spacing changes, which leaves other code free to move the
  // panels in between. An exact comparison works because the same width gives the same sum.
  // LastSpacing starts at 0, so a normal width places the panels on the first frame.
  if (s == LastSpacing) return;
  PanelLeft1->set_anchoredPosition({-s, 0.0f});
  PanelLeft2->set_anchoredPosition({-2.0f * s, 0.0f});
  PanelRight1->set_anchoredPosition({s, 0.0f});
  PanelRight2->set_anchoredPosition({2.0f * s, 0.0f});
  PanelRight3->set_anchoredPosition({3.0f * s, 0.0f});
  LastSpacing = s;
}

// ---------------------------------------------------------------------------------------------

void WidthScaler::Reflect(engine::TypeBuilder<WidthScaler>& type) {
  type.Field("Reference", &WidthScaler::Reference);
}

void WidthScaler::Start() { Rect = GetComponent<engine::ui::RectTransform>(); }

void WidthScaler::Update() {
  // The factor comes from the height, despite the class name: 2048 gives 1 and 1024 gives 0.5. It
  // is written every frame, so a scale set elsewhere on this object does not last.
  const float k = Reference->rect().height / 2048.0f;
  Rect->set_localScale({k, k, k});
}

// ---------------------------------------------------------------------------------------------

void UIParallax::Reflect(engine::TypeBuilder<UIParallax>& type) { type.Field("Target", &UIParallax::Target); }

void UIParallax::Start() {
  Rect = GetComponent<engine::ui::RectTransform>();
  // Kept as the fixed base for Update; reading the current position there instead would add the
  // shift again each frame.
  StartPosition = Rect->anchoredPosition();
}

void UIParallax::Update() {
  // With a start x of 100 and a target x of 50 the result is 100 + 150 / 5 = 130. The y position
  // stays at its starting value.
  Rect->set_anchoredPosition({StartPosition.x + (Target->position().x + StartPosition.x) / 5.0f, StartPosition.y});
}

// ---------------------------------------------------------------------------------------------

void BringToFront::Start() { transform().SetAsLastSibling(); }

void SceneLoader::Reflect(engine::TypeBuilder<SceneLoader>& type) { type.Method("LoadMenu", &SceneLoader::LoadMenu); }

void SceneLoader::LoadMenu() { engine::SceneManager::LoadScene(texts::scenes::kMainMenu); }
