#include "ui/UiTypes.h"

#include "ui/HudController.h"
#include "ui/LevelInfoPanel.h"
#include "ui/LevelMenuController.h"
#include "ui/UISounds.h"
#include "ui/tutorial/HoldGauges.h"
#include "ui/tutorial/TutorialHoldGauge.h"

void RegisterUiTypes(engine::TypeRegistry& registry) {
  registry.Register<HudController>("HudController");
  registry.Register<TutorialController>("TutorialController");
  registry.Register<OnOffLabel>("OnOffLabel");
  registry.Register<PulseToggleButton>("PulseToggleButton");
  registry.Register<LevelHintPanel>("LevelHintPanel");
  registry.Register<LevelInfoPanel>("LevelInfoPanel");
  registry.Register<LevelMenuController>("LevelMenuController");
  registry.Register<UISounds>("UISounds");
  registry.Register<HoldGauge>("HoldGauge");
  registry.Register<GaugeResetTrigger>("GaugeResetTrigger");
  registry.Register<BehaviourToggle>("BehaviourToggle");
  registry.Register<TutorialHoldGauge>("TutorialHoldGauge");
  registry.Register<TutorialFinishTrigger>("TutorialFinishTrigger");
  registry.Register<TutorialFailTrigger>("TutorialFailTrigger");
}
