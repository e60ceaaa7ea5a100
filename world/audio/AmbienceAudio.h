#pragma once
#include <array>

#include "engine/Audio.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// The two looping ambience sources of a level or of the main menu, and the normal and paused mixes.
class AmbienceAudio : public engine::MonoBehaviour {
public:
  engine::Ref<engine::AudioMixerSnapshot> PausedSnapshot;
  engine::Ref<engine::AudioMixerSnapshot> NormalSnapshot;
  std::array<engine::Ref<engine::AudioSource>, 2> AmbienceSources;

  void Start() override;

  void FadeIn();
  void FadeOut();
  void TransitionToPaused();
  void TransitionToNormal();
  void Stop();

  engine::Coroutine EnterNormalSnapshot();

  static void Reflect(engine::TypeBuilder<AmbienceAudio>& type);
};
