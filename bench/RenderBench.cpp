/*
 * Measures two rendering costs on the bench engine: encoding a full-size photo to PNG, and one
 * camera pass over 500 objects. Both prepare their data untimed and report a size or draw count
 * from the last iteration.
 */
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/BenchEngine.h"
#include "engine//Core.h"
#include "engine/Render.h"

namespace {

using namespace engine;

std::unique_ptr<Engine> MakeEngine() { return StartBenchEngine(); }

void BM_EncodePhotoPng(benchmark::State& state) {
  auto eng = MakeEngine();
  Ref<Texture2D> photo = Object::New<Texture2D>(3840, 2160, TextureFormat::RGB24, false);
  // Only every third row and fifth column is set, 720 x 768 pixels, which leaves a sparse gradient
  // for the encoder.
  for (int y = 0; y < 2160; y += 3)
    for (int x = 0; x < 3840; x += 5)
      photo->SetPixel(x, y, Color(static_cast<float>(x) / 3840.0f, static_cast<float>(y) / 2160.0f, 0.5f, 1.0f));
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<std::uint8_t> png = photo->EncodeToPNG();
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodePhotoPng)->Unit(benchmark::kMillisecond);

void BM_CameraRenderFiveHundredRenderers(benchmark::State& state) {
  auto eng = MakeEngine();
  Ref<GameObject> camObject = GameObject::Create("Camera");
  Ref<Camera> cam = camObject->AddComponent<Camera>();
  cam->set_targetTexture(Object::New<RenderTexture>(64, 64, 24));
  cam->set_enabled(false);
  Ref<Mesh> mesh = Object::New<Mesh>();
  // A single triangle keeps geometry small, so the number of renderers dominates.
  mesh->set_vertices({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}});
  mesh->set_triangles({0, 1, 2});
  Ref<Material> material = Object::New<Material>(Ref<Shader>());
  for (int i = 0; i < 500; ++i) {
    Ref<GameObject> go = GameObject::Create("Renderer");
    go->transform().set_position(Vector3(static_cast<float>(i % 25 - 12), static_cast<float>(i / 25 - 10), 40.0f));
    go->AddComponent<MeshFilter>()->set_sharedMesh(mesh);
    go->AddComponent<MeshRenderer>()->set_sharedMaterial(material);
  }
  for (auto _ : state) {
    // Cleared in each iteration so that the log does not grow with the run.
    RenderLog::Clear();
    cam->Render();
    benchmark::DoNotOptimize(RenderLog::renders().data());
  }
  // back() needs at least one entry; the last timed render leaves it.
  state.counters["draws"] = static_cast<double>(RenderLog::renders().back().draws.size());
}
BENCHMARK(BM_CameraRenderFiveHundredRenderers)->Unit(benchmark::kMicrosecond);

}  // namespace
