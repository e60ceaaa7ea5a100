#pragma once
#include "engine/Audio.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// The menus' UI sounds that the challenge tracking plays.
class UISounds : public engine::MonoBehaviour {
public:
  engine::Ref<engine::AudioSource> source;
  engine::Ref<engine::AudioClip> clickClip;
  int delayedClicks = 0;

  void PlayDelayedClick();
  void PlayClick();

  static void Reflect(engine::TypeBuilder<UISounds>& type);
};
