/*
 * Gives UI tests a running engine with the game's types registered, a configured game manager and
 * short helpers for rectangles. The manager is set up before the engine starts, and its names,
 * medals and unlock thresholds are the data that expected texts in the tests rely on.
 */
#pragma once
#include <string>

#include "app/Session.h"
#include "engine/Startup.h"
#include "core/GameManager.h"
#include "engine/Core.h"
#include "engine/TMP_Text.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

// An engine with every game type and module hook, a game manager with a linear UI ease, and helpers
// that build small canvases in code.
class UiGameFixture : public engine::test::EngineFixture {
protected:
  void RegisterTypes(engine::TypeRegistry& registry) override {
    for (const engine::Module& m : GameModules()) m.registerTypes(registry);
  }
  void BeforeStart() override {
    auto go = engine::GameObject::Create("Persistent");
    // Inactive until its fields are filled, so the manager becomes active with its data complete.
    go->SetActive(false);
    game = go->AddComponent<GameManager>();
    game->UiEaseCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    game->LevelNames.assign(40, "");
    for (int i = 0; i < 40; ++i) game->LevelNames[static_cast<std::size_t>(i)] = "Level " + std::to_string(i);
    game->LevelMedals.assign(40, 1);
    // Tier 2 opens at 3 completed challenges and tier 3 at 6; tests set the same keys to unlock
    // them directly.
    UnlockMessage tier2, tier3;
    tier2.key = "unlock.tier2", tier2.requiredChallenges = 3;
    tier3.key = "unlock.tier3", tier3.requiredChallenges = 6;
    game->Messages = {tier2, tier3};
    go->SetActive(true);
  }

  engine::Ref<engine::GameObject> Rect(std::string name, engine::Ref<engine::GameObject> parent = {}) {
    auto go = engine::GameObject::CreateWithTransform<engine::ui::RectTransform>(std::move(name));
    if (parent) go->transform().SetParent(engine::Ref<engine::Transform>(&parent->transform()), false);
    return go;
  }
  // The cast is unchecked, so the object must have been made with a RectTransform, as Rect does.
  static engine::ui::RectTransform& RT(const engine::Ref<engine::GameObject>& go) {
    return static_cast<engine::ui::RectTransform&>(go->transform());
  }
  static engine::Vector2 At(const engine::Ref<engine::GameObject>& go) { return RT(go).anchoredPosition(); }

  engine::Ref<GameManager> game;
};
