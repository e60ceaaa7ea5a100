/*
 * Dresses a skinned model in outfit 1 or 2 and keeps the choice in the device preferences. The
 * selector works out the next number, stores it and passes it to the applier, which swaps the mesh
 * and then loads the matching material. Both classes read the same stored number at start, falling
 * back to 1, so they agree without talking to each other. Availability is checked in Start and
 * NextOutfit before they call ApplyOutfit, which makes no check of its own.
 */
#include "ui/Outfits.h"

#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/PlayerPrefs.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"

namespace menu = texts::menu;

OutfitApplier::OutfitApplier()
    : Outfit1MaterialName(menu::kOutfit1Material), Outfit2MaterialName(menu::kOutfit2Material) {}

void OutfitApplier::Reflect(engine::TypeBuilder<OutfitApplier>& type) {
  type.Field("Outfit1MaterialName", &OutfitApplier::Outfit1MaterialName)
      .Field("Outfit2MaterialName", &OutfitApplier::Outfit2MaterialName)
      .Field("Outfit1Mesh", &OutfitApplier::Outfit1Mesh)
      .Field("Outfit2Mesh", &OutfitApplier::Outfit2Mesh)
      .Method("ApplyOutfit", &OutfitApplier::ApplyOutfit)
      .Method("ApplyOutfit1", &OutfitApplier::ApplyOutfit1)
      .Method("ApplyOutfit2", &OutfitApplier::ApplyOutfit2);
}

bool OutfitApplier::OutfitsAvailable() {
  return GameManager::AreOutfitsUnlocked() || PrefsBool::GetBool(texts::cloudkeys::kUnlockAll);
}

void OutfitApplier::Start() {
  if (!OutfitsAvailable()) return;
  CurrentOutfit = engine::PlayerPrefs::GetInt(texts::devicekeys::kOutfitChoice, 1);
  Renderer = GetComponent<engine::SkinnedMeshRenderer>();
  ApplyOutfit(CurrentOutfit);
}

void OutfitApplier::ApplyOutfit(int outfit) {
  // Outfits opened in this scene (the unlock-all button) reach an applier that took no renderer at start.
  if (!Renderer) Renderer = GetComponent<engine::SkinnedMeshRenderer>();
  // Stays null until a branch picks a name; the last branch returns, so the dereference below
  // always has a target.
  const std::string* name = nullptr;
  if (outfit == 1) {
    Renderer->set_sharedMesh(Outfit1Mesh);
    name = &Outfit1MaterialName;
  } else if (outfit == 2) {
    Renderer->set_sharedMesh(Outfit2Mesh);
    name = &Outfit2MaterialName;
  } else {
    // Any other number leaves the mesh, the material and CurrentOutfit untouched.
    return;
  }
  CurrentOutfit = outfit;
  // The resource loader refuses names that leave the build's data.
  Renderer->set_material(engine::Resources::Load<engine::Material>(std::string(menu::kOutfitPrefix) + *name));
}

void OutfitApplier::ApplyOutfit1() {
  Renderer = GetComponent<engine::SkinnedMeshRenderer>();
  ApplyOutfit(1);
}

void OutfitApplier::ApplyOutfit2() {
  Renderer = GetComponent<engine::SkinnedMeshRenderer>();
  ApplyOutfit(2);
}

// ---------------------------------------------------------------------------------------------

void OutfitSelector::Reflect(engine::TypeBuilder<OutfitSelector>& type) {
  type.Field("OutfitCount", &OutfitSelector::OutfitCount)
      .Field("Applier", &OutfitSelector::Applier)
      .Method("NextOutfit", &OutfitSelector::NextOutfit);
}

void OutfitSelector::Start() { CurrentOutfit = engine::PlayerPrefs::GetInt(texts::devicekeys::kOutfitChoice, 1); }

void OutfitSelector::NextOutfit() {
  if (!OutfitApplier::OutfitsAvailable()) return;
  // Wraps back to 1 past the last outfit: with a count of 2, 1 gives 2, and 2 gives 3, which
  // exceeds 2 and becomes 1.
  CurrentOutfit = CurrentOutfit + 1 > OutfitCount ? 1 : CurrentOutfit + 1;
  engine::PlayerPrefs::SetInt(texts::devicekeys::kOutfitChoice, CurrentOutfit);
  Applier->ApplyOutfit(CurrentOutfit);
}
