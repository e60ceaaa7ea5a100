#pragma once
#include <string>
#include <vector>

#include "support/EngineFixture.h"

namespace engine::test {

// Shared record of the messages the probes received, "<label>.<message>".
inline std::vector<std::string>& Trace() {
  static std::vector<std::string> trace;
  return trace;
}

inline std::string& NextProbeLabel() {
  static std::string label = "probe";
  return label;
}

class Probe : public MonoBehaviour {
public:
  std::string label = NextProbeLabel();
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const std::string& m) { Trace().push_back(label + "." + m); }
  static void Reflect(TypeBuilder<Probe>& b) { b.Field("label", &Probe::label); }
};

// The label is given before construction so that Awake and OnEnable, which run inside AddComponent, carry it.
template <class T = Probe>
Ref<T> AddProbe(Ref<GameObject> go, std::string label) {
  NextProbeLabel() = std::move(label);
  Ref<T> p = go->AddComponent<T>();
  NextProbeLabel() = "probe";
  return p;
}

}  // namespace engine::test
