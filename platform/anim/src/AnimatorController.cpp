/*
 * Builds a runtime animator controller from a JSON document and answers lookups by name hash on
 * the result. Parameters are read first, then each layer's states, then its default state and
 * transitions, because later steps turn names into indices of what earlier steps stored. The
 * readers add problems to one shared list and carry on where they can, so a single load reports
 * many mistakes. Everything is collected in a scratch controller, and a real object is made only
 * when that list has not grown.
 */
#include <algorithm>
#include <array>

#include "engine/Animator.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Holds a reference to the caller's list, so it must not outlive it. Add returns void, which lets
// a void reader write return p.Add(...) and a bool one p.Add(...), false.
struct Problems {
  std::vector<ParseProblem>& list;
  void Add(std::string field, std::string message) { list.push_back({std::move(field), std::move(message)}); }
};

// Index("states", 2) gives "states[2]"; callers join such pieces with dots into paths like
// "layers[0].states[2].name".
std::string Index(std::string_view base, std::size_t i) { return std::string(base) + "[" + std::to_string(i) + "]"; }

// Names match exactly, including case. On failure out keeps its old value, so the caller must
// check the result before using it.
bool ParamType(std::string_view n, AnimatorControllerParameterType& out) {
  constexpr std::array<std::pair<std::string_view, AnimatorControllerParameterType>, 4> kTypes{{
      {"Float", AnimatorControllerParameterType::Float}, {"Int", AnimatorControllerParameterType::Int},
      {"Bool", AnimatorControllerParameterType::Bool}, {"Trigger", AnimatorControllerParameterType::Trigger}}};
  for (auto [name, t] : kTypes)
    if (name == n) return out = t, true;
  return false;
}

bool ConditionMode(std::string_view n, AnimatorConditionMode& out) {
  constexpr std::array<std::pair<std::string_view, AnimatorConditionMode>, 6> kModes{{
      {"If", AnimatorConditionMode::If}, {"IfNot", AnimatorConditionMode::IfNot},
      {"Greater", AnimatorConditionMode::Greater}, {"Less", AnimatorConditionMode::Less},
      {"Equals", AnimatorConditionMode::Equals}, {"NotEqual", AnimatorConditionMode::NotEqual}}};
  for (auto [name, m] : kModes)
    if (name == n) return out = m, true;
  return false;
}

// Reports nothing itself: a missing key and a value of the wrong type both give false, and the
// caller decides whether that is an error. The contains test has to come first, since indexing a
// const json object with an absent key is not allowed.
bool String(const json& o, const char* key, std::string& out) {
  if (!o.contains(key) || !o[key].is_string()) return false;
  out = o[key].get<std::string>();
  return true;
}

// A missing key counts as success and leaves the default already in out. Callers can ignore the
// result, because the problem added for a wrong type is enough to make FromJson fail.
bool Float(const json& o, const char* key, float& out, const std::string& field, Problems& p) {
  if (!o.contains(key)) return true;
  if (!o[key].is_number()) return p.Add(field + "." + key, "expected a number"), false;
  out = static_cast<float>(o[key].get<double>());
  return true;
}

// Accepted parameters are appended in data order, and their position is the index that conditions
// and blend trees store. A refused entry is left out, so later references to it are reported as
// unknown too.
void ReadParameters(const json& list, RuntimeAnimatorController& c, Problems& p) {
  if (!list.is_array()) return p.Add("parameters", "expected an array");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string f = Index("parameters", i);
    const json& j = list[i];
    AnimatorParameter param;
    std::string type;
    if (!j.is_object() || !String(j, "name", param.name) || param.name.empty()) {
      p.Add(f + ".name", "expected a parameter name");
      continue;
    }
    if (!String(j, "type", type) || !ParamType(type, param.type)) {
      p.Add(f + ".type", "expected Float, Int, Bool or Trigger");
      continue;
    }
    param.nameHash = Animator::StringToHash(param.name);
    // Duplicates are judged by hash, not by text, because FindParameter compares nothing but
    // hashes and could never reach a second entry with the same one.
    if (c.FindParameter(param.nameHash) >= 0) {
      p.Add(f + ".name", "duplicate parameter '" + param.name + "'");
      continue;
    }
    // The JSON type must fit: a Float takes 1 or 1.5, an Int takes 1 but not 1.0, and a Bool or
    // Trigger takes true or false but not 0 or 1. A misfit is reported, yet the parameter is still
    // added so that references to it cause no follow-up errors.
    if (j.contains("default")) {
      const json& d = j["default"];
      const bool boolean = param.type == AnimatorControllerParameterType::Bool || param.type == AnimatorControllerParameterType::Trigger;
      if (boolean && d.is_boolean()) param.defaultBool = d.get<bool>();
      else if (param.type == AnimatorControllerParameterType::Int && d.is_number_integer()) param.defaultInt = d.get<int>();
      else if (param.type == AnimatorControllerParameterType::Float && d.is_number()) param.defaultFloat = static_cast<float>(d.get<double>());
      else p.Add(f + ".default", "does not fit the parameter type " + type);
    }
    c.parameters.push_back(std::move(param));
  }
}

