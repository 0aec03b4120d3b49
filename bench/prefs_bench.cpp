#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// A store on a fresh file in a temporary folder, removed afterwards.
struct Store {
  fs::path dir = fs::temp_directory_path() / ("crewgun-prefs-bench-" + std::to_string(getpid()));
  eng::Log log{false};
  std::unique_ptr<eng::Prefs> prefs;
  std::array<std::string, 10> keys;

  Store() {
    fs::remove_all(dir);
    prefs = eng::Prefs::open(dir / "prefs.db", log);
    for (size_t i = 0; i < keys.size(); ++i) {
      keys[i] = "key" + std::to_string(i);
      prefs->set_int(keys[i], 0);
    }
    prefs->commit();
  }
  ~Store() {
    prefs.reset();
    fs::remove_all(dir);
  }
};

// A frame that changes ten values and commits them.
void BM_FrameTenWrites(benchmark::State& state) {
  Store s;
  int n = 0;
  for (auto _ : state) {
    ++n;
    for (const auto& key : s.keys) s.prefs->set_int(key, n);
    s.prefs->commit();
  }
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_FrameTenWrites);

// A frame that only reads: ten cached reads and a commit with nothing to write.
void BM_FrameTenReadsNoWrites(benchmark::State& state) {
  Store s;
  for (auto _ : state) {
    int sum = 0;
    for (const auto& key : s.keys) sum += s.prefs->get_int(key);
    benchmark::DoNotOptimize(sum);
    s.prefs->commit();
  }
}
BENCHMARK(BM_FrameTenReadsNoWrites);

}  // namespace

BENCHMARK_MAIN();
