/*
 * Logs impact requests and keeps each accepted one as a pulse stamped with the current frame
 * number, readable through record() until ResetHaptics clears the list.
 */
#include "engine/Haptics.h"

#include "ServicesState.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace engine::services {
namespace {
std::vector<Haptics::Pulse>& Pulses() {
  static std::vector<Haptics::Pulse> pulses;
  return pulses;
}
}  // namespace

void Haptics::Impact(int style) {
  static constexpr const char* kNames[] = {"light", "medium", "heavy"};
  // Must come before kNames is indexed; a style out of range adds no pulse.
  if (style < kLight || style > kHeavy) {
    Debug::LogWarning(fmt::format("Haptics: unknown impact style {} ignored", style));
    return;
  }
  Pulses().push_back({Time::frameCount(), style});
  Debug::Log(fmt::format("Haptics: {} impact", kNames[style]));
}

const std::vector<Haptics::Pulse>& Haptics::record() { return Pulses(); }

namespace detail {
void ResetHaptics() { Pulses().clear(); }
}  // namespace detail

}  // namespace engine::services
