#include "ui/UiTypes.h"

#include "ui/HudController.h"

void RegisterUiTypes(engine::TypeRegistry& registry) {
  registry.Register<HudController>("HudController");
  registry.Register<TutorialController>("TutorialController");
  registry.Register<OnOffLabel>("OnOffLabel");
  registry.Register<PulseToggleButton>("PulseToggleButton");
  registry.Register<LevelHintPanel>("LevelHintPanel");
}
