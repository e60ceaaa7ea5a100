#pragma once
#include <string>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Vector3.h"

namespace engine {
class GameObject;
}

// The five poses of one object of a panel tween set.
struct UITweenValues {
  std::string Label;
  engine::Ref<engine::GameObject> target;
  float StartAlpha = 0.0f;
  float InAlpha = 0.0f;
  float Step2Alpha = 0.0f;
  float Step3Alpha = 0.0f;
  float OutAlpha = 0.0f;
  engine::Vector3 StartPosition = engine::Vector3::zero();
  engine::Vector3 InPosition = engine::Vector3::zero();
  engine::Vector3 Step2Position = engine::Vector3::zero();
  engine::Vector3 Step3Position = engine::Vector3::zero();
  engine::Vector3 OutPosition = engine::Vector3::zero();
  bool InInteractable = false;
  bool Step2Interactable = false;
  bool Step3Interactable = false;
};

// Moves every object of a screen to the same one of five poses together, with one duration.
class PanelTweenSet : public engine::MonoBehaviour {
public:
  std::vector<UITweenValues> Records;
  float Duration = 0.2f;

  void Start() override;
  void SetStart();
  void PlayIn();
  void PlayStep2();
  void PlayStep3();
  void PlayOut();
  void Deactivate();

  static void Reflect(engine::TypeBuilder<PanelTweenSet>& type);

private:
  enum class Pose { In, Step2, Step3 };
  void PlayPose(Pose pose);
  // Out poses played before this number no longer switch the set off when their fades end.
  int outGeneration_ = 0;
};

void RegisterUITweenValues(engine::TypeRegistry& registry);