// A clip given as a string wins, and blendTree is then not looked at. The parameters must already
// be in c, since the blend parameter is resolved to an index here.
void ReadMotion(const json& j, const std::string& f, AnimatorState& s, const RuntimeAnimatorController& c,
                const RuntimeAnimatorController::ClipResolver& clipFor, Problems& p) {
  std::string ref;
  if (String(j, "clip", ref)) {
    s.clip = clipFor(ref, f + ".clip");
    if (!s.clip) p.Add(f + ".clip", "clip '" + ref + "' could not be loaded");
    return;
  }
  if (!j.contains("blendTree")) return;  // an empty state
  const json& tree = j["blendTree"];
  std::string param;
  if (!tree.is_object() || !String(tree, "parameter", param)) return p.Add(f + ".blendTree.parameter", "expected a parameter name");
  s.blendParameter = c.FindParameter(Animator::StringToHash(param));
  // The sign test must stay on the left: it keeps the -1 of a failed lookup from being used as an
  // array index.
  if (s.blendParameter < 0 || c.parameters[static_cast<std::size_t>(s.blendParameter)].type != AnimatorControllerParameterType::Float)
    return p.Add(f + ".blendTree.parameter", "'" + param + "' is not a Float parameter");
  if (!tree.contains("children") || !tree["children"].is_array() || tree["children"].empty())
    return p.Add(f + ".blendTree.children", "expected a non-empty array");
  for (std::size_t k = 0; k < tree["children"].size(); ++k) {
    const json& cj = tree["children"][k];
    const std::string cf = f + ".blendTree." + Index("children", k);
    BlendTreeChild child;
    if (!cj.is_object() || !cj.contains("threshold") || !cj["threshold"].is_number()) {
      p.Add(cf + ".threshold", "expected a number");
      continue;
    }
    child.threshold = static_cast<float>(cj["threshold"].get<double>());
    // The assignment inside the condition runs only when a clip name was read, so the resolver
    // never sees a name left in ref by an earlier child.
    if (!String(cj, "clip", ref) || !(child.clip = clipFor(ref, cf + ".clip"))) {
      p.Add(cf + ".clip", "expected a clip that can be loaded");
      continue;
    }
    s.blendChildren.push_back(child);
  }
  // Children may be listed in any order: thresholds 1, 0, 0.5 end up as 0, 0.5, 1. The stable sort
  // keeps data order among equal thresholds.
  std::stable_sort(s.blendChildren.begin(), s.blendChildren.end(),
                   [](const BlendTreeChild& a, const BlendTreeChild& b) { return a.threshold < b.threshold; });
}

// Returns the first match, or -1. A transition's from uses -1 for Any as well, so callers have to
// tell the two cases apart by the name.
int StateByName(const AnimatorLayer& l, std::string_view name) {
  for (std::size_t i = 0; i < l.states.size(); ++i)
    if (l.states[i].name == name) return static_cast<int>(i);
  return -1;
}

