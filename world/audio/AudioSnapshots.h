/*
 * Declares the menu component whose transition methods each apply one snapshot and whose music
 * methods share one source and one fade handle.
 */
#pragma once
#include "engine/Audio.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/tween/Tween.h"

// The main menu's four mixes, one per menu screen, and the menu music.
class AudioSnapshots : public engine::MonoBehaviour {
public:
  engine::Ref<engine::AudioMixerSnapshot> HomeSnapshot;
  engine::Ref<engine::AudioMixerSnapshot> SidePanelSnapshot;
  engine::Ref<engine::AudioMixerSnapshot> LevelSelectSnapshot;
  engine::Ref<engine::AudioMixerSnapshot> LevelInfoSnapshot;
  // Played at volume 0.2 by PlayMusic; may be empty, in which case the music methods do nothing.
  engine::Ref<engine::AudioSource> MusicSource;

  void TransitionToHome();
  void TransitionToSidePanel();
  void TransitionToLevelSelect();
  void TransitionToLevelInfo();
  void TransitionToLevelSelectOnReturn();
  void PlayMusic();
  void FadeOutMusic();
  void StopMusic();

  engine::Coroutine ReapplyLevelSelect();

  static void Reflect(engine::TypeBuilder<AudioSnapshots>& type);

private:
  // Set by FadeOutMusic and killed by PlayMusic, so that the pending StopMusic callback cannot
  // silence restarted music.
  engine::tween::Tween musicFade_;
};
