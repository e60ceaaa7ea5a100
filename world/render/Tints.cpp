/*
 * Gives renderers individual colours through property blocks. The usual path is to read the
 * renderer's current block, set the tint colour and write the block back, which keeps other values
 * already set on that renderer. ColorProperty skips the read and writes its own block each frame.
 * The components use the same colour property, so on a shared renderer the last writer decides the
 * tint.
 */
#include "world/render/Tints.h"

#include "core/GameTexts.h"
#include "engine/Mathf.h"
#include "engine/Random.h"
#include "engine/Strings.h"
#include "engine/Transform.h"

using engine::Color;
using engine::Mathf;
using engine::Ref;

namespace {
constexpr int kTestInstances = 1000;
}

void FoliageTint::Start() { Apply(); }

void FoliageTint::Apply() {
  Block = engine::MaterialPropertyBlock();
  // Children are collected anew on each call, so Apply also covers parts added since Start. The
  // shades depend on position alone, so repeating it in the same place changes nothing.
  Renderers = GetComponentsInChildren<engine::Renderer>();
  const engine::Vector3 p = transform().position();
  for (const auto& renderer : Renderers) {
    // One block serves all the renderers in turn, so it is refilled here before each colour is
    // set.
    renderer->GetPropertyBlock(Block);
    const bool leaf = renderer->gameObject()->name().find(texts::world::kLeafPart) != std::string::npos;
    // The sine is moved from -1..1 to 0..1 for blending; at the origin both formulas give 0.5. The
    // position is that of this object, so all leaves of one tree match. Trees at (1, 0, 3) and (2,
    // 0, 2) share a leaf shade because their sums are equal, while the uneven weights give their
    // other parts different ones.
    const float t = leaf ? (Mathf::Sin(p.x + p.y + p.z) + 1.0f) * 0.5f
                         : (Mathf::Sin(1.3f * p.x + 1.4f * p.y + 1.78f * p.z) + 1.0f) * 0.5f;
    Block.SetColor(texts::world::kTintColor, leaf ? Color::Lerp(LeafColorA, LeafColorB, t) : Color::Lerp(TreeColorA, TreeColorB, t));
    renderer->SetPropertyBlock(&Block);
  }
}

void FoliageTint::Reflect(engine::TypeBuilder<FoliageTint>& type) {
  type.Field("LeafColorA", &FoliageTint::LeafColorA)
      .Field("LeafColorB", &FoliageTint::LeafColorB)
      .Field("TreeColorA", &FoliageTint::TreeColorA)
      .Field("TreeColorB", &FoliageTint::TreeColorB)
      .Method("Apply", &FoliageTint::Apply);
}

void RandomTint::Start() {
  // One draw for the whole list, so parts of the same prop match each other.
  ChosenColor = Color::Lerp(ColorA, ColorB, engine::Random::value());
  for (const auto& renderer : Renderers) {
    if (!renderer) continue;
    renderer->GetPropertyBlock(Block);
    Block.SetColor(texts::world::kTintColor, ChosenColor);
    renderer->SetPropertyBlock(&Block);
  }
}

void RandomTint::Reflect(engine::TypeBuilder<RandomTint>& type) {
  type.Field("Renderers", &RandomTint::Renderers).Field("ColorA", &RandomTint::ColorA).Field("ColorB", &RandomTint::ColorB);
}

void ColorProperty::Start() {
  Block = engine::MaterialPropertyBlock();
  // The list is taken once, so children added later are not coloured; the null check in Update
  // covers renderers that have gone since.
  Renderers = GetComponentsInChildren<engine::Renderer>();
}

void ColorProperty::Update() {
  Block.SetColor(texts::world::kTintColor, Color);
  for (const auto& renderer : Renderers)
    if (renderer) renderer->SetPropertyBlock(&Block);
}

void ColorProperty::Reflect(engine::TypeBuilder<ColorProperty>& type) { type.Field("Color", &ColorProperty::Color); }

void PaletteTint::Start() { Apply(); }

void PaletteTint::Apply() {
  if (!Target || Palette.empty()) return;
  Target->GetPropertyBlock(Block);
  // The upper bound is exclusive, so a palette of three gives 0, 1 or 2. Each Apply draws again
  // and may pick the same colour.
  const int index = engine::Random::Range(0, static_cast<int>(Palette.size()));
  Block.SetColor(texts::world::kTintColor, Palette[static_cast<std::size_t>(index)]);
  Target->SetPropertyBlock(&Block);
}

void PaletteTint::Reflect(engine::TypeBuilder<PaletteTint>& type) {
  type.Field("Palette", &PaletteTint::Palette).Field("Target", &PaletteTint::Target).Method("Apply", &PaletteTint::Apply);
}

void InstancedPaletteTint::Start() {
  if (!InstancedMaterial || !Prefab) return;
  // This changes the material itself and does not assign it to the copies, so the prefab has to
  // use it already for instancing to take effect.
  InstancedMaterial->set_enableInstancing(true);
  for (int i = 0; i < kTestInstances; ++i) {
    // Whole numbers from -5 to 4, with the height shifted to 0..9. That makes 10 x 10 x 10 = 1000
    // possible places for 1000 copies, and several copies can land on one.
    const int a = engine::Random::Range(-5, 5);
    const int b = engine::Random::Range(-5, 5);
    const int c = engine::Random::Range(-5, 5);
    auto copy = Instantiate(Prefab, engine::Vector3(static_cast<float>(a), static_cast<float>(b + 5), static_cast<float>(c)),
                            engine::Quaternion::identity());
    engine::MaterialPropertyBlock block;
    // Separate variables fix the order of the draws, since C++ leaves the evaluation order of
    // function arguments open.
    const float r = engine::Random::value();
    const float g = engine::Random::value();
    const float bl = engine::Random::value();
    block.SetColor(texts::world::kTintColor, Color(r, g, bl, 1.0f));
    if (auto renderer = copy ? copy->GetComponent<engine::Renderer>() : Ref<engine::Renderer>()) renderer->SetPropertyBlock(&block);
  }
}

void InstancedPaletteTint::Reflect(engine::TypeBuilder<InstancedPaletteTint>& type) {
  type.Field("Prefab", &InstancedPaletteTint::Prefab).Field("InstancedMaterial", &InstancedPaletteTint::InstancedMaterial);
}

void RegisterTintTypes(engine::TypeRegistry& registry) {
  registry.Register<FoliageTint>("FoliageTint");
  registry.Register<RandomTint>("RandomTint");
  registry.Register<ColorProperty>("ColorProperty");
  registry.Register<PaletteTint>("PaletteTint");
  registry.Register<InstancedPaletteTint>("InstancedPaletteTint");
}
