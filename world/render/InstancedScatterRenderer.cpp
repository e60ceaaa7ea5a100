/*
 * Draws one mesh many times with instancing, at places taken from a hierarchy of transforms. Awake
 * collects the world matrices, Start then prepares the property blocks, whose number depends on
 * those matrices, and each Update issues the draw calls in batches. The matrices are not
 * refreshed, so transforms moved later keep drawing at their old place until CollectInstances runs
 * again.
 */
#include "world/render/InstancedScatterRenderer.h"

#include <algorithm>

#include "engine/Graphics.h"
#include "engine/Random.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"

void InstancedScatterRenderer::CollectInstances() {
  InstanceMatrices.clear();
  // The search includes inactive children and this object's own transform, so the root counts as
  // an instance too.
  for (const auto& t : GetComponentsInChildren<engine::Transform>(true))
    InstanceMatrices.push_back(engine::Matrix4x4::TRS(t->position(), t->rotation(), t->lossyScale()));
}

void InstancedScatterRenderer::PrepareBlocks() {
  TemplateMeshFilter = Template->GetComponent<engine::MeshFilter>();
  PropertyBlocks.assign(InstanceMatrices.size(), engine::MaterialPropertyBlock());
  // Without colours the blocks stay empty; the random index below needs at least one entry.
  if (PaletteColors.empty()) return;
  // The integer Range excludes its upper bound, so the index stays within the list.
  for (auto& block : PropertyBlocks)
    block.SetColor(engine::Material::ColorId(),
                   PaletteColors[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(PaletteColors.size())))]);
}

// The view stays valid only while InstanceMatrices is not changed, and start + count must not
// exceed its size.
std::span<const engine::Matrix4x4> InstancedScatterRenderer::SliceMatrices(int start, int count) const {
  return std::span<const engine::Matrix4x4>(InstanceMatrices).subspan(static_cast<std::size_t>(start),
                                                                      static_cast<std::size_t>(count));
}

void InstancedScatterRenderer::DrawBatches() {
  const int n = static_cast<int>(InstanceMatrices.size());
  // Rounds up: with a limit of 1023, 2500 instances give 3522 / 1023 = 3 batches of 1023, 1023 and
  // 454. No instances give no batch.
  const int batches = (n + engine::Graphics::kMaxInstances - 1) / engine::Graphics::kMaxInstances;
  for (int i = 0; i < batches; ++i) {
    const int count = std::min(engine::Graphics::kMaxInstances, n - i * engine::Graphics::kMaxInstances);
    const std::span<const engine::Matrix4x4> slice = SliceMatrices(i * engine::Graphics::kMaxInstances, count);
    const engine::MaterialPropertyBlock* block =
        static_cast<std::size_t>(i) < PropertyBlocks.size() ? &PropertyBlocks[static_cast<std::size_t>(i)] : nullptr;
    engine::Graphics::DrawMeshInstanced(TemplateMeshFilter->sharedMesh(), 0, InstanceMaterial, slice, count, block);
  }
}

void InstancedScatterRenderer::Reflect(engine::TypeBuilder<InstancedScatterRenderer>& type) {
  type.Field("Template", &InstancedScatterRenderer::Template)
      .Field("InstanceMaterial", &InstancedScatterRenderer::InstanceMaterial)
      .Field("PaletteColors", &InstancedScatterRenderer::PaletteColors);
}
