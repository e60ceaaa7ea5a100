/*
 * Shows wear on the bike through shader values and, separately, applies the chosen skin.
 * MaterialWear zeroes the values in Start, raises ride wear during Update, steps up crash wear on
 * each AddCrashWear call and clears the materials on destruction. SkinMaterialSwitcher loads its
 * material by name in Start, if outfits are open.
 */
#include "world/effects/MaterialWear.h"

#include <string>

#include "bike/BikeState.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Time.h"

namespace wear = texts::rendering;

void MaterialWear::Start() {
  rideWearId_ = engine::Shader::PropertyToID(wear::kRideWear);
  for (std::size_t i = 0; i < 3; ++i) crashWearIds_[i] = engine::Shader::PropertyToID(wear::kCrashWear[i]);
  State = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
  if (FirstMaterial) FirstMaterial->SetFloat(rideWearId_, 0.0f);
  if (SecondMaterial) {
    SecondMaterial->SetFloat(rideWearId_, 0.0f);
    for (int id : crashWearIds_) SecondMaterial->SetFloat(id, 0.0f);
  }
}

void MaterialWear::Update() { AccumulateWear(); }

void MaterialWear::AccumulateWear() {
  // Outside plain ground riding the wear pauses at its current level; it isn't reset.
  if (!State || !State->IsRunning || State->IsObstacleCrashed || State->IsCrashed || State->IsAirborne) return;
  const float dt = engine::Time::deltaTime();
  // Full after 10 seconds on the ground, the second material after 20: at 5 seconds they stand at
  // 0.5 and 0.25.
  FirstWear = engine::Mathf::Clamp(FirstWear + dt / 10.0f, 0.0f, 1.0f);
  if (FirstMaterial) FirstMaterial->SetFloat(rideWearId_, FirstWear);
  SecondWear = engine::Mathf::Clamp(SecondWear + dt / 20.0f, 0.0f, 1.0f);
  if (SecondMaterial) SecondMaterial->SetFloat(rideWearId_, SecondWear);
}

void MaterialWear::AddCrashWear() {
  const int n = CrashCount++;
  if (n >= 9 || !SecondMaterial) return;
  static constexpr float kLevels[3] = {0.4f, 0.7f, 1.0f};
  // The remainder picks the property and the quotient the level. The first three crashes set each
  // property to 0.4; the fifth (n = 4) raises the second property to 0.7; the ninth brings the
  // last one to 1.0, and later ones change nothing.
  SecondMaterial->SetFloat(crashWearIds_[n % 3], kLevels[n / 3]);
}

// Zeroes the shader values only; FirstWear, SecondWear and CrashCount keep their totals.
void MaterialWear::ClearWear() {
  for (engine::Material* m : {FirstMaterial.get(), SecondMaterial.get()}) {
    if (!m) continue;
    m->SetFloat(rideWearId_, 0.0f);
    for (int id : crashWearIds_) m->SetFloat(id, 0.0f);
  }
}

// The materials are shared assets: the wear must not outlive the level in them.
void MaterialWear::OnDestroy() { ClearWear(); }

void MaterialWear::Reflect(engine::TypeBuilder<MaterialWear>& type) {
  type.Field("FirstMaterial", &MaterialWear::FirstMaterial)
      .Field("SecondMaterial", &MaterialWear::SecondMaterial)
      .Method("AddCrashWear", &MaterialWear::AddCrashWear)
      .Method("ClearWear", &MaterialWear::ClearWear);
}

void SkinMaterialSwitcher::Start() {
  // Either condition is enough to go on. Otherwise SkinRenderer stays unset here, and ApplySkin
  // returns early without one.
  if (!GameManager::AreOutfitsUnlocked() && !PrefsBool::GetBool(texts::cloudkeys::kUnlockAll)) return;
  SkinIndex = engine::PlayerPrefs::GetInt(texts::devicekeys::kOutfitChoice, 1);
  SkinRenderer = GetComponent<engine::Renderer>();
  ApplySkin(SkinIndex);
}

void SkinMaterialSwitcher::ApplySkin(int skin) {
  // Skins count from 1 while the name table counts from 0, so skin 2 reads entry 1. Other numbers
  // leave the current material in place.
  if (skin != 1 && skin != 2) return;
  if (!SkinRenderer) return;
  const std::string name = std::string(texts::resources::kOutfitPrefix) +
                           std::string(texts::resources::kOutfitNames[static_cast<std::size_t>(skin - 1)]);
  SkinRenderer->set_material(engine::Resources::Load<engine::Material>(name));
}

void SkinMaterialSwitcher::Reflect(engine::TypeBuilder<SkinMaterialSwitcher>& type) {
  type.Field("SkinIndex", &SkinMaterialSwitcher::SkinIndex).Method("ApplySkin", &SkinMaterialSwitcher::ApplySkin);
}
