#pragma once
#include <string>

#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class TMP_Text;
}

// Reveal, then load: the first press shows a small panel with a name, the next loads the scene named by
// a fixed prefix and the index.
class SceneLoadButton : public engine::MonoBehaviour {
public:
  engine::Ref<engine::GameObject> PanelA, PanelB, Bar;
  engine::Ref<engine::TMP_Text> NameText, SecondText;
  engine::Ref<engine::GameObject> ScreenReference;
  std::string DisplayName;
  bool IsShown = false;

  void Start() override;
  void Update() override;
  void ResetParts();
  void Press(int index);
  void Hide();
  void LoadSecondScene(int index);
  engine::Coroutine RevealRoutine();
  void PlaceForScreen();

  static void Reflect(engine::TypeBuilder<SceneLoadButton>& type);
};
