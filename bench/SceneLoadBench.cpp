/*
 * Measures loading a generated JSON scene of 500 objects. LevelOf500 writes the document once,
 * Crate is the component type its entries name, and the timed loop loads the scene and runs one
 * frame.
 */
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "support/BenchEngine.h"
#include "engine//Core.h"
#include "engine/SceneManager.h"

namespace {

using json = nlohmann::json;

class Crate : public engine::MonoBehaviour {
public:
  int count = 0;
  float speed = 0.0f;
  engine::Vector3 offset;
  engine::Ref<engine::GameObject> next;
  engine::UnityEvent<> onHit;
  void Hit() {}
  // These names are the keys used in the generated JSON, and "Crate" is the name given at
  // registration. Change them together.
  static void Reflect(engine::TypeBuilder<Crate>& b) {
    b.Field("count", &Crate::count)
        .Field("speed", &Crate::speed)
        .Field("offset", &Crate::offset)
        .Field("next", &Crate::next)
        .Field("onHit", &Crate::onHit)
        .Method("Hit", &Crate::Hit);
  }
};

// 500 objects: 50 roots of 9 children, each with a component, fields, a reference and an event call.
json LevelOf500() {
  json objects = json::array();
  int id = 1;
  for (int r = 0; r < 50; ++r) {
    json children = json::array();
    for (int c = 0; c < 9; ++c) {
      // Ids run on through children and then their root: 1 to 9 and root 10, then 11 to 19 and
      // root 20, up to 500. Component ids add 100000, so they can't collide. next points to the id
      // before, except that object 1 points to itself.
      const int self = id++;
      children.push_back({{"id", self}, {"name", "Piece" + std::to_string(c)},
                          {"transform", {{"position", {c, 0, r}}, {"euler", {0, 15 * c, 0}}}},
                          {"components", json::array({{{"type", "Crate"}, {"id", self + 100000},
                                                       {"fields", {{"count", c}, {"speed", 1.5}, {"offset", {1, 2, 3}},
                                                                   {"next", {{"ref", self == 1 ? 1 : self - 1}}},
                                                                   {"onHit", json::array({{{"target", {{"ref", self + 100000}}},
                                                                                            {"method", "Hit"}}})}}}}})}});
    }
    objects.push_back({{"id", id++}, {"name", "Root" + std::to_string(r)}, {"children", children}});
  }
  return {{"format", 1}, {"objects", objects}};
}

void BM_LoadSceneOf500Objects(benchmark::State& state) {
  engine::LogCapture quiet;
  const engine::Module crate{"bench", [](engine::TypeRegistry& r) { r.Register<Crate>("Crate"); }, nullptr};
  // The variable hides the namespace name, yet engine:: below still works, because lookup before
  // :: ignores variables.
  auto engine = StartBenchEngine({&crate, 1});
  const json level = LevelOf500();
  for (auto _ : state) {
    engine::SceneManager::LoadSceneFromJson("level", level);
    engine->RunFrame(1.0 / 60.0);
    // Without this check, a failed load would look like a fast one.
    if (!engine::SceneManager::lastLoadError().empty()) state.SkipWithError("the level did not load");
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_LoadSceneOf500Objects)->Unit(benchmark::kMillisecond);

}  // namespace
