/*
 * Sets up the small scene that the effect tests share: a game manager, a bike root with its state,
 * and a child body with its physics disabled. A derived fixture that overrides SetUp has to call
 * this one first, because Source() adds its audio sources to the root made here. Sounds are then
 * checked by clip name through the audio recorder.
 */
#pragma once
#include <string>

#include "app/Session.h"
#include "engine/Startup.h"
#include "bike/BikePhysics.h"
#include "bike/BikeState.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/Audio.h"
#include "engine/Core.h"
#include "support/EngineFixture.h"

// Every game type on the null backend, a game manager with both sound switches on, and a bike root
// whose moving body stands still, so that tests set its velocity themselves.
class EffectsFixture : public engine::test::EngineFixture {
protected:
  void RegisterTypes(engine::TypeRegistry& registry) override {
    for (const engine::Module& m : GameModules()) m.registerTypes(registry);
  }

  void SetUp() override {
    EngineFixture::SetUp();
    game = Spawn<GameManager>("Game");
    game->AmbientSoundOn = true;
    game->EffectsSoundOn = true;
    game->LevelMedals.assign(40, 4);
    root = Spawn(std::string(texts::objects::kBikeRoot));
    state = root->AddComponent<BikeState>();
    auto body = Spawn(std::string(texts::objects::kBikeBody), engine::Ref<engine::Transform>(&root->transform()));
    physics = body->AddComponent<BikePhysics>();
    physics->set_enabled(false);
  }

  // Each call adds another source to the bike root. Play on awake is off, so a sound is not
  // started just by the source being there; an empty name leaves the clip unset.
  engine::Ref<engine::AudioSource> Source(const std::string& clipName = {}, bool loop = false) {
    auto s = root->AddComponent<engine::AudioSource>();
    s->playOnAwake = false;
    s->loop = loop;
    if (!clipName.empty()) s->clip = Clip(clipName);
    return s;
  }

  // One channel at 44100 Hz, with the length cut to whole samples: 0.3 seconds gives 13230.
  static engine::Ref<engine::AudioClip> Clip(const std::string& name, float seconds = 1.0f) {
    return engine::AudioClip::Create(name, static_cast<int>(seconds * 44100.0f), 1, 44100);
  }

  static int OneShots(std::string_view clip) { return engine::AudioRecorder::Count(engine::AudioEventKind::OneShot, clip); }

  engine::Ref<GameManager> game;
  engine::Ref<engine::GameObject> root;
  engine::Ref<BikeState> state;
  engine::Ref<BikePhysics> physics;
};
