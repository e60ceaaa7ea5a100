#pragma once
#include "engine/Color.h"
#include "engine/LayerMask.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Reflection.h"
#include "engine/UnityEvent.h"

class BikeState;
class CrashDetector;

// A trigger at the level's goal: marks the run record while the bike is inside. The latch follows
// any collider, so a second collider inside hides the bike's entry.
class GoalTrigger : public engine::MonoBehaviour {
public:
  bool IsOccupied = false;

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  static void Reflect(engine::TypeBuilder<GoalTrigger>& type);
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

// The fall (water) line: the first marker reached stores its height; every one crashes the rider.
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

// Reports, once per fixed step, when colliders of the masked layers start or stop staying inside.
class LayerMaskTrigger : public engine::MonoBehaviour {
public:
  engine::LayerMask Mask;
  bool OccupiedValue = false;
  bool ReportVacated = true;
  bool ReportOccupied = true;
  bool NothingSeen = false;
  bool IsOccupied = false;
  engine::UnityEvent<bool> OnChanged;

  void OnTriggerStay(engine::Collider& other) override;
  void FixedUpdate() override;

  static void Reflect(engine::TypeBuilder<LayerMaskTrigger>& type);
};

// A clickable object that highlights under the pointer and leaves for the extra scene when clicked.
class SceneExitSwitch : public engine::MonoBehaviour {
public:
  engine::Color NormalColor = engine::Color::white();
  engine::Color HighlightColor = engine::Color::white();
  engine::Ref<engine::Material> Material;
  bool IsHovered = false;

  void Awake() override;
  void Start() override;
  void OnMouseEnter() override;
  void OnMouseExit() override;
  void OnMouseDown() override;
  void Click();
  void EnableCollider();

  static void Reflect(engine::TypeBuilder<SceneExitSwitch>& type);
};

void RegisterZoneTypes(engine::TypeRegistry& registry);