// The condition is appended only after every check has passed; each early return reports one
// problem and drops it.
void ReadCondition(const json& j, const std::string& f, AnimatorTransition& t, const RuntimeAnimatorController& c, Problems& p) {
  std::string param, mode;
  AnimatorCondition cond;
  if (!j.is_object() || !String(j, "param", param)) return p.Add(f + ".param", "expected a parameter name");
  cond.parameter = c.FindParameter(Animator::StringToHash(param));
  if (cond.parameter < 0) return p.Add(f + ".param", "unknown parameter '" + param + "'");
  if (!String(j, "mode", mode) || !ConditionMode(mode, cond.mode))
    return p.Add(f + ".mode", "expected If, IfNot, Greater, Less, Equals or NotEqual");
  const auto type = c.parameters[static_cast<std::size_t>(cond.parameter)].type;
  const bool boolean = type == AnimatorControllerParameterType::Bool || type == AnimatorControllerParameterType::Trigger;
  const bool boolMode = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
  const bool eqMode = cond.mode == AnimatorConditionMode::Equals || cond.mode == AnimatorConditionMode::NotEqual;
  // Bool and Trigger take only If and IfNot, numbers only the other four. Float with Equals passes
  // the first test (false != false) and is caught by the second, which keeps exact comparison to
  // Int.
  if (boolean != boolMode || (eqMode && type != AnimatorControllerParameterType::Int))
    return p.Add(f + ".mode", mode + " does not apply to parameter '" + param + "'");
  // The test above lets this pair through, because a trigger counts as boolean there.
  if (type == AnimatorControllerParameterType::Trigger && cond.mode == AnimatorConditionMode::IfNot)
    return p.Add(f + ".mode", "IfNot does not apply to trigger '" + param + "'");
  // If and IfNot need no number, so a value given with them is ignored.
  if (!boolMode) {
    if (!j.contains("value") || !j["value"].is_number()) return p.Add(f + ".value", "expected a number");
    cond.threshold = static_cast<float>(j["value"].get<double>());
  }
  t.conditions.push_back(cond);
}

// Needs all states of the layer in place, as both ends are stored as state indices. A transition
// with an unknown end is still appended with -1, which does no harm because the reported problem
// discards the whole controller.
void ReadTransitions(const json& list, const std::string& lf, AnimatorLayer& l, const RuntimeAnimatorController& c, Problems& p) {
  if (!list.is_array()) return p.Add(lf + ".transitions", "expected an array");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string f = lf + "." + Index("transitions", i);
    const json& j = list[i];
    AnimatorTransition t;
    std::string from, to;
    if (!j.is_object() || !String(j, "from", from)) {
      p.Add(f + ".from", "expected a state name or Any");
      continue;
    }
    // Any is matched before the state names, so a state called Any cannot be named as a source.
    t.from = from == "Any" ? -1 : StateByName(l, from);
    if (from != "Any" && t.from < 0) p.Add(f + ".from", "unknown state '" + from + "'");
    if (!String(j, "to", to) || (t.to = StateByName(l, to)) < 0) p.Add(f + ".to", "unknown state '" + to + "'");
    if (j.contains("conditions")) {
      if (!j["conditions"].is_array()) p.Add(f + ".conditions", "expected an array");
      else
        for (std::size_t k = 0; k < j["conditions"].size(); ++k) ReadCondition(j["conditions"][k], f + "." + Index("conditions", k), t, c, p);
    }
    if (j.contains("hasExitTime")) {
      if (!j["hasExitTime"].is_boolean()) p.Add(f + ".hasExitTime", "expected true or false");
      else t.hasExitTime = j["hasExitTime"].get<bool>();
    }
    Float(j, "exitTime", t.exitTime, f, p);
    Float(j, "duration", t.duration, f, p);
    // Written as a negated comparison so that NaN is refused along with negative values.
    if (!(t.duration >= 0.0f)) p.Add(f + ".duration", "must not be negative");
    // The key is tested as well as the list: conditions that were refused above have been reported
    // already and should not bring a second complaint.
    if (!t.hasExitTime && t.conditions.empty() && !j.contains("conditions"))
      p.Add(f, "a transition needs conditions or an exit time");
    l.transitions.push_back(std::move(t));
  }
  // Any transitions are tested before the state's own, each group in data order.
  std::stable_partition(l.transitions.begin(), l.transitions.end(), [](const AnimatorTransition& t) { return t.from < 0; });
}

