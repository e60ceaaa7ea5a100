#pragma once
#include "engine/KeyValueStore.h"

namespace engine::services::detail {

bool CloudStoreOpen();  // false until something reads or writes the cloud store
void ResetGameCenter();
void ResetCloud();
void ResetEtcetera();
void ResetHaptics();
void ResetShareSheet();
void TickAuthentication();
void CountLaunch(prefs::KeyValueStore& store);

}  // namespace engine::services::detail
