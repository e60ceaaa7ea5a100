#pragma once
#include "app/Runner.h"
#include "engine/Graphics.h"
#include "engine/Physics.h"
#include "support/PixelFixture.h"

// Every game type, the game's modules, and the OpenGL backend; the render log is kept for inspection.
class RenderingFixture : public engine::test::PixelFixture {
protected:
  void RegisterTypes(engine::TypeRegistry& registry) override {
    if (!registry.Find("Camera")) RegisterAllTypes(registry);
  }
  void BeforeStart() override {
    InstallModules(engine(), "gl");
    engine::RenderLog::SetEnabled(true);
  }
};
