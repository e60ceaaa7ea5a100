#pragma once
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class TMP_Text;
}

// The card under a tapped map node: the first reveal of a level shows its name, the second enters it.
class LevelCarousel : public engine::MonoBehaviour {
public:
  engine::Ref<engine::GameObject> partA, partB, stem;
  engine::Ref<engine::TMP_Text> nameText, secondText;
  engine::Ref<engine::GameObject> anchor;
  int shownLevel = 0;
  int entries = 0;  // level loads begun

  void Start() override;
  void Update() override;
  void StartReveal(int world, int level);
  engine::Coroutine RevealRoutine(int world, int level);
  void ResetCard();
  void KeepOnScreen();
  void LoadLevel(int world, int level);

  static void Reflect(engine::TypeBuilder<LevelCarousel>& type);
};

// A level node of the 3D map, clicked through the mouse messages of its collider.
class WorldMapNode : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Transform> carouselTransform;
  int nodeWorld = 1;
  int nodeLevel = 1;
  float appearDelay = 0.0f;

  void Start() override;
  void OnMouseDown() override { OnPress(); }
  void OnMouseUp() override { OnRelease(); }
  void OnPress();
  void OnRelease();
  void Focus();
  void EnableInput();

  static void Reflect(engine::TypeBuilder<WorldMapNode>& type);
};
