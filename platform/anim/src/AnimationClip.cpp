/*
 * Builds animation clips from JSON and edits their curves and events. The parser fills local lists
 * while a shared reader records each problem under its field name and mostly carries on, so one
 * pass can report several mistakes; a clip object is created when the pass added no problem.
 * Events stay sorted by time, and setting a curve for a target that already has one replaces it.
 * Transform properties are matched against a fixed name table, while curves on other components
 * keep their field path as text.
 */
#include "engine/AnimationClip.h"

#include "AnimFields.h"

#include <algorithm>
#include <array>
#include <utility>

namespace engine {

namespace {

// ParseProperty scans this table for an exact, case-sensitive match. The array size comes from
// kAnimatedPropertyCount, so a missing row would leave an empty name that matches empty text.
constexpr std::array<std::pair<std::string_view, AnimatedProperty>, kAnimatedPropertyCount> kProperties{{
    {"localPosition.x", AnimatedProperty::PositionX}, {"localPosition.y", AnimatedProperty::PositionY},
    {"localPosition.z", AnimatedProperty::PositionZ}, {"localEulerAngles.x", AnimatedProperty::EulerX},
    {"localEulerAngles.y", AnimatedProperty::EulerY}, {"localEulerAngles.z", AnimatedProperty::EulerZ},
    {"localScale.x", AnimatedProperty::ScaleX}, {"localScale.y", AnimatedProperty::ScaleY},
    {"localScale.z", AnimatedProperty::ScaleZ}, {"localRotation.x", AnimatedProperty::RotationX},
    {"localRotation.y", AnimatedProperty::RotationY}, {"localRotation.z", AnimatedProperty::RotationZ},
    {"localRotation.w", AnimatedProperty::RotationW},
}};

// Writes into the caller's problem list through a reference, so it must not outlive that list.
class Reader {
public:
  explicit Reader(std::vector<ParseProblem>& problems) : problems_(problems) {}
  void Problem(std::string field, std::string message) { problems_.push_back({std::move(field), std::move(message)}); }

  // On failure out keeps its old value, which lets optional fields stay at their defaults.
  bool Number(const nlohmann::json& j, const std::string& field, float& out) {
    if (!j.is_number()) return Problem(field, "expected a number"), false;
    out = static_cast<float>(j.get<double>());
    return true;
  }

