/*
 * Samples clips into transforms and component fields in stages. AnimBindings maps each curve to a
 * numbered target, PoseAccumulator sums weighted samples per target, and Pose blends those sums
 * layer by layer and writes the result. The target number indexes the arrays of all three, so
 * after each Bind both Resets must be given the new targetCount before anything is added, blended
 * or written. Wrapping of clip time and event dispatch stand apart from that path.
 */
#include "AnimSampling.h"

#include <optional>

#include <fmt/format.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine::detail {

// The first component of the curve's type on the object at its path; -1 when there is none.
int AnimBindings::BindField(Transform& root, const ClipCurve& curve) {
  Ref<Transform> t = curve.path.empty() ? Ref<Transform>(&root) : root.Find(curve.path);
  const TypeInfo* type = TypeRegistry::Current().Find(curve.component);
  if (!t || !type) return -1;
  Component* component = nullptr;
  // IsA lets a base type's name match a derived component. One marked for destruction is passed
  // over, so the next match takes its place.
  for (Component* c : t->gameObject()->components())
    if (c->typeInfo() && c->typeInfo()->IsA(*type) && !c->isMarkedForDestroy()) {
      component = c;
      break;
    }
  if (!component) return -1;
  const Ref<Component> ref(component);
  // Curves from different clips on the same component and field share one target, so their samples
  // are averaged by weight instead of overwriting each other.
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    const int f = targets_[i].field;
    if (f >= 0 && fields_[static_cast<std::size_t>(f)].component == ref && fields_[static_cast<std::size_t>(f)].path == curve.field)
      return static_cast<int>(i);
  }
  std::string error;
  // The component's own type is used, not the one the curve names, so fields of a derived type
  // resolve too.
  std::optional<AnimFieldPath> path = ResolveAnimField(TypeRegistry::Current(), *component->typeInfo(), curve.field, error);
  if (!path) {
    Debug::LogError("Animation: curve " + curve.component + "." + curve.field + " not bound: " + error, t->gameObject()->path());
    return -1;
  }
  fields_.push_back(FieldTarget{ref, curve.field, std::move(*path)});
  // Transform -1 keeps this target out of the transform matching in Bind and Write; its property
  // is only a filler.
  targets_.push_back(AnimTarget{-1, AnimatedProperty::PositionX, static_cast<int>(fields_.size()) - 1});
  return static_cast<int>(targets_.size()) - 1;
}

// Entry i of clipTargets_ belongs to clips_[i], and its elements follow that clip's curves by
// position. Clips are kept as plain pointers, so the caller must keep them alive and bind again
// after a curve list changes. Null and repeated clips are skipped.
void AnimBindings::Bind(Transform& root, const std::vector<Ref<AnimationClip>>& clips) {
  transforms_.clear();
  fields_.clear();
  targets_.clear();
  clips_.clear();
  clipTargets_.clear();
  for (const Ref<AnimationClip>& ref : clips) {
    const AnimationClip* clip = ref.get();
    if (!clip || ClipIndex(clip) >= 0) continue;
    clips_.push_back(clip);
    std::vector<int>& curveTargets = clipTargets_.emplace_back();
    for (const ClipCurve& curve : clip->curves()) {
      if (curve.drivesField()) {
        curveTargets.push_back(BindField(root, curve));
        continue;
      }
      Ref<Transform> t = curve.path.empty() ? Ref<Transform>(&root) : root.Find(curve.path);
      if (!t) {
        // The -1 holds the curve's place: if the second of three curves finds no object, the list
        // may read 0, -1, 1.
        curveTargets.push_back(-1);
        continue;
      }
      int ti = -1;
      for (std::size_t i = 0; i < transforms_.size(); ++i)
        if (transforms_[i] == t) ti = static_cast<int>(i);
      if (ti < 0) {
        ti = static_cast<int>(transforms_.size());
        transforms_.push_back(t);
      }
      int target = -1;
      for (std::size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i].transform == ti && targets_[i].property == curve.property) target = static_cast<int>(i);
      if (target < 0) {
        target = static_cast<int>(targets_.size());
        targets_.push_back(AnimTarget{ti, curve.property});
      }
      curveTargets.push_back(target);
    }
  }
  bound_ = true;
}

