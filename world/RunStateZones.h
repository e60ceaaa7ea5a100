#pragma once
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Reflection.h"

class BikeState;
class CrashDetector;

// A trigger at the level's goal: marks the run record while the bike is inside.
class GoalTrigger : public engine::MonoBehaviour {
public:
  bool IsOccupied = false;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

// A trigger on the finishing obstacle: hands the bike's entry to the run hub.
class BikeContactZone : public engine::MonoBehaviour {
public:
  void OnTriggerEnter(engine::Collider& other) override;
};

// A trigger on the bike: the secondary zone and crash zone flags of the run record.
class BikeZoneTrigger : public engine::MonoBehaviour {
public:
  engine::Ref<BikeState> State;

  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

// A stretch where tricks are not allowed.
class PlayerFlagZone : public engine::MonoBehaviour {
public:
  engine::Ref<BikeState> State;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
};

// The fall (water) line: reaching it stores its height and crashes the rider.
class FallHeightMarker : public engine::MonoBehaviour {
public:
  engine::Ref<CrashDetector> Detector;
  engine::Ref<BikeState> State;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void MarkFall();

  static void Reflect(engine::TypeBuilder<FallHeightMarker>& type);
};

// Marks a level that rides in the simple mode, running from the start.
class LevelModeSetter : public engine::MonoBehaviour {
public:
  engine::Ref<BikeState> State;

  void Start() override;
};
