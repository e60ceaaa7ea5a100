/*
 * Moves the menu between mixer snapshots and fades the menu music and the ambience sources. Each
 * view's transition method hands its snapshot and a name to Take, which records the name and
 * starts the transition. Music and ambience follow the same pattern: kill the tween running on the
 * source, then start the new change, and after a fade-out stop the source on completion. Music and
 * every entry of Sources must be assigned before these methods run.
 */
#include "world/audio/MenuAudio.h"

#include "engine/Audio.h"
#include "engine/tween/MediaShortcuts.h"
#include "engine/tween/Tween.h"

using namespace engine::tween;

void AudioSnapshots::Reflect(engine::TypeBuilder<AudioSnapshots>& type) {
  type.Field("Home", &AudioSnapshots::Home)
      .Field("SidePanel", &AudioSnapshots::SidePanel)
      .Field("LevelSelect", &AudioSnapshots::LevelSelect)
      .Field("LevelInfo", &AudioSnapshots::LevelInfo)
      .Field("LevelSelectOnReturn", &AudioSnapshots::LevelSelectOnReturn)
      .Field("Music", &AudioSnapshots::Music)
      .Field("TransitionTime", &AudioSnapshots::TransitionTime)
      .Method("PlayMusic", &AudioSnapshots::PlayMusic)
      .Method("FadeOutMusic", &AudioSnapshots::FadeOutMusic);
}

// A menu without a mixer keeps its one mix; the name still tells which view's mix was asked for.
void AudioSnapshots::Take(const engine::Ref<engine::AudioMixerSnapshot>& snapshot, const char* name) {
  LastSnapshot = name;
  if (snapshot) snapshot->TransitionTo(TransitionTime);
}

void AudioSnapshots::TransitionToHome() { Take(Home, "Home"); }
void AudioSnapshots::TransitionToSidePanel() { Take(SidePanel, "SidePanel"); }
void AudioSnapshots::TransitionToLevelSelect() { Take(LevelSelect, "LevelSelect"); }
void AudioSnapshots::TransitionToLevelInfo() { Take(LevelInfo, "LevelInfo"); }
void AudioSnapshots::TransitionToLevelSelectOnReturn() { Take(LevelSelectOnReturn, "LevelSelectOnReturn"); }

void AudioSnapshots::PlayMusic() {
  // A fade-out left running would go on lowering the volume and then stop the music.
  DOKill(*Music);
  // A fade that was cut short may have left the volume anywhere between 0 and 1.
  Music->set_volume(1.0f);
  if (!Music->isPlaying()) Music->Play();
}

void AudioSnapshots::FadeOutMusic() {
  DOKill(*Music);
  // The callback runs half a second later, so it holds its own copy of the reference and tests it
  // before stopping.
  engine::Ref<engine::AudioSource> music = Music;
  DOFade(*Music, 0.0f, 0.5f).OnComplete([music] {
    if (music) music->Stop();
  });
}

// ---------------------------------------------------------------------------------------------

void AmbienceAudio::Reflect(engine::TypeBuilder<AmbienceAudio>& type) {
  type.Field("Sources", &AmbienceAudio::Sources)
      .Field("Volume", &AmbienceAudio::Volume)
      .Field("FadeTime", &AmbienceAudio::FadeTime)
      .Method("FadeIn", &AmbienceAudio::FadeIn)
      .Method("FadeOut", &AmbienceAudio::FadeOut);
}

void AmbienceAudio::FadeIn() {
  for (auto& source : Sources) {
    DOKill(*source);
    if (!source->isPlaying()) source->Play();
    // The fade starts from the current volume, so reversing a half-finished fade-out rises from
    // there without a jump to silence.
    DOFade(*source, Volume, FadeTime);
  }
}

void AmbienceAudio::FadeOut() {
  for (auto& source : Sources) {
    DOKill(*source);
    // Each source gets its own copy for its callback, since the loop variable is gone by the time
    // the fade completes.
    engine::Ref<engine::AudioSource> s = source;
    DOFade(*source, 0.0f, FadeTime).OnComplete([s] {
      if (s) s->Stop();
    });
  }
}