// Compares by identity, so a clone of a bound clip is not found and AddClip ignores it.
int AnimBindings::ClipIndex(const AnimationClip* clip) const {
  for (std::size_t i = 0; i < clips_.size(); ++i)
    if (clips_[i] == clip) return static_cast<int>(i);
  return -1;
}

void PoseAccumulator::Reset(std::size_t targets) {
  sum_.assign(targets, 0.0f);
  weight_.assign(targets, 0.0f);
}

void PoseAccumulator::AddClip(const AnimBindings& bindings, const AnimationClip& clip, float clipTime, float weight) {
  // Written as a negation so that a NaN weight is turned away as well.
  if (!(weight > 0.0f)) return;
  const int index = bindings.ClipIndex(&clip);
  if (index < 0) return;
  const std::vector<int>& targets = bindings.CurveTargets(index);
  const auto& curves = clip.curves();
  // Curves added to the clip after Bind have no target yet and are left out.
  for (std::size_t i = 0; i < curves.size() && i < targets.size(); ++i) {
    if (targets[i] < 0) continue;
    const auto t = static_cast<std::size_t>(targets[i]);
    // Value divides by the summed weight, so weights need not add up to one: 2 at weight 0.5 and 6
    // at weight 1 give 7 / 1.5, about 4.67.
    sum_[t] += curves[i].curve.Evaluate(clipTime) * weight;
    weight_[t] += weight;
  }
}

void Pose::Reset(std::size_t targets) {
  partial_.assign(targets, 0.0f);
  currentWeight_.assign(targets, 1.0f);
}

// If one layer gives 10 at weight 1 and the next 20 at 0.25, partial_ becomes 12.5 and the current
// share 0. If only the second reaches the target, partial_ is 5 and the share 0.75, which Write
// fills from the value already there. A layer of weight 0 changes nothing.
void Pose::Blend(const PoseAccumulator& layer, float layerWeight) {
  const float w = Mathf::Clamp01(layerWeight);
  for (std::size_t t = 0; t < partial_.size(); ++t) {
    if (!layer.Has(t)) continue;
    partial_[t] = partial_[t] * (1.0f - w) + layer.Value(t) * w;
    currentWeight_[t] *= 1.0f - w;
  }
}

