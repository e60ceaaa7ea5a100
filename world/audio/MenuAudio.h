#pragma once
#include <string>
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class AudioMixerSnapshot;
class AudioSource;
}  // namespace engine

// The menu's audio snapshots and its music, as far as the main menu drives them.
class AudioSnapshots : public engine::MonoBehaviour {
public:
  engine::Ref<engine::AudioMixerSnapshot> Home, SidePanel, LevelSelect, LevelInfo, LevelSelectOnReturn;
  engine::Ref<engine::AudioSource> Music;
  float TransitionTime = 0.5f;
  std::string LastSnapshot;  // the name of the snapshot taken last

  void TransitionToHome();
  void TransitionToSidePanel();
  void TransitionToLevelSelect();
  void TransitionToLevelInfo();
  void TransitionToLevelSelectOnReturn();
  void PlayMusic();
  void FadeOutMusic();

  static void Reflect(engine::TypeBuilder<AudioSnapshots>& type);

private:
  void Take(const engine::Ref<engine::AudioMixerSnapshot>& snapshot, const char* name);
};

// The ambience sources of a scene, faded in and out together.
class AmbienceAudio : public engine::MonoBehaviour {
public:
  std::vector<engine::Ref<engine::AudioSource>> Sources;
  float Volume = 1.0f;
  float FadeTime = 1.0f;

  void FadeIn();
  void FadeOut();

  static void Reflect(engine::TypeBuilder<AmbienceAudio>& type);
};
