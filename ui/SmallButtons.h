#pragma once
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/UnityEvent.h"
#include "engine/ui/EventSystem.h"

namespace engine {
class AudioClip;
class AudioSource;
class GameObject;
namespace ui {
class Image;
class Selectable;
}  // namespace ui
}  // namespace engine

// A button that must be held for holdTime of game time; when full it counts one confirmation on the
// tutorial, swaps its fill for its done marker and plays its done sound.
class HoldConfirmButton : public engine::MonoBehaviour,
                          public engine::ui::IPointerDownHandler,
                          public engine::ui::IPointerUpHandler {
public:
  float holdTime = 1.0f;
  engine::Ref<engine::ui::Image> holdFill;
  float holdElapsed = 0.0f;
  bool holdDone = false;
  bool isHeld = false;
  engine::Ref<engine::Behaviour> doneMarker;
  engine::Ref<engine::AudioSource> holdSource;
  engine::Ref<engine::AudioClip> holdClip;
  engine::Ref<engine::AudioClip> doneClip;

  void Press();
  void Release();
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnPointerDown(engine::ui::PointerEventData&) override { Press(); }
  void OnPointerUp(engine::ui::PointerEventData&) override { Release(); }

  static void Reflect(engine::TypeBuilder<HoldConfirmButton>& type);

private:
  void Complete();
};

// A button that must be held for holdTime of game time; when full it raises onFilled.
class HoldFillButton : public engine::MonoBehaviour,
                       public engine::ui::IPointerDownHandler,
                       public engine::ui::IPointerUpHandler {
public:
  float holdTime = 1.0f;
  engine::Ref<engine::ui::Image> holdFill;
  float holdElapsed = 0.0f;
  bool holdDone = false;
  bool isHeld = false;
  engine::UnityEvent<> onFilled;

  void Press() { isHeld = true; }
  void Release() { isHeld = false; }
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnPointerDown(engine::ui::PointerEventData&) override { Press(); }
  void OnPointerUp(engine::ui::PointerEventData&) override { Release(); }

  static void Reflect(engine::TypeBuilder<HoldFillButton>& type);
};

// Sets its selectable's interactable state now or after a real-time delay; the latest call wins.
class DelayedInteractable : public engine::MonoBehaviour {
public:
  bool targetInteractable = false;

  void Set(bool interactable, float delay);
  void StopRoutine();
  engine::Coroutine SetRoutine(float delay);

  static void Reflect(engine::TypeBuilder<DelayedInteractable>& type);
};

// Its selectable is not interactable from the start.
class ButtonLockOnStart : public engine::MonoBehaviour {
public:
  void Start() override;
};

// Makes its selectable not interactable on request.
class ButtonLocker : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ui::Selectable> selectable;

  void Start() override;
  void Lock();

  static void Reflect(engine::TypeBuilder<ButtonLocker>& type);
};

// Shows one of two objects.
class PanelSwitch : public engine::MonoBehaviour {
public:
  engine::Ref<engine::GameObject> firstPanel;
  engine::Ref<engine::GameObject> secondPanel;

  void ShowFirst();
  void ShowSecond();

  static void Reflect(engine::TypeBuilder<PanelSwitch>& type);
};

// Buttons that load a fixed scene and choose the level it opens on.
class SceneButtons : public engine::MonoBehaviour {
public:
  void LoadSceneC();
  void LoadSceneBFirstLevel();

  static void Reflect(engine::TypeBuilder<SceneButtons>& type);
};

// Keeps the moving bike object; nothing reads it.
class FindByName : public engine::MonoBehaviour {
public:
  engine::Ref<engine::GameObject> foundObject;

  void Start() override;

  static void Reflect(engine::TypeBuilder<FindByName>& type);
};

// Signs the game-services player in when the scene starts.
class GameCenterLogin : public engine::MonoBehaviour {
public:
  bool showLoginScreen = true;

  void Start() override;

  static void Reflect(engine::TypeBuilder<GameCenterLogin>& type);
};

// Kept for the scene data that carries it.
class EmptyComponentC : public engine::MonoBehaviour {
public:
  void Start() override {}
};
