#pragma once
#include <string>

#include "app/Session.h"
#include "core/ChallengeManager.h"
#include "core/GameTexts.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Startup.h"
#include "engine/Transform.h"
#include "support/EngineFixture.h"

// Every game type and the frame hooks of the modules, on the shipped data folder.
class WorldFixture : public engine::test::EngineFixture {
protected:
  void RegisterTypes(engine::TypeRegistry& registry) override {
    for (const engine::Module& m : GameModules()) m.registerTypes(registry);
  }

  // A static box whose top face is at y = 0 (ground for rays and landings).
  engine::Ref<engine::GameObject> Floor(float size = 200.0f, int layer = 0) {
    auto go = Spawn("Floor");
    go->set_layer(layer);
    go->transform().set_position(engine::Vector3(0.0f, -0.5f, 0.0f));
    go->AddComponent<engine::BoxCollider>()->set_size(engine::Vector3(size, 1.0f, size));
    return go;
  }

  // The main camera at a position, looking along +z.
  engine::Ref<engine::Camera> MainCamera(engine::Vector3 position) {
    auto go = Spawn("MainCamera");
    go->set_tag(texts::world::kMainCameraTag);
    go->transform().set_position(position);
    return go->AddComponent<engine::Camera>();
  }

  // A landing spot: a trigger box tagged as an area or point spot.
  engine::Ref<engine::GameObject> Spot(std::string_view tag, engine::Vector3 position, engine::Vector3 size) {
    auto go = Spawn(std::string(tag));
    go->set_tag(tag);
    go->transform().set_position(position);
    auto box = go->AddComponent<engine::BoxCollider>();
    box->set_isTrigger(true);
    box->set_size(size);
    return go;
  }
};
