#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/AnimationCurve.h"
#include "engine/Object.h"

namespace engine {

// The transform values a clip curve can drive.
enum class AnimatedProperty {
  PositionX, PositionY, PositionZ,
  EulerX, EulerY, EulerZ,
  ScaleX, ScaleY, ScaleZ,
  RotationX, RotationY, RotationZ, RotationW,
};
constexpr int kAnimatedPropertyCount = 13;

struct AnimationEvent {
  float time = 0.0f;
  std::string functionName;
  float floatParameter = 0.0f;
  int intParameter = 0;
  std::string stringParameter;
  Ref<Object> objectReferenceParameter;
};

// A curve drives a transform property, or, when `component` names a registered component type, a
// registered field of the first such component on the object: a float, int or bool field, a channel of
// a vector or colour field (".x", ".r", ...), through registered structs ("main.startSpeed").
struct ClipCurve {
  std::string path;  // child path from the animated object; empty for the object itself
  AnimatedProperty property = AnimatedProperty::PositionX;
  AnimationCurve curve;
  std::string component;  // empty: the transform
  std::string field;      // the field path on that component
  bool drivesField() const { return !component.empty(); }
};

// Problems found while reading a data file: field path and message.
struct ParseProblem {
  std::string field;
  std::string message;
};

class AnimationClip : public Object {
public:
  AnimationClip() = default;

  float length() const { return length_; }
  void set_length(float seconds) { length_ = seconds; }
  WrapMode wrapMode() const { return wrapMode_; }
  void set_wrapMode(WrapMode mode) { wrapMode_ = mode; }
  bool isLooping() const { return wrapMode_ == WrapMode::Loop || wrapMode_ == WrapMode::PingPong; }

  const std::vector<AnimationEvent>& events() const { return events_; }
  void AddEvent(AnimationEvent e);  // kept in time order
  const std::vector<ClipCurve>& curves() const { return curves_; }
  void SetCurve(std::string path, AnimatedProperty property, AnimationCurve curve);
  // A curve on a registered field of a component (see ClipCurve).
  void SetCurve(std::string path, std::string componentType, std::string fieldPath, AnimationCurve curve);

  // Reads the .anim.json form; problems are appended, and the clip is null when there were any.
  static Ref<AnimationClip> FromJson(const nlohmann::json& doc, std::string name, std::vector<ParseProblem>& problems);
  static bool ParseProperty(std::string_view text, AnimatedProperty& out);

protected:
  Object* CloneObject() const override { return new AnimationClip(*this); }

private:
  AnimationClip(const AnimationClip&) = default;
  float length_ = 1.0f;
  WrapMode wrapMode_ = WrapMode::Once;
  std::vector<AnimationEvent> events_;
  std::vector<ClipCurve> curves_;
};

}  // namespace engine
