/*
 * Switches the main menu's mixer snapshots at once, with a transition time of zero, and starts,
 * fades and stops the menu music. The running fade is kept in musicFade_, which lets PlayMusic
 * cancel a fade-out that FadeOutMusic began. Empty snapshot slots and a missing music source are
 * ignored.
 */
#include "world/audio/AudioSnapshots.h"

#include "engine/tween/MediaShortcuts.h"

namespace {
void Apply(const engine::Ref<engine::AudioMixerSnapshot>& snapshot) {
  if (snapshot) snapshot->TransitionTo(0.0f);
}
}  // namespace

void AudioSnapshots::TransitionToHome() { Apply(HomeSnapshot); }
void AudioSnapshots::TransitionToSidePanel() { Apply(SidePanelSnapshot); }
void AudioSnapshots::TransitionToLevelSelect() { Apply(LevelSelectSnapshot); }
void AudioSnapshots::TransitionToLevelInfo() { Apply(LevelInfoSnapshot); }

// Applies the mix twice: right away, and again from the coroutine three frames later, so a
// snapshot set by something else in between does not last.
void AudioSnapshots::TransitionToLevelSelectOnReturn() {
  Apply(LevelSelectSnapshot);
  StartCoroutine("ReapplyLevelSelect");
}

engine::Coroutine AudioSnapshots::ReapplyLevelSelect() {
  for (int i = 0; i < 3; ++i) co_yield nullptr;
  Apply(LevelSelectSnapshot);
}

void AudioSnapshots::PlayMusic() {
  if (!MusicSource) return;
  // A fade-out still running would stop the music that was just asked for.
  if (musicFade_.IsActive()) {
    musicFade_.Kill();
    MusicSource->set_volume(0.2f);
    // The source may have ended by itself during the fade, in which case the volume alone would
    // not bring the music back.
    if (!MusicSource->isPlaying()) MusicSource->Play();
    return;
  }
  // Music that is playing without a fade is left alone, volume included.
  if (MusicSource->isPlaying()) return;
  MusicSource->set_volume(0.2f);
  MusicSource->Play();
}

void AudioSnapshots::FadeOutMusic() {
  if (!MusicSource || !MusicSource->isPlaying()) return;
  musicFade_ = engine::tween::DOFade(*MusicSource, 0.0f, 0.5f);
  // The source is stopped only once the half-second fade has completed, so the music does not cut
  // off.
  musicFade_.OnComplete(this, &AudioSnapshots::StopMusic);
}

void AudioSnapshots::StopMusic() {
  if (MusicSource) MusicSource->Stop();
}

void AudioSnapshots::Reflect(engine::TypeBuilder<AudioSnapshots>& type) {
  type.Field("HomeSnapshot", &AudioSnapshots::HomeSnapshot)
      .Field("SidePanelSnapshot", &AudioSnapshots::SidePanelSnapshot)
      .Field("LevelSelectSnapshot", &AudioSnapshots::LevelSelectSnapshot)
      .Field("LevelInfoSnapshot", &AudioSnapshots::LevelInfoSnapshot)
      .Field("MusicSource", &AudioSnapshots::MusicSource)
      .Method("TransitionToHome", &AudioSnapshots::TransitionToHome)
      .Method("TransitionToSidePanel", &AudioSnapshots::TransitionToSidePanel)
      .Method("TransitionToLevelSelect", &AudioSnapshots::TransitionToLevelSelect)
      .Method("TransitionToLevelInfo", &AudioSnapshots::TransitionToLevelInfo)
      .Method("TransitionToLevelSelectOnReturn", &AudioSnapshots::TransitionToLevelSelectOnReturn)
      .Method("PlayMusic", &AudioSnapshots::PlayMusic)
      .Method("FadeOutMusic", &AudioSnapshots::FadeOutMusic)
      .Method("StopMusic", &AudioSnapshots::StopMusic)
      .CoroutineMethod("ReapplyLevelSelect", &AudioSnapshots::ReapplyLevelSelect);
}
