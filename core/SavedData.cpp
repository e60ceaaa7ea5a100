#include "core/SavedData.h"

#include "core/GameTexts.h"
#include "engine/CloudPrefs.h"
#include "engine/GameCenterKit.h"
#include "engine/PlayerPrefs.h"

using engine::PlayerPrefs;

void SaveVersionGuard::Reflect(engine::TypeBuilder<SaveVersionGuard>& type) {
  type.Field("versionKey", &SaveVersionGuard::versionKey).Field("guardEnabled", &SaveVersionGuard::guardEnabled);
}

void SaveVersionGuard::Start() {
  if (!guardEnabled) return;
  // A first start on this device only records the version: the cloud store and the achievements
  // may hold the player's progress from another device.
  if (!PlayerPrefs::HasKey(versionKey)) {
    PlayerPrefs::SetInt(versionKey, texts::kSaveFormatVersion);
    return;
  }
  if (PlayerPrefs::GetInt(versionKey) == texts::kSaveFormatVersion) return;
  PlayerPrefs::DeleteAll();
  engine::services::CloudPrefs::DeleteAll();
  engine::services::GameCenterKit::ResetAchievements();
  PlayerPrefs::SetInt(versionKey, texts::kSaveFormatVersion);
}

void ResetSavedData::Reflect(engine::TypeBuilder<ResetSavedData>& type) {
  type.Method("EraseAll", &ResetSavedData::EraseAll);
}

void ResetSavedData::EraseAll() { PlayerPrefs::DeleteAll(); }
