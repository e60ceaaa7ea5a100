#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/Core.h"
#include "support/BenchEngine.h"
#include "engine/Input.h"
#include "engine/InputScript.h"

namespace {

using namespace engine;

// Engine frames fed by a 160,000-line script (a long whole-game ride): a frame's cost must not grow
// with the lines still to come.
void BM_ScriptedInputFrames(benchmark::State& state) {
  auto eng = StartBenchEngine();
  std::string script;
  script.reserve(160'000 * 48);
  for (int i = 0; i < 160'000; ++i)
    script += "{\"frame\": " + std::to_string(i + 2) + ", \"key\": \"Space\", \"action\": \"" +
              (i % 2 ? "up" : "down") + "\"}\n";
  Input::SetSource(ScriptedInputSource::Parse(script, "bench"));
  long long frames = 0;
  for (auto _ : state) {
    eng->RunFrame(1.0 / 60.0);
    ++frames;
  }
  state.SetItemsProcessed(frames);
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  eng.reset();
}
// Fewer frames than lines: every measured frame has a line due.
BENCHMARK(BM_ScriptedInputFrames)->Unit(benchmark::kMicrosecond)->Iterations(150'000);

}  // namespace
