#pragma once
#include <vector>

#include "engine/Audio.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine::ui {
class Selectable;
}

// The click sound of one UI control.
class ButtonClickSound : public engine::MonoBehaviour {
public:
  engine::Ref<engine::AudioSource> Source;
  engine::Ref<engine::AudioClip> Clip;
  engine::Ref<engine::ui::Selectable> Control;

  void Start() override;
  void OnClick();
  void PlayClick();

  static void Reflect(engine::TypeBuilder<ButtonClickSound>& type);
};

// Plays one clip of its list, picked at random, when it starts.
class RandomSoundPlayer : public engine::MonoBehaviour {
public:
  engine::Ref<engine::AudioSource> Source;
  std::vector<engine::Ref<engine::AudioClip>> Clips;

  void Start() override;

  static void Reflect(engine::TypeBuilder<RandomSoundPlayer>& type);
};

// Keeps its object alive across scene loads; a later copy destroys its own object.
class PersistentSingleton : public engine::MonoBehaviour {
public:
  static engine::Ref<PersistentSingleton> Instance();

  void Awake() override;

  static void Reflect(engine::TypeBuilder<PersistentSingleton>&) {}
};
