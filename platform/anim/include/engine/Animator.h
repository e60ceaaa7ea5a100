#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/AnimationClip.h"
#include "engine/Component.h"

namespace engine {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };
enum class AnimatorConditionMode { If = 1, IfNot = 2, Greater = 3, Less = 4, Equals = 6, NotEqual = 7 };
enum class AnimatorUpdateMode { Normal = 0, AnimatePhysics = 1, UnscaledTime = 2 };

struct AnimatorParameter {
  std::string name;
  int nameHash = 0;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

struct AnimatorCondition {
  int parameter = 0;  // index into the controller's parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  int from = -1;  // state index in the layer; -1 for Any
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;  // normalized
  float duration = 0.0f;  // seconds
};

struct BlendTreeChild {
  float threshold = 0.0f;
  Ref<AnimationClip> clip;
};

struct AnimatorState {
  std::string name, tag;
  int shortNameHash = 0, fullPathHash = 0, tagHash = 0;
  float speed = 1.0f;
  Ref<AnimationClip> clip;             // a clip state
  int blendParameter = -1;             // >= 0: a one-dimensional blend tree over this Float parameter
  std::vector<BlendTreeChild> blendChildren;  // by ascending threshold
};

struct AnimatorLayer {
  std::string name;
  float defaultWeight = 1.0f;
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;  // data order; Any transitions are tested first
};

class RuntimeAnimatorController : public Object {
public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;

  int FindParameter(int nameHash) const;           // -1 when absent
  int FindState(int layer, int hash) const;         // short or full-path hash; -1 when absent
  std::vector<Ref<AnimationClip>> animationClips() const;  // every clip once, in first-use order

  // Reads the .controller.json form. clipFor resolves a clip reference ("assets/anim/ride_a").
  using ClipResolver = std::function<Ref<AnimationClip>(const std::string& reference, const std::string& field)>;
  static Ref<RuntimeAnimatorController> FromJson(const nlohmann::json& doc, std::string name,
                                                 const ClipResolver& clipFor, std::vector<ParseProblem>& problems);
};

struct AnimatorStateInfo {
  int fullPathHash = 0, shortNameHash = 0, tagHash = 0;
  float normalizedTime = 0.0f, length = 0.0f, speed = 1.0f;
  bool loop = false;
  bool IsName(std::string_view name) const;
  bool IsTag(std::string_view tag) const;
};

namespace detail {
struct AnimatorRuntime;
}

class Animator : public Behaviour {
public:
  Animator();
  ~Animator() override;

  Ref<RuntimeAnimatorController> runtimeAnimatorController;
  float speed = 1.0f;
  bool applyRootMotion = false;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  bool keepAnimatorControllerStateOnDisable = false;

  void SetFloat(std::string_view name, float value);
  void SetFloat(int id, float value);
  float GetFloat(std::string_view name) const;
  float GetFloat(int id) const;
  void SetInteger(std::string_view name, int value);
  void SetInteger(int id, int value);
  int GetInteger(std::string_view name) const;
  int GetInteger(int id) const;
  void SetBool(std::string_view name, bool value);
  void SetBool(int id, bool value);
  bool GetBool(std::string_view name) const;
  bool GetBool(int id) const;
  void SetTrigger(std::string_view name);
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int id);

  void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
  void Play(int stateHash, int layer = -1, float normalizedTime = 0.0f);
  void CrossFade(std::string_view stateName, float seconds, int layer = -1);

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;  // IndexOutOfRange for a bad layer
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;     // default values outside a transition
  bool IsInTransition(int layer) const;
  void SetLayerWeight(int layer, float weight);
  float GetLayerWeight(int layer) const;
  int layerCount() const;

  static int StringToHash(std::string_view text);  // CRC-32 of the UTF-8 text

  // One P9 step (the module's phase hook calls it for every animator taking part).
  void EngineUpdate(float scaledDt, float unscaledDt);

protected:
  void OnEngineEnable() override;
  void OnEngineDisable() override;
  void OnEngineDestroy() override;

private:
  detail::AnimatorRuntime& Runtime() const;  // rebinds when the controller changed
  detail::AnimatorRuntime* runtime_;
};

}  // namespace engine
