#include "bike/BikeTypes.h"

#include "bike/BikePhysics.h"
#include "bike/BikeState.h"
#include "bike/ComboScorer.h"
#include "bike/CrashDetector.h"
#include "bike/CrashResetController.h"
#include "bike/PlayerInput.h"
#include "bike/TouchJoystick.h"

void RegisterBikeTypes(engine::TypeRegistry& registry) {
  registry.Register<BikeState>("BikeState");
  registry.Register<BikeStateLink>("BikeStateLink");
  registry.Register<BikePhysics>("BikePhysics");
  registry.Register<CrashDetector>("CrashDetector");
  registry.Register<CrashTrigger>("CrashTrigger");
  registry.Register<RiderCollisionSensor>("RiderCollisionSensor");
  registry.Register<CrashResetController>("CrashResetController");
  registry.Register<TouchJoystick>("TouchJoystick");
  registry.Register<PlayerInput>("PlayerInput");
  registry.Register<ComboScorer>("ComboScorer");
}