// Within a layer the order is fixed: states, then default, then transitions, so that a transition
// may name a state listed anywhere in the array.
void ReadLayers(const json& list, RuntimeAnimatorController& c, const RuntimeAnimatorController::ClipResolver& clipFor, Problems& p) {
  if (!list.is_array() || list.empty()) return p.Add("layers", "expected a non-empty array");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string lf = Index("layers", i);
    const json& j = list[i];
    AnimatorLayer l;
    if (!j.is_object() || !String(j, "name", l.name)) {
      p.Add(lf + ".name", "expected a layer name");
      continue;
    }
    Float(j, "weight", l.defaultWeight, lf, p);
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
      p.Add(lf + ".states", "expected a non-empty array");
      continue;
    }
    for (std::size_t k = 0; k < j["states"].size(); ++k) {
      const std::string sf = lf + "." + Index("states", k);
      const json& sj = j["states"][k];
      AnimatorState s;
      if (!sj.is_object() || !String(sj, "name", s.name) || s.name.empty()) {
        p.Add(sf + ".name", "expected a state name");
        continue;
      }
      // The duplicate is still appended; StateByName keeps finding the first one, and the load
      // fails anyway.
      if (StateByName(l, s.name) >= 0) p.Add(sf + ".name", "duplicate state '" + s.name + "'");
      String(sj, "tag", s.tag);
      Float(sj, "speed", s.speed, sf, p);
      // State Run in layer Base is hashed as "Run" and as "Base.Run"; FindState accepts either.
      s.shortNameHash = Animator::StringToHash(s.name);
      s.fullPathHash = Animator::StringToHash(l.name + "." + s.name);
      s.tagHash = Animator::StringToHash(s.tag);
      ReadMotion(sj, sf, s, c, clipFor, p);
      l.states.push_back(std::move(s));
    }
    std::string def;
    if (String(j, "default", def)) {
      l.defaultState = StateByName(l, def);
      // The -1 of the failed lookup is replaced so that it is not kept as a state index.
      if (l.defaultState < 0) p.Add(lf + ".default", "unknown state '" + def + "'"), l.defaultState = 0;
    }
    if (j.contains("transitions")) ReadTransitions(j["transitions"], lf, l, c, p);
    c.layers.push_back(std::move(l));
  }
}

}  // namespace

// Also used while loading, on the half-filled scratch controller, where it sees only the
// parameters accepted so far.
int RuntimeAnimatorController::FindParameter(int nameHash) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].nameHash == nameHash) return static_cast<int>(i);
  return -1;
}

// The layer is checked while still signed, since a negative one would turn into a huge index after
// the cast. If several states match, the first in data order wins.
int RuntimeAnimatorController::FindState(int layer, int hash) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const auto& states = layers[static_cast<std::size_t>(layer)].states;
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].shortNameHash == hash || states[i].fullPathHash == hash) return static_cast<int>(i);
  return -1;
}

// Each clip appears once, in order of first use: layer by layer, state by state, blend children by
// rising threshold. Null clips are skipped.
std::vector<Ref<AnimationClip>> RuntimeAnimatorController::animationClips() const {
  std::vector<Ref<AnimationClip>> out;
  auto add = [&out](const Ref<AnimationClip>& c) {
    if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  };
  for (const auto& l : layers)
    for (const auto& s : l.states) {
      add(s.clip);
      for (const auto& child : s.blendChildren) add(child.clip);
    }
  return out;
}

Ref<RuntimeAnimatorController> RuntimeAnimatorController::FromJson(const nlohmann::json& doc, std::string name,
                                                                   const ClipResolver& clipFor,
                                                                   std::vector<ParseProblem>& problems) {
  // The caller's list may already hold entries, so failure is judged by growth and not by the list
  // being non-empty.
  const std::size_t before = problems.size();
  Problems p{problems};
  if (!doc.is_object()) {
    p.Add("", "expected a JSON object");
    return {};
  }
  RuntimeAnimatorController scratch;
  if (doc.contains("parameters")) ReadParameters(doc["parameters"], scratch, p);
  // A missing key is passed on as JSON null, which ReadLayers refuses as a non-array; layers are
  // therefore required while parameters are optional.
  ReadLayers(doc.contains("layers") ? doc["layers"] : json(), scratch, clipFor, p);
  if (problems.size() != before) return {};
  // Made only now, so a failed load creates no engine object.
  Ref<RuntimeAnimatorController> c = Object::New<RuntimeAnimatorController>();
  c->set_name(std::move(name));
  c->parameters = std::move(scratch.parameters);
  c->layers = std::move(scratch.layers);
  return c;
}

}  // namespace engine
