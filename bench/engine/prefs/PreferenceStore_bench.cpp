#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/PreferenceStore.h"

namespace fs = std::filesystem;

namespace {

std::string tempDir() {
  std::string pattern = (fs::temp_directory_path() / "curbside-prefs-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return {};
  return pattern;
}

std::vector<std::string> makeKeys(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; ++i) keys.push_back("CarMinutes" + std::to_string(i));
  return keys;
}

}  // namespace

// 10,000 writes (ints, floats and strings over 10,000 keys) and one save, on
// a store that already holds those keys: the cost a big burst of progress
// writes adds to one frame.
static void BM_TenThousandWritesAndSave(benchmark::State& state) {
  const std::string dir = tempDir();
  const auto keys = makeKeys(10000);
  engine::PreferenceStore store(dir + "/prefs.sqlite3");
  int32_t round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < 10000; ++i) {
      switch (i % 3) {
        case 0:
          store.setInt(keys[i], round + i);
          break;
        case 1:
          store.setFloat(keys[i], static_cast<float>(round) * 0.5f + static_cast<float>(i));
          break;
        default:
          store.setString(keys[i], "MainMenu");
      }
    }
    if (!store.save()) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  fs::remove_all(dir);
}
BENCHMARK(BM_TenThousandWritesAndSave)->Unit(benchmark::kMillisecond);

// The same into a fresh file (every key inserted).
static void BM_TenThousandWritesAndSaveFresh(benchmark::State& state) {
  const auto keys = makeKeys(10000);
  for (auto _ : state) {
    state.PauseTiming();
    const std::string dir = tempDir();
    {
      engine::PreferenceStore store(dir + "/prefs.sqlite3");
      state.ResumeTiming();
      for (int i = 0; i < 10000; ++i) store.setInt(keys[i], i);
      if (!store.save()) state.SkipWithError("save failed");
      state.PauseTiming();
    }
    fs::remove_all(dir);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TenThousandWritesAndSaveFresh)->Unit(benchmark::kMillisecond);

// One ordinary frame: a handful of writes committed by endFrame.
static void BM_FrameWithFewWrites(benchmark::State& state) {
  const std::string dir = tempDir();
  engine::PreferenceStore store(dir + "/prefs.sqlite3");
  int32_t n = 0;
  for (auto _ : state) {
    store.setInt("Coins", ++n);
    store.setFloat("CarMinutes3", static_cast<float>(n));
    store.endFrame();
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_FrameWithFewWrites)->Unit(benchmark::kMicrosecond);

// Reads hit the in-memory map only.
static void BM_Read(benchmark::State& state) {
  engine::PreferenceStore store{engine::PreferenceStore::InMemory{}};
  const auto keys = makeKeys(1000);
  for (const auto& k : keys) store.setInt(k, 1);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.getInt(keys[i++ % keys.size()]));
  }
}
BENCHMARK(BM_Read);

BENCHMARK_MAIN();
