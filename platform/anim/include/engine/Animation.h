#pragma once
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimationClip.h"
#include "engine/Component.h"

namespace engine {

namespace detail {
class AnimBindings;
class PoseAccumulator;
class Pose;
struct PendingEvent;
}  // namespace detail

class AnimationState {
public:
  std::string name;
  Ref<AnimationClip> clip;
  float time = 0.0f;  // seconds, unwrapped while playing
  float speed = 1.0f;
  float weight = 1.0f;
  WrapMode wrapMode = WrapMode::Default;
  bool enabled = false;  // playing
  bool fresh = true;     // the next step includes the start in its event range
  bool ended = false;

  float length() const;
  float normalizedTime() const;
  void set_normalizedTime(float t);
};

class Animation : public Behaviour {
public:
  Animation();
  ~Animation() override;

  Ref<AnimationClip> clip;  // the default clip
  std::vector<Ref<AnimationClip>> clips;  // named by the clips' names
  bool playAutomatically = true;
  WrapMode wrapMode = WrapMode::Default;

  bool Play();                          // the default clip
  bool Play(std::string_view clipName); // false for an unknown name
  void Stop();
  void Stop(std::string_view clipName);
  void Rewind();
  void Rewind(std::string_view clipName);
  void Sample();  // writes the curves at the current times, without events
  bool isPlaying() const;
  bool IsPlaying(std::string_view clipName) const;
  void CrossFade(std::string_view clipName, float fadeLength = 0.3f);
  void AddClip(Ref<AnimationClip> clip, std::string name);
  int GetClipCount() const;
  AnimationState& operator[](std::string_view clipName);  // ArgumentError for an unknown name

  void EngineUpdate(float scaledDt);

protected:
  void OnEngineEnable() override;
  void OnEngineDisable() override;
  void OnEngineDestroy() override;

private:
  AnimationState* FindState(std::string_view name);
  void EnsureStates();
  void WritePose(bool onlyEnabled);
  WrapMode ModeOf(const AnimationState& s) const;
  std::deque<AnimationState> states_;  // stable addresses for operator[]
  std::unique_ptr<detail::AnimBindings> bindings_;
  std::unique_ptr<detail::PoseAccumulator> accumulator_;
  std::unique_ptr<detail::Pose> pose_;
  std::vector<detail::PendingEvent> pendingEvents_;
  bool statesBuilt_ = false;
  bool bindingsDirty_ = true;
};

class Engine;
class TypeRegistry;
namespace anim {
// The animation components and asset kinds (.anim.json, .controller.json).
void RegisterTypes(TypeRegistry& registry);
// The P9 hook that advances animators and animations.
void Install(Engine& engine);
}  // namespace anim

}  // namespace engine
