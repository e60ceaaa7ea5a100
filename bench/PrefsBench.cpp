/*
 * Times reading and writing player preferences in an on-disk store. Each benchmark builds a
 * ProgressStore first, which fills a private directory, and its destructor removes it again.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "engine/PlayerPrefs.h"

namespace {

namespace fs = std::filesystem;

struct ProgressStore {
  ProgressStore() {
    // The process id keeps benchmark processes running side by side out of each other's files.
    // Leftovers are deleted before the store opens.
    dir = fs::temp_directory_path() / ("prefs-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    engine::prefs::OpenDeviceStore(dir, false);
    for (int world = 1; world <= 5; ++world)
      for (int level = 1; level <= 8; ++level)
        for (int challenge = 1; challenge <= 9; ++challenge) {
          // Keys look like "1-1challenge1"; 5 x 8 x 9 gives 360. Odd challenges store 1, so a full
          // read adds up to 200.
          keys.push_back(std::to_string(world) + "-" + std::to_string(level) + "challenge" + std::to_string(challenge));
          engine::PlayerPrefs::SetInt(keys.back(), challenge % 2);
        }
  }
  ~ProgressStore() {
    // The store is closed before its directory is deleted.
    engine::prefs::CloseDeviceStore();
    fs::remove_all(dir);
  }
  fs::path dir;
  std::vector<std::string> keys;  // 360: every challenge flag of the game
};

// One progress query of the menus: every stored challenge flag.
void BM_Read360Flags(benchmark::State& state) {
  ProgressStore store;
  for (auto _ : state) {
    int done = 0;
    for (const std::string& key : store.keys) done += engine::PlayerPrefs::GetInt(key);
    benchmark::DoNotOptimize(done);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(store.keys.size()));
}
BENCHMARK(BM_Read360Flags);

// One durable write: a committed transaction with synchronous FULL.
void BM_CommitOneSetInt(benchmark::State& state) {
  ProgressStore store;
  int value = 0;
  // The value grows each time, so no write repeats the one before.
  for (auto _ : state) engine::PlayerPrefs::SetInt("1-1tier", ++value);
}
BENCHMARK(BM_CommitOneSetInt)->Unit(benchmark::kMicrosecond);

}  // namespace
