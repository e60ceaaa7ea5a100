#pragma once
#include "engine/KeyValueStore.h"

namespace engine::services::detail {

void EnsureAttached();  // installs the frame-start hook and the reset on the current engine
void ResetGameCenter();
void ResetCloud();
void ResetEtcetera();
void ResetHaptics();
void ResetShareSheet();
void TickAuthentication();
void CountLaunch(prefs::KeyValueStore& store);

}  // namespace engine::services::detail