namespace {

float Axis(const Vector3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// Relies on the enum order: position 0 to 2, Euler 3 to 5, scale 6 to 8, quaternion 9 to 12.
float CurrentValue(const Transform& tr, AnimatedProperty p, const Vector3& euler) {
  const int i = static_cast<int>(p);
  if (i <= 2) return Axis(tr.localPosition(), i);
  if (i <= 5) return Axis(euler, i - 3);
  if (i <= 8) return Axis(tr.localScale(), i - 6);
  const Quaternion q = tr.localRotation();
  const float c[4] = {q.x, q.y, q.z, q.w};
  return c[i - 9];
}

bool AnyOf(const bool* has, AnimatedProperty first, int count) {
  for (int i = 0; i < count; ++i)
    if (has[static_cast<int>(first) + i]) return true;
  return false;
}

}  // namespace

void Pose::Write(const AnimBindings& bindings) const {
  const auto& transforms = bindings.transforms();
  const auto& targets = bindings.targets();
  for (std::size_t ti = 0; ti < transforms.size(); ++ti) {
    Transform* tr = transforms[ti].get();
    if (!tr) continue;
    float values[kAnimatedPropertyCount] = {};
    bool has[kAnimatedPropertyCount] = {};
    bool any = false;
    for (std::size_t t = 0; t < targets.size(); ++t)
      if (targets[t].transform == static_cast<int>(ti) && currentWeight_[t] < 1.0f) has[static_cast<int>(targets[t].property)] = any = true;
    if (!any) continue;
    const bool eulerUsed = AnyOf(has, AnimatedProperty::EulerX, 3);
    const Vector3 euler = eulerUsed ? tr->localEulerAngles() : Vector3(0.0f, 0.0f, 0.0f);
    // Setters take whole vectors, so every slot starts from the current value; a curve on x alone
    // then keeps y and z.
    for (int p = 0; p < kAnimatedPropertyCount; ++p) values[p] = CurrentValue(*tr, static_cast<AnimatedProperty>(p), euler);
    for (std::size_t t = 0; t < targets.size(); ++t) {
      if (targets[t].transform != static_cast<int>(ti) || currentWeight_[t] >= 1.0f) continue;
      const int p = static_cast<int>(targets[t].property);
      // With partial 5, share 0.75 and a current value of 4, the result is 8.
      values[p] = partial_[t] + currentWeight_[t] * values[p];
    }
    if (AnyOf(has, AnimatedProperty::PositionX, 3)) tr->set_localPosition(Vector3(values[0], values[1], values[2]));
    if (AnyOf(has, AnimatedProperty::ScaleX, 3)) tr->set_localScale(Vector3(values[6], values[7], values[8]));
    // Blending the four components separately does not keep unit length, hence the Normalize.
    if (AnyOf(has, AnimatedProperty::RotationX, 4))
      tr->set_localRotation(Quaternion::Normalize(Quaternion(values[9], values[10], values[11], values[12])));
    // Euler angles are set last, so they win over quaternion curves on the same transform.
    if (eulerUsed) tr->set_localEulerAngles(Vector3(values[3], values[4], values[5]));
  }
  const auto& fields = bindings.fields();
  for (std::size_t t = 0; t < targets.size(); ++t) {
    if (targets[t].field < 0 || currentWeight_[t] >= 1.0f) continue;
    const FieldTarget& f = fields[static_cast<std::size_t>(targets[t].field)];
    Component* c = f.component.get();
    if (!c || c->isMarkedForDestroy()) continue;
    // At share 0 the old value is not read, so a NaN or infinity in the field cannot spoil the
    // result.
    const float current = currentWeight_[t] > 0.0f ? currentWeight_[t] * ReadAnimField(*c, f.field) : 0.0f;
    WriteAnimField(*c, f.field, partial_[t] + current);
  }
}

// For a length of 2, time 2.5 gives 0.5 when looping, 1.5 in ping-pong and 2 otherwise. Default is
// clamped too, so a caller that wants the clip's own mode must pass it.
float ClipLocalTime(const AnimationClip& clip, float time, WrapMode mode) {
  const float length = clip.length();
  if (length <= 0.0f) return 0.0f;
  if (mode == WrapMode::Loop) return Mathf::Repeat(time, length);
  if (mode == WrapMode::PingPong) return Mathf::PingPong(time, length);
  return Mathf::Clamp(time, 0.0f, length);
}

namespace {

// Only the first parameter's type counts, and a type not listed here receives the object
// reference.
Variant EventArgument(const MethodInfo& m, const AnimationEvent& e) {
  if (m.parameterCount == 0) return {};
  const std::type_index p = m.parameterTypes.front();
  if (p == typeid(int)) return e.intParameter;
  if (p == typeid(std::string)) return e.stringParameter;
  if (p == typeid(bool)) return e.intParameter != 0;
  if (p == typeid(float)) return e.floatParameter;
  return e.objectReferenceParameter;
}

}  // namespace

void DispatchAnimationEvent(GameObject& go, const AnimationEvent& event) {
  int receivers = 0;
  const auto& comps = go.components();
  // The called method may add or remove components, so the loop goes by index and rereads the
  // size.
  for (std::size_t i = 0; i < comps.size(); ++i) {
    Component* c = comps[i];
    if (c->isMarkedForDestroy() || !c->typeInfo()) continue;
    const MethodInfo* m = c->typeInfo()->FindMethod(event.functionName);
    if (!m) continue;
    ++receivers;
    const Variant arg = EventArgument(*m, event);
    std::optional<Coroutine> routine;
    Boundary(*c, event.functionName, [&] { m->call(*c, arg, Variant{}, routine); });
    if (routine) {
      // Activity is tested after the call, since the method may have switched the object off. A
      // routine from an inactive object or a component that is not a MonoBehaviour is dropped.
      if (auto* mb = dynamic_cast<MonoBehaviour*>(c); mb && go.activeInHierarchy())
        Engine::Current().coroutines().Start(std::move(*routine), mb->ownerKey(), event.functionName);
    }
    // The method may have destroyed the object, so the loop stops before touching its components
    // again. A receiver has been counted by then, so the error below does not read the object's
    // name either.
    if (go.isDestroyed()) break;
  }
  if (receivers == 0)
    Debug::LogError(fmt::format("AnimationEvent '{}' has no receiver on '{}'", event.functionName, go.name()), go.path());
}

}  // namespace engine::detail
