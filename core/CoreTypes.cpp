/*
 * Tells the engine's type registry the names of the game-state components and of the plain
 * records. RegisterGameStateTypes is the entry: it registers the records with their fields first,
 * then each component by name. Records have their fields listed here, while a component such as
 * PositionReadout names its own in Reflect. The registry receives strings, not C++ identifiers, so
 * renaming a class or member changes nothing there until the string changes too.
 */
#include "core/CoreTypes.h"

#include "core/AchievementManager.h"
#include "core/BikeStateSnapshot.h"
#include "core/Challenge.h"
#include "core/ChallengeCollectible.h"
#include "core/ChallengeItem.h"
#include "core/ChallengeManager.h"
#include "core/DeveloperReadouts.h"
#include "core/ChallengeCsvLoader.h"
#include "core/ChallengeDatabase.h"
#include "core/ChallengeManager.h"
#include "core/GameManager.h"
#include "core/SavedData.h"
#include "core/TrickSegment.h"
#include "core/UnlockMessage.h"
#include "engine/Reflection.h"

namespace {

void RegisterRecords(engine::TypeRegistry& registry) {
  // The trick list is shared with the combo scorer's live list; scene data sets only the counts.
  registry.RegisterStruct<TrickSegment>("TrickSegment").Field("spins", &TrickSegment::spins).Field("flips", &TrickSegment::flips);
  // Lists every field that ChallengeParser fills in. A field added to Challenge stays out of this
  // registration until it gets a line here. targetTrickSegments holds TrickSegment records, the
  // struct registered just above.
  registry.RegisterStruct<Challenge>("Challenge")
      .Field("description", &Challenge::description)
      .Field("type", &Challenge::type)
      .Field("zoneTrickName", &Challenge::zoneTrickName)
      .Field("scoreTarget", &Challenge::scoreTarget)
      .Field("collectCount", &Challenge::collectCount)
      .Field("collectGroupName", &Challenge::collectGroupName)
      .Field("comboTrickId", &Challenge::comboTrickId)
      .Field("comboCount", &Challenge::comboCount)
      .Field("comboFlips", &Challenge::comboFlips)
      .Field("comboSpins", &Challenge::comboSpins)
      .Field("allowSpins", &Challenge::allowSpins)
      .Field("allowFlips", &Challenge::allowFlips)
      .Field("timedTrickId", &Challenge::timedTrickId)
      .Field("trickSeconds", &Challenge::trickSeconds)
      .Field("singlePerformance", &Challenge::singlePerformance)
      .Field("targetTrickSegments", &Challenge::targetTrickSegments)
      .Field("contactTarget", &Challenge::contactTarget)
      .Field("belowTarget", &Challenge::belowTarget)
      .Field("flockTarget", &Challenge::flockTarget)
      .Field("atFinish", &Challenge::atFinish)
      .Field("repeatCount", &Challenge::repeatCount)
      .Field("eventLimit", &Challenge::eventLimit)
      .Field("distance", &Challenge::distance)
      .Field("needsPhoto", &Challenge::needsPhoto);
  // The string and the member pointer are paired by hand and must name the same field; two swapped
  // members of equal type would still compile.
  registry.RegisterStruct<UnlockMessage>("UnlockMessage")
      .Field("key", &UnlockMessage::key)
      .Field("requiredChallenges", &UnlockMessage::requiredChallenges)
      .Field("title", &UnlockMessage::title)
      .Field("body", &UnlockMessage::body)
      .Field("imageName", &UnlockMessage::imageName)
      .Field("buttonText", &UnlockMessage::buttonText)
      .Field("secondImageName", &UnlockMessage::secondImageName);
}

}  // namespace

void RegisterGameStateTypes(engine::TypeRegistry& registry) {
  // Records go in before the components; ChallengeManager, for one, holds both Challenge and
  // TrickSegment values.
  RegisterRecords(registry);
  registry.Register<GameManager>("GameManager");
  registry.Register<SaveVersionGuard>("SaveVersionGuard");
  registry.Register<ResetSavedData>("ResetSavedData");
  registry.Register<ChallengeDatabase>("ChallengeDatabase");
  registry.Register<ChallengeCsvLoader>("ChallengeCsvLoader");
  registry.Register<AchievementManager>("AchievementManager");
  registry.Register<ChallengeManager>("ChallengeManager");
  registry.Register<ChallengeCollectible>("ChallengeCollectible");
  registry.Register<ChallengeItem>("ChallengeItem");
  registry.Register<DebugInfoText>("DebugInfoText");
  registry.Register<PositionReadout>("PositionReadout");
  registry.Register<DebugSwitches>("DebugSwitches");
  registry.Register<BikeStateSnapshot>("BikeStateSnapshot");
}