  // The short form leaves both tangents at 0: [1, 5] becomes the key (1, 5, 0, 0). Three elements
  // are refused, and reading stops at the first element that is not a number.
  bool Key(const nlohmann::json& j, const std::string& field, Keyframe& out) {
    if (!j.is_array() || (j.size() != 2 && j.size() != 4))
      return Problem(field, "expected [time, value] or [time, value, inTangent, outTangent]"), false;
    float v[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < j.size(); ++i)
      if (!Number(j[i], field + "[" + std::to_string(i) + "]", v[i])) return false;
    out = Keyframe(v[0], v[1], v[2], v[3]);
    return true;
  }

private:
  std::vector<ParseProblem>& problems_;
};

// Clamp is a second spelling of Once. An unknown name also returns Once, so callers must look at
// ok to tell the two apart.
WrapMode WrapFromName(std::string_view n, bool& ok) {
  ok = true;
  if (n == "Default") return WrapMode::Default;
  if (n == "Once" || n == "Clamp") return WrapMode::Once;
  if (n == "Loop") return WrapMode::Loop;
  if (n == "PingPong") return WrapMode::PingPong;
  if (n == "ClampForever") return WrapMode::ClampForever;
  ok = false;
  return WrapMode::Once;
}

// An entry without a usable function or time is skipped. A bad optional parameter is recorded but
// the event is still appended; FromJson then drops the whole clip because of the recorded problem.
void ReadEvents(const nlohmann::json& list, std::vector<AnimationEvent>& out, Reader& r) {
  if (!list.is_array()) return r.Problem("events", "expected an array");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string field = "events[" + std::to_string(i) + "]";
    const nlohmann::json& e = list[i];
    AnimationEvent ev;
    // The order of the tests matters: contains needs an object, and indexing a const JSON object
    // with an absent key is not allowed.
    if (!e.is_object() || !e.contains("function") || !e["function"].is_string() || e["function"].get<std::string>().empty()) {
      r.Problem(field + ".function", "expected a method name");
      continue;
    }
    ev.functionName = e["function"].get<std::string>();
    if (!e.contains("time") || !r.Number(e["time"], field + ".time", ev.time)) {
      // Number has already reported a value of the wrong type, so only absence is reported here.
      if (!e.contains("time")) r.Problem(field + ".time", "missing");
      continue;
    }
    if (e.contains("float")) r.Number(e["float"], field + ".float", ev.floatParameter);
    if (e.contains("int")) {
      if (e["int"].is_number_integer()) ev.intParameter = e["int"].get<int>();
      else r.Problem(field + ".int", "expected an integer");
    }
    if (e.contains("string")) {
      if (e["string"].is_string()) ev.stringParameter = e["string"].get<std::string>();
      else r.Problem(field + ".string", "expected a string");
    }
    out.push_back(std::move(ev));
  }
}

// Each entry is checked in the order path, component, property, keys, and an entry that fails on
// property or keys is left out while the rest are still read.
void ReadCurves(const nlohmann::json& list, std::vector<ClipCurve>& out, Reader& r) {
  if (!list.is_array()) return r.Problem("curves", "expected an array");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string field = "curves[" + std::to_string(i) + "]";
    const nlohmann::json& c = list[i];
    if (!c.is_object()) {
      r.Problem(field, "expected an object");
      continue;
    }
    std::string path;
    if (c.contains("path")) {
      if (!c["path"].is_string()) r.Problem(field + ".path", "expected a string");
      else path = c["path"].get<std::string>();
    }
    std::string component;
    if (c.contains("component")) {
      // An explicit Transform is stored as an empty component, so both spellings compare equal in
      // the duplicate test below.
      if (!c["component"].is_string()) r.Problem(field + ".component", "expected a component type name");
      else if (c["component"].get<std::string>() != "Transform") component = c["component"].get<std::string>();
    }
    // Keeps its zero value for curves on other components, which are told apart by fieldPath.
    AnimatedProperty property{};
    std::string fieldPath;
    if (!component.empty()) {
      std::string error;
      if (!c.contains("property") || !c["property"].is_string()) {
        r.Problem(field + ".property", "expected the field path on " + component);
        continue;
      }
      fieldPath = c["property"].get<std::string>();
      if (!detail::CheckFieldCurve(component, fieldPath, error)) {
        r.Problem(field + ".property", error);
        continue;
      }
    } else if (!c.contains("property") || !c["property"].is_string() ||
               !AnimationClip::ParseProperty(c["property"].get<std::string>(), property)) {
      r.Problem(field + ".property", "expected one of localPosition.x/y/z, localEulerAngles.x/y/z, localScale.x/y/z, localRotation.x/y/z/w");
      continue;
    }
    if (!c.contains("keys") || !c["keys"].is_array()) {
      r.Problem(field + ".keys", "expected an array of keys");
      continue;
    }
    std::vector<Keyframe> keys;
    bool ok = true;
    for (std::size_t k = 0; k < c["keys"].size(); ++k) {
      Keyframe key;
      // Key stands left of the && so that it runs even after an earlier failure; bad keys 0 and 3
      // are then both reported.
      ok = r.Key(c["keys"][k], field + ".keys[" + std::to_string(k) + "]", key) && ok;
      keys.push_back(key);
    }
    if (!ok) continue;
    // Transform curves compare by property and other curves by field path. Two curves for
    // localPosition.x on the same path clash, while the same property on another path does not.
    const bool duplicate = std::any_of(out.begin(), out.end(), [&](const ClipCurve& x) {
      return x.path == path && x.component == component && (component.empty() ? x.property == property : x.field == fieldPath);
    });
    if (duplicate) r.Problem(field, "a second curve for the same path and property");
    else out.push_back(ClipCurve{std::move(path), property, AnimationCurve(std::move(keys)), std::move(component), std::move(fieldPath)});
  }
}

}  // namespace

bool AnimationClip::ParseProperty(std::string_view text, AnimatedProperty& out) {
  for (const auto& [name, p] : kProperties)
    if (name == text) return out = p, true;
  return false;
}

