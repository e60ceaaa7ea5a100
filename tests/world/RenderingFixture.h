#pragma once
#include "app/Session.h"
#include "engine/Startup.h"
#include "engine/Graphics.h"
#include "engine/Physics.h"
#include "support/PixelFixture.h"

// Every game type and the OpenGL backend; the render log is kept for inspection.
class RenderingFixture : public engine::test::PixelFixture {
protected:
  void RegisterTypes(engine::TypeRegistry& registry) override {
    for (const engine::Module& m : GameModules()) m.registerTypes(registry);
  }
  void BeforeStart() override { engine::RenderLog::SetEnabled(true); }
};
