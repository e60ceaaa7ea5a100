#include <gtest/gtest.h>

#include "app/Session.h"
#include "engine/Reflection.h"
#include "engine/Startup.h"
#include "support/EngineFixture.h"

namespace {

// Tests in a subfolder of tests/ build and run as their own executable; the game's module table gives the
// HUD its types.
class HudRegistration : public engine::test::EngineFixture {
protected:
  void RegisterTypes(engine::TypeRegistry& registry) override {
    for (const engine::Module& m : GameModules()) m.registerTypes(registry);
  }
};

TEST_F(HudRegistration, TheGameModulesRegisterTheHudController) {
  EXPECT_NE(engine::TypeRegistry::Current().Find("HudController"), nullptr);
}

}  // namespace