// upper_bound puts the event behind those of equal time: with events at 0, 1 and 1, another at 1
// lands at index 3. The search needs events_ to be sorted already.
void AnimationClip::AddEvent(AnimationEvent e) {
  auto pos = std::upper_bound(events_.begin(), events_.end(), e.time,
                              [](float t, const AnimationEvent& x) { return t < x.time; });
  events_.insert(pos, std::move(e));
}

// An empty or Transform component goes to the property overload and throws if the name is unknown.
// For other components a curve with the same path, component and field is replaced in place.
void AnimationClip::SetCurve(std::string path, std::string componentType, std::string fieldPath, AnimationCurve curve) {
  if (componentType.empty() || componentType == "Transform") {
    AnimatedProperty p{};
    if (!ParseProperty(fieldPath, p)) throw ArgumentError("AnimationClip.SetCurve: unknown transform property '" + fieldPath + "'");
    return SetCurve(std::move(path), p, std::move(curve));
  }
  for (ClipCurve& c : curves_)
    if (c.path == path && c.component == componentType && c.field == fieldPath) {
      c.curve = std::move(curve);
      return;
    }
  // PositionX just fills the slot; the search above matches such curves by component and field.
  curves_.push_back(ClipCurve{std::move(path), AnimatedProperty::PositionX, std::move(curve), std::move(componentType),
                              std::move(fieldPath)});
}

void AnimationClip::SetCurve(std::string path, AnimatedProperty property, AnimationCurve curve) {
  // Curves that drive a component field are passed over, since their property value says nothing
  // about their target.
  for (ClipCurve& c : curves_)
    if (!c.drivesField() && c.path == path && c.property == property) {
      c.curve = std::move(curve);
      return;
    }
  curves_.push_back(ClipCurve{std::move(path), property, std::move(curve), {}, {}});
}

Ref<AnimationClip> AnimationClip::FromJson(const nlohmann::json& doc, std::string name, std::vector<ParseProblem>& problems) {
  // The list may already hold problems from earlier calls, so success is judged by growth and not
  // by emptiness.
  const std::size_t before = problems.size();
  Reader r(problems);
  if (!doc.is_object()) {
    r.Problem("", "expected a JSON object");
    return {};
  }
  float length = 0.0f;
  // The negated test would refuse NaN as well. If length is missing it stays 0, so events later
  // than 0 are also reported as outside the clip.
  if (!doc.contains("length")) r.Problem("length", "missing");
  else if (r.Number(doc["length"], "length", length) && !(length >= 0.0f)) r.Problem("length", "must not be negative");
  WrapMode mode = WrapMode::Once;
  if (doc.contains("loop")) {
    if (!doc["loop"].is_boolean()) r.Problem("loop", "expected true or false");
    else if (doc["loop"].get<bool>()) mode = WrapMode::Loop;
  }
  // Read after loop, so it wins when both are given: loop true with wrapMode Once gives Once.
  if (doc.contains("wrapMode")) {
    bool ok = doc["wrapMode"].is_string();
    if (ok) mode = WrapFromName(doc["wrapMode"].get<std::string>(), ok);
    if (!ok) r.Problem("wrapMode", "expected Once, Loop, PingPong, ClampForever or Default");
  }
  // Built aside: the engine gets a clip only when the whole file was valid.
  std::vector<AnimationEvent> events;
  std::vector<ClipCurve> curves;
  if (doc.contains("events")) ReadEvents(doc["events"], events, r);
  if (doc.contains("curves")) ReadCurves(doc["curves"], curves, r);
  // Both ends are allowed: in a 2 s clip an event at 2.0 passes and one at 2.01 is refused.
  for (const auto& e : events)
    if (e.time < 0.0f || e.time > length) r.Problem("events", "event '" + e.functionName + "' lies outside the clip");
  if (problems.size() != before) return {};
  Ref<AnimationClip> clip = Object::New<AnimationClip>();
  clip->set_name(std::move(name));
  clip->length_ = length;
  clip->wrapMode_ = mode;
  // Events at the same time keep their order in the file, and AddEvent relies on the list being
  // sorted.
  std::stable_sort(events.begin(), events.end(), [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  clip->events_ = std::move(events);
  clip->curves_ = std::move(curves);
  return clip;
}

}  // namespace engine
