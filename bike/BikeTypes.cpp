/*
 * Gives the engine's type registry a string name for the components of the bike, its rider, its
 * crash handling and its tricks. The single function keeps no state and works straight down the
 * list on the registry it is handed. Each call needs the component type as a template argument,
 * which is why so many headers are pulled in here.
 */
#include "bike/BikeTypes.h"

#include "bike/AirTrickRotation.h"
#include "bike/BikePhysics.h"
#include "bike/BikeModelFollower.h"
#include "bike/BikeState.h"
#include "bike/ComboScorer.h"
#include "bike/ContactTimer.h"
#include "bike/CrashDetector.h"
#include "bike/CrashResetController.h"
#include "bike/PlayerInput.h"
#include "bike/RiderAnimationDriver.h"
#include "bike/RiderOffsetFollower.h"
#include "bike/RiderRagdoll.h"
#include "bike/RiderAnimationController.h"
#include "bike/TouchJoystick.h"
#include "bike/TrickAnimator.h"
#include "bike/TrickController.h"
#include "bike/TrickPopup.h"
#include "bike/TrickSurface.h"

// The strings are written apart from the class names, so renaming a class does not change the name
// it is registered under.
void RegisterBikeTypes(engine::TypeRegistry& registry) {
  registry.Register<BikeState>("BikeState");
  registry.Register<BikeStateLink>("BikeStateLink");
  registry.Register<BikePhysics>("BikePhysics");
  registry.Register<CrashDetector>("CrashDetector");
  registry.Register<CrashTrigger>("CrashTrigger");
  registry.Register<RiderCollisionSensor>("RiderCollisionSensor");
  registry.Register<ContactTimer>("ContactTimer");
  registry.Register<LayerContactCounter>("LayerContactCounter");
  registry.Register<CrashResetController>("CrashResetController");
  registry.Register<TouchJoystick>("TouchJoystick");
  registry.Register<PlayerInput>("PlayerInput");
  registry.Register<BikeModelFollower>("BikeModelFollower");
  registry.Register<RiderRagdoll>("RiderRagdoll");
  registry.Register<RiderAnimationDriver>("RiderAnimationDriver");
  registry.Register<RiderOffsetFollower>("RiderOffsetFollower");
  registry.Register<TrickController>("TrickController");
  registry.Register<AirTrickRotation>("AirTrickRotation");
  registry.Register<ComboScorer>("ComboScorer");
  registry.Register<TrickAnimator>("TrickAnimator");
  registry.Register<TrickEventBridge>("TrickEventBridge");
  registry.Register<TrickPopup>("TrickPopup");
  registry.Register<TrickTakeOffVolume>("TrickTakeOffVolume");
  // TrickSurface and TrickZone also pass TrickTakeOffVolume as a second type, and that type is
  // registered just before them.
  registry.Register<TrickSurface, TrickTakeOffVolume>("TrickSurface");
  registry.Register<TrickZone, TrickTakeOffVolume>("TrickZone");
  registry.Register<RiderAnimationController>("RiderAnimationController");
}
