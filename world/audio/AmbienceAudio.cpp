#include "world/audio/AmbienceAudio.h"

#include "core/GameManager.h"

namespace {
bool AmbienceOn() {
  auto game = GameManager::Instance();
  return game && game->AmbientSoundOn;
}
}  // namespace

void AmbienceAudio::TransitionToPaused() {
  if (AmbienceOn()) IsPausedMix = true;
}

void AmbienceAudio::TransitionToNormal() {
  if (AmbienceOn()) IsPausedMix = false;
}

void AmbienceAudio::FadeOut() { IsFadingOut = true; }

void AmbienceAudio::Reflect(engine::TypeBuilder<AmbienceAudio>& type) {
  type.Method("TransitionToPaused", &AmbienceAudio::TransitionToPaused)
      .Method("TransitionToNormal", &AmbienceAudio::TransitionToNormal)
      .Method("FadeOut", &AmbienceAudio::FadeOut);
}
