/*
 * Times how pointer events are routed to UI elements. Events are injected for ten pointers and
 * then handled together by one Process call, so one iteration covers 30 events.
 */
#include <benchmark/benchmark.h>

#include "support/BenchEngine.h"
#include "engine//Core.h"
#include "engine/ui/UI.h"

namespace {

using namespace engine;

// Ten pointers pressing, dragging and releasing over a canvas of 500 images.
void BM_PointerRouting(benchmark::State& state) {
  auto engine = StartBenchEngine();
  Ref<GameObject> canvas = GameObject::CreateWithTransform<ui::RectTransform>("Canvas");
  canvas->AddComponent<ui::Canvas>();
  GameObject::Create("EventSystem")->AddComponent<ui::EventSystem>();
  for (int i = 0; i < 500; ++i) {
    Ref<GameObject> go = GameObject::CreateWithTransform<ui::RectTransform>("E" + std::to_string(i));
    go->transform().SetParent(Ref<Transform>(&canvas->transform()), false);
    auto& rt = static_cast<ui::RectTransform&>(go->transform());
    // 25 columns and 20 rows at a pitch of 30, with elements 40 wide: neighbours overlap by 10, so
    // a pointer can lie over several at once.
    rt.set_anchoredPosition(Vector2(static_cast<float>((i % 25) * 30 - 360), static_cast<float>((i / 25) * 30 - 300)));
    rt.set_sizeDelta(Vector2(40, 40));
    go->AddComponent<ui::Button>();
    go->AddComponent<ui::Image>();
  }
  for (auto _ : state) {
    for (int p = 0; p < 10; ++p) ui::EventSystem::InjectPointerDown(p, Vector2(100.0f + 50.0f * p, 200.0f));
    // Each pointer moves by (30, 20) from its press and is released at that same spot.
    for (int p = 0; p < 10; ++p) ui::EventSystem::InjectPointerMove(p, Vector2(130.0f + 50.0f * p, 220.0f));
    for (int p = 0; p < 10; ++p) ui::EventSystem::InjectPointerUp(p, Vector2(130.0f + 50.0f * p, 220.0f));
    ui::EventSystem::Process();
  }
  state.SetItemsProcessed(state.iterations() * 30);
}
BENCHMARK(BM_PointerRouting);

}  // namespace
