#pragma once
#include <optional>
#include <string_view>

namespace engine {
class AnimationCurve;
}

namespace engine::tween {

// The kit's numbering; scene data may give an ease as its number.
enum class Ease {
  Unset = 0, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo, OutExpo, InOutExpo, InCirc, OutCirc,
  InOutCirc, InElastic, OutElastic, InOutElastic, InBack, OutBack, InOutBack, InBounce, OutBounce, InOutBounce
};

inline constexpr float kDefaultOvershoot = 1.70158f;

// u in [0, 1]. overshootOrAmplitude is Back's overshoot and Elastic's amplitude; period 0 means 0.3
// (0.45 for InOutElastic).
// Unset evaluates as OutQuad here; the kit resolves Unset to its default ease before calling.
float EvaluateEase(Ease ease, float u, float overshootOrAmplitude = kDefaultOvershoot, float period = 0.0f);

// The curve's time span stretched over [0, 1]; its values used as they are.
float EvaluateCurveEase(const AnimationCurve& curve, float u);

std::string_view EaseName(Ease ease);
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace engine::tween
