#pragma once
#include <string>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Vector3.h"

namespace engine {
class GameObject;
}

// One numbered pose of a panel tween.
struct PanelTweenStep {
  std::string Label;
  float Alpha = 1.0f;
  engine::Vector3 Position = engine::Vector3::zero();  // anchored position; z is ignored
  float Duration = 0.0f;
  float Delay = 0.0f;
  bool IndependentUpdate = false;
};

// The anchored position and the one fade target (canvas group, else text, else image) of a UI object,
// looked up at every call: nothing is cached, so components added later take part.
namespace uitween {
void SetPose(engine::GameObject& object, engine::Vector3 position, float alpha);
// The position tween and the fade tween, both eased by the shared UI curve when ease is set.
void TweenPose(engine::GameObject& object, engine::Vector3 position, float alpha, float duration, float delay,
               bool independent, bool uiEase);
// False when the object has none of the three fade targets.
bool HasFadeTarget(const engine::GameObject& object);
}  // namespace uitween

// The step-array tween of a user-interface object: play a step, set it, return to the start pose.
class PanelTween : public engine::MonoBehaviour {
public:
  bool ResetOnStart = false;
  float StartAlpha = 1.0f;
  engine::Vector3 StartPosition = engine::Vector3::zero();
  std::vector<PanelTweenStep> Steps;

  void Start() override;
  void PlayStep(int step);
  void PlayStepWith(int step, bool independentUpdate, float delay);
  void SetStep(int step);
  void ResetToStart();
  void Reset();
  void PlayToStart(bool independentUpdate, float duration, float delay);
  void Kill();
  void Deactivate();

  static void Reflect(engine::TypeBuilder<PanelTween>& type);

private:
  const PanelTweenStep* StepAt(int step) const;
};

// Drives several panel tweens together and can switch its own object off a little later.
class UITweenGroup : public engine::MonoBehaviour {
public:
  std::vector<engine::Ref<PanelTween>> Tweens;

  void PlayStep(int step);
  void KillAll();
  void PlayStepThenDeactivate(int step, float delay);
  engine::Coroutine DeactivateRoutine(float delay);

  static void Reflect(engine::TypeBuilder<UITweenGroup>& type);
};

void RegisterPanelTweenStep(engine::TypeRegistry& registry);
