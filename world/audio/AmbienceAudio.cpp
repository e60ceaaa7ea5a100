/*
 * Plays the ambience sources, fades them in and out, and moves the mixer between its normal and
 * paused snapshots. Start plays the sources and launches the coroutine that eases into the normal
 * mix, while the transition methods serve later changes. Start and both transitions do nothing
 * while the ambient switch is off, and empty source or snapshot slots are skipped.
 */
#include "world/audio/AmbienceAudio.h"

#include "core/GameManager.h"
#include "engine/tween/MediaShortcuts.h"

namespace {
// Without a GameManager the answer is off.
bool AmbientSoundOn() {
  auto game = GameManager::Instance();
  return game && game->AmbientSoundOn;
}
}  // namespace

void AmbienceAudio::Start() {
  if (!AmbientSoundOn()) return;
  for (auto& source : AmbienceSources)
    if (source) source->Play();
  StartCoroutine("EnterNormalSnapshot");
}

engine::Coroutine AmbienceAudio::EnterNormalSnapshot() {
  // Puts the transition off until the next frame.
  co_yield nullptr;
  if (NormalSnapshot) NormalSnapshot->TransitionTo(1.0f);
}

void AmbienceAudio::FadeIn() {
  for (auto& source : AmbienceSources) {
    if (!source) continue;
    // An earlier fade-out still running would stop the sources when it completes.
    engine::tween::DOTween::Kill(*source);
    // A fade-in begins from silence even if the source was still audible.
    source->set_volume(0.0f);
    source->Play();
    engine::tween::DOFade(*source, 1.0f, 1.0f);
  }
}

void AmbienceAudio::FadeOut() {
  bool first = true;
  for (auto& source : AmbienceSources) {
    if (!source) continue;
    engine::tween::Tween fade = engine::tween::DOFade(*source, 0.0f, 1.0f);
    // One callback is enough because all fades last 1 second and Stop halts every source. With an
    // empty first slot, the second source carries it.
    if (first) fade.OnComplete(this, &AmbienceAudio::Stop);
    first = false;
  }
}

void AmbienceAudio::TransitionToPaused() {
  if (AmbientSoundOn() && PausedSnapshot) PausedSnapshot->TransitionTo(0.2f);
}

void AmbienceAudio::TransitionToNormal() {
  if (AmbientSoundOn() && NormalSnapshot) NormalSnapshot->TransitionTo(0.2f);
}

void AmbienceAudio::Stop() {
  for (auto& source : AmbienceSources)
    if (source) source->Stop();
}

void AmbienceAudio::Reflect(engine::TypeBuilder<AmbienceAudio>& type) {
  type.Field("PausedSnapshot", &AmbienceAudio::PausedSnapshot)
      .Field("NormalSnapshot", &AmbienceAudio::NormalSnapshot)
      .Field("AmbienceSources", &AmbienceAudio::AmbienceSources)
      .Method("FadeIn", &AmbienceAudio::FadeIn)
      .Method("FadeOut", &AmbienceAudio::FadeOut)
      .Method("TransitionToPaused", &AmbienceAudio::TransitionToPaused)
      .Method("TransitionToNormal", &AmbienceAudio::TransitionToNormal)
      .Method("Stop", &AmbienceAudio::Stop)
      .CoroutineMethod("EnterNormalSnapshot", &AmbienceAudio::EnterNormalSnapshot);
}
