#pragma once
#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class Mesh;
class SkinnedMeshRenderer;
}  // namespace engine

// Dresses the rider model in one of two outfits (a skinned mesh and a material) once outfits are open.
class OutfitApplier : public engine::MonoBehaviour {
public:
  int CurrentOutfit = 1;
  std::string Outfit1MaterialName;
  std::string Outfit2MaterialName;
  engine::Ref<engine::Mesh> Outfit1Mesh;
  engine::Ref<engine::Mesh> Outfit2Mesh;
  engine::Ref<engine::SkinnedMeshRenderer> Renderer;

  OutfitApplier();
  void Start() override;
  void ApplyOutfit(int outfit);
  void ApplyOutfit1();
  void ApplyOutfit2();
  static bool OutfitsAvailable();  // read at every use, never cached

  static void Reflect(engine::TypeBuilder<OutfitApplier>& type);
};

// The menu's outfit button: steps to the next outfit, stores it and has the applier dress the model.
class OutfitSelector : public engine::MonoBehaviour {
public:
  int CurrentOutfit = 1;
  int OutfitCount = 2;
  engine::Ref<OutfitApplier> Applier;

  void Start() override;
  void NextOutfit();

  static void Reflect(engine::TypeBuilder<OutfitSelector>& type);
};
