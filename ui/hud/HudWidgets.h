#pragma once
#include "engine/Color.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Vector3.h"
#include "engine/tween/Tween.h"

namespace engine {
class AudioClip;
class AudioSource;
class TMP_Text;
namespace ui {
class Graphic;
class Selectable;
class Slider;
}  // namespace ui
}  // namespace engine
class MenuNavigator;

// The player of the user-interface sounds; the effects switch is read at each call.
class UISounds : public engine::MonoBehaviour {
public:
  engine::Ref<engine::AudioSource> Source;
  engine::Ref<engine::AudioClip> LoopClip, ClickClip, ButtonClip, SlideClip, OpenClip, CloseClip, ObstacleClip,
      ChallengeClip;
  int delayedClicks = 0;  // clicks asked for while the effects were on

  void PlayChallengeSound();
  void PlayObstacleSound();
  void StartLoop();
  void StopLoop();
  void PlayDelayedClick();
  void PlayClick();
  void PlayButtonSound();
  void PlaySlideSound();
  void PlayOpenSound();
  void PlayCloseSound();

  static void Reflect(engine::TypeBuilder<UISounds>& type);

private:
  void PlayOnce(const engine::Ref<engine::AudioClip>& clip);
};

// The trick prompt switch: a two-state button with a pulse.
class PulseToggleButton : public engine::MonoBehaviour {
public:
  bool IsOn = false;
  engine::Ref<engine::TMP_Text> Label;
  engine::Vector3 BaseScale = engine::Vector3::one();
  engine::Vector3 PressedScale = engine::Vector3::one() * 1.5f;
  engine::Ref<engine::ui::Selectable> Button;
  engine::Color OffColor = engine::Color::white();
  engine::Color OnColor = engine::Color::white();

  void Start() override;
  void Update() override;
  void SetState(bool on);
  void Toggle();
  void StartPulse();
  engine::Coroutine PulseRoutine();
  void ScaleUp();
  void ScaleDown();
  void PulseAndForward(engine::Ref<engine::Object> target);

  static void Reflect(engine::TypeBuilder<PulseToggleButton>& type);
};

// A two-state indicator of the quick-press switch.
class OnOffLabel : public engine::MonoBehaviour {
public:
  engine::Ref<engine::TMP_Text> Label;
  engine::Ref<engine::ui::Graphic> Graphic;
  engine::Color OffGraphicColor = engine::Color::white();
  engine::Color OffLabelColor = engine::Color::white();
  engine::Color OnGraphicColor = engine::Color::white();
  engine::Color OnLabelColor = engine::Color::white();

  void ShowOn();
  void ShowOff();

  static void Reflect(engine::TypeBuilder<OnOffLabel>& type);
};

// A level item of a level list: its name and an animated completion bar.
class ScoreCounterText : public engine::MonoBehaviour {
public:
  int Level = 1;
  engine::Ref<MenuNavigator> Navigator;
  engine::Ref<engine::TMP_Text> Label;
  engine::Ref<engine::ui::Slider> Bar;
  engine::tween::Tween BarTween;

  void Start() override;
  void Animate();
  void Refresh();
  void Select();

  static void Reflect(engine::TypeBuilder<ScoreCounterText>& type);
};

// Plays the first step of its object's panel tween when it starts.
class ShowPanelOnStart : public engine::MonoBehaviour {
public:
  void Start() override;
};
