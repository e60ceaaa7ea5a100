#pragma once
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Vector2.h"

namespace engine {
class Behaviour;
class Collider;
namespace ui {
class RectTransform;
}
}  // namespace engine
class MenuNavigator;
class SceneLoadButton;
class SelectionApplier;

// Six behaviours of which exactly one is switched on at a time (the main menu's six views).
class ExclusiveEnabler : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Behaviour> View1, View2, View3, View4, View5, View6;

  void EnableOnly(int n);
  void EnableOnly1() { EnableOnly(1); }
  void EnableOnly2() { EnableOnly(2); }
  void EnableOnly3() { EnableOnly(3); }
  void EnableOnly4() { EnableOnly(4); }
  void EnableOnly5() { EnableOnly(5); }
  void EnableOnly6() { EnableOnly(6); }
  engine::Ref<engine::Behaviour> View(int n) const;

  static void Reflect(engine::TypeBuilder<ExclusiveEnabler>& type);
};

// A world item of the main-menu scene: choosing it makes it the current world and shows its scene button.
class SelectionItem : public engine::MonoBehaviour {
public:
  int Index = 1;
  engine::Ref<SelectionApplier> Applier;

  void Start() override;
  void Select();
  void Press();
  void Lower();
  void EnableCollider();
  void OnMouseUpAsButton() override { Press(); }

  static void Reflect(engine::TypeBuilder<SelectionItem>& type);
};

// Shows the scene button of one world and hides the other four.
class SelectionApplier : public engine::MonoBehaviour {
public:
  engine::Ref<SceneLoadButton> Button1, Button2, Button3, Button4, Button5;

  void ApplySelection(int number);

  static void Reflect(engine::TypeBuilder<SelectionApplier>& type);
};

// A world-map button that selects its world there.
class NavigatorWorldButton : public engine::MonoBehaviour {
public:
  int World = 1;
  engine::Ref<MenuNavigator> Navigator;

  void Start() override;
  void Select();

  static void Reflect(engine::TypeBuilder<NavigatorWorldButton>& type);
};

// Keeps five panels side by side off the screen, spaced by a reference width plus 500.
class OffscreenPlacer : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::RectTransform> Reference;
  engine::Ref<engine::ui::RectTransform> PanelLeft2, PanelLeft1, PanelRight1, PanelRight2, PanelRight3;
  float LastSpacing = 0.0f;

  void Update() override;

  static void Reflect(engine::TypeBuilder<OffscreenPlacer>& type);
};

// Scales its object uniformly by a reference height over 2048.
class WidthScaler : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::RectTransform> Reference;
  engine::Ref<engine::ui::RectTransform> Rect;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<WidthScaler>& type);
};

// Moves its object horizontally by a fifth of a world object's position.
class UIParallax : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Transform> Target;
  engine::Ref<engine::ui::RectTransform> Rect;
  engine::Vector2 StartPosition{0.0f, 0.0f};

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<UIParallax>& type);
};

// Draws its object above its siblings.
class BringToFront : public engine::MonoBehaviour {
public:
  void Start() override;

  static void Reflect(engine::TypeBuilder<BringToFront>& type) { (void)type; }
};

// Loads the main-menu scene (a button's target).
class SceneLoader : public engine::MonoBehaviour {
public:
  void LoadMenu();

  static void Reflect(engine::TypeBuilder<SceneLoader>& type);
};
