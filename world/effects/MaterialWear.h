#pragma once
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Renderer.h"

class BikeState;

// Wear values of two bike materials: riding on the ground wears both, every crash the second one.
class MaterialWear : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Material> FirstMaterial;
  engine::Ref<engine::Material> SecondMaterial;
  float FirstWear = 0.0f;
  float SecondWear = 0.0f;
  int CrashCount = 0;
  engine::Ref<BikeState> State;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void AccumulateWear();
  void AddCrashWear();
  void ClearWear();

  static void Reflect(engine::TypeBuilder<MaterialWear>& type);

private:
  int rideWearId_ = 0;
  int crashWearIds_[3] = {0, 0, 0};
};

// Applies the stored bike skin at start once outfits are open.
class SkinMaterialSwitcher : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Renderer> SkinRenderer;
  int SkinIndex = 1;

  void Start() override;
  void ApplySkin(int skin);

  static void Reflect(engine::TypeBuilder<SkinMaterialSwitcher>& type);
};
