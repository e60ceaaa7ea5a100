#include <filesystem>
#include <fstream>
#include <source_location>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "core/ChallengeTable.h"
#include "core/GameTexts.h"

namespace {

std::string ShippedTable() {
  // The data folder beside this source's folder, wherever the benchmark runs from.
  auto data = std::filesystem::path(std::source_location::current().file_name()).parent_path().parent_path() / "data";
  std::ifstream in(data / "resources" / (std::string(texts::resources::kChallengeTable) + ".csv"), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The start-up load: the whole shipped table from text to the 40 levels' filled records.
void BM_LoadShippedChallengeTable(benchmark::State& state) {
  const std::string text = ShippedTable();
  if (text.empty()) {
    state.SkipWithError("challenge table not found");
    return;
  }
  for (auto _ : state) {
    ChallengeLevels levels;
    auto result = LoadChallengeTableText(text, [&](const std::string& key, int index, const Challenge& record) {
      levels.Set(key, index, record);
    });
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(levels);
  }
}
BENCHMARK(BM_LoadShippedChallengeTable)->Unit(benchmark::kMillisecond);

}  // namespace
