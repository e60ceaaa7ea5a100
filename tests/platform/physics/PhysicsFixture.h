/*
 * Shared support for the physics tests: it builds colliders in a spawned scene, advances simulated
 * time, and records the physics messages objects receive. A test attaches a probe to an object,
 * runs fixed steps, then reads what the probe stored. Probe records only grow, so counts cover the
 * whole life of the probe.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/Physics.h"
#include "support/EngineFixture.h"

namespace engine::test {

// Counts trigger and collision messages, with the other collider's object name.
class ContactProbe : public MonoBehaviour {
public:
  void OnTriggerEnter(Collider& other) override { Log("TriggerEnter", other); }
  void OnTriggerStay(Collider& other) override { Log("TriggerStay", other); }
  void OnTriggerExit(Collider& other) override { Log("TriggerExit", other); }
  void OnCollisionEnter(Collision& c) override { LogCollision("CollisionEnter", c); }
  void OnCollisionStay(Collision& c) override { LogCollision("CollisionStay", c); }
  void OnCollisionExit(Collision& c) override { LogCollision("CollisionExit", c); }
  int Count(const std::string& kind) const {
    int n = 0;
    // Searching from position 0 matches only the start of an entry, so an object whose name
    // contains a message kind is not counted.
    for (const std::string& e : events)
      if (e.rfind(kind + ":", 0) == 0) ++n;
    return n;
  }
  std::vector<std::string> events;
  std::vector<Collision> collisions;

private:
  void Log(const char* kind, Collider& other) { events.push_back(std::string(kind) + ":" + other.gameObject()->name()); }
  // Stores a copy of the collision beside the text entry, so tests can inspect contacts after the
  // step that delivered the message.
  void LogCollision(const char* kind, Collision& c) {
    events.push_back(std::string(kind) + ":" + c.gameObject->name());
    collisions.push_back(c);
  }
};

class PhysicsFixture : public EngineFixture {
protected:
  void RegisterTypes(TypeRegistry& registry) override {
    registry.Register<ContactProbe>("ContactProbe");
  }

  Ref<BoxCollider> Box(std::string name, Vector3 position, Vector3 size = Vector3(1, 1, 1)) {
    Ref<GameObject> go = Spawn(std::move(name));
    go->transform().set_position(position);
    Ref<BoxCollider> box = go->AddComponent<BoxCollider>();
    box->set_size(size);
    return box;
  }
  // Runs whole frames until n fixed steps have run (fixed step 0.02 s, frames of 0.02 s).
  void FixedSteps(int n) {
    for (int i = 0; i < n; ++i) StepFrame(Time::fixedDeltaTime());
  }
};

}  // namespace engine::test
