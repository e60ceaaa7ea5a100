#pragma once
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// The level's ambience, as far as the HUD's run flow moves it: the paused and normal mix and the fade
// before the level is left. Its sources, snapshots and the menu's use come with the level audio.
class AmbienceAudio : public engine::MonoBehaviour {
public:
  bool IsPausedMix = false;
  bool IsFadingOut = false;

  void TransitionToPaused();
  void TransitionToNormal();
  void FadeOut();

  static void Reflect(engine::TypeBuilder<AmbienceAudio>& type);
};
