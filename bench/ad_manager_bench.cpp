// Cost of the ad manager: one show request through the gates, and the manager's per-frame step
// with 50 keys in its pools. The game runs through the real runtime over a small content folder
// of the bench's own (FENDRA records, no Java side, logging off). The shared allocation counter
// (bench/support) lets each result report heap allocations. A failed check (the manager did not
// start, a frame with pooled keys allocated) makes the program exit with status 1.
#include "bench/support/alloc_counter.h"
#include "bench/support/checked_run.h"
#include "ads/qor_ad_manager.h"
#include "engine/host/runtime.h"
#include "game/game_hooks.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using bench_support::allocations;

// ---------------------------------------------------------------- fixture

namespace {

namespace fs = std::filesystem;
constexpr double kDt = 1.0 / 60.0;
constexpr int kKeys = 50;

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

/// "k00" ... "k49": the keys the pools are filled with.
std::string pooled_key(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "k%02d", i);
  return name;
}

std::string record(const std::string& key, int param, const std::string& gates) {
  return R"({"type": "FENDRAData", "fields": {"adType": "initInterstitialAd", "adId": ")" + key +
         R"(", "showKey": ")" + key + R"(", "param": )" + std::to_string(param) + gates + "}}";
}

/// A game with the ad manager over the bench's own content, removed afterwards.
class AdGame {
 public:
  AdGame() {
    root_ = fs::temp_directory_path() / ("crewgun-ad-bench-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    const fs::path c = root_ / "content";
    write(c / "project.json", R"({"scenes": ["first"], "layers": {"0": "Default"}})");
    write(c / "scenes/first.json", R"({"objects": []})");
    write(c / "resources/QorAdMananger.json",
          R"({"name": "M", "components": [{"type": "QorAdManager", "fields": {"adEditor": {"record": "Ad/QorAdEditor"}}}]})");
    write(c / "resources/Ad/QorAdEditor.json",
          R"({"type": "QorAdEditor", "fields": {"channel": "FENDRA", "isRefresh": true, "setBannerIntervalTime": 30}})");
    write(c / "resources/QorAdBridge.json", R"({"name": "B", "components": [{"type": "QorBridge"}]})");
    write(c / "resources/QorTools.json", R"({"name": "T", "components": [{"type": "QorTools"}]})");
    write(c / "resources/QorTestAds.json", R"({"name": "TestAdsRoot", "components": [{"type": "QorTestAds"}]})");
    const fs::path folder = c / "resources/Ad/Init/FENDRA";
    write(folder / "go.json", record("go", 1, ""));
    write(folder / "skip.json", record("skip", 2, R"(, "isInterval": true, "interval": )" + std::to_string(INT_MAX)));
    // Pooled keys: a cool-down and a refresh that never fall due while measured.
    const std::string pooled = R"(, "isCD": true, "CDTime": 1000000, "isRefresh": true, "refreshTime": 1000000)";
    for (int i = 0; i < kKeys; ++i) write(folder / (pooled_key(i) + ".json"), record(pooled_key(i), 100 + i, pooled));
    eng::RuntimeOptions o;
    o.content_dir = c;
    o.prefs_file = root_ / "prefs.db";
    o.console_log = false;
    rt_ = std::make_unique<eng::Runtime>(o, crewgun::game_hooks());
    ok_ = rt_->ok() && rt_->start() && rt_->world().find_by_type<crewgun::QorAdManager>();
    for (int i = 0; i < 5; ++i) step();
  }
  ~AdGame() {
    rt_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  bool ok() const { return ok_; }
  crewgun::QorAdManager& manager() { return *rt_->world().find_by_type<crewgun::QorAdManager>(); }
  void step() { rt_->step(kDt); }
  /// Requests every pooled key once, so the cool-down and refresh pools hold kKeys entries each.
  void fill_pools() {
    for (int i = 0; i < kKeys; ++i) manager().ShowAD(pooled_key(i));
    for (int i = 0; i < 5; ++i) step();
  }

 private:
  fs::path root_;
  std::unique_ptr<eng::Runtime> rt_;
  bool ok_ = false;
};

void report_allocations(benchmark::State& state, std::uint64_t allocs) {
  state.counters["allocs_per_iteration"] =
      benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
}

// A request the interval rule swallows: key lookup, working record, skip count.
void BM_ShowAD_Skipped(benchmark::State& state) {
  AdGame game;
  if (!game.ok()) return bench_support::fail(state, "the ad manager did not start");
  crewgun::QorAdManager& m = game.manager();
  const std::string key = "skip";
  m.ShowAD(key);  // the first request shows and starts the count
  game.step();
  const std::uint64_t before = allocations();
  for (auto _ : state) m.ShowAD(key);
  report_allocations(state, allocations() - before);
}
BENCHMARK(BM_ShowAD_Skipped);

// A request that passes every gate and reaches the bridge: ShowAD plus the frame whose routine
// pass makes the call. Compare with BM_Frame_Idle for the request's own share.
void BM_ShowAD_ToBridge(benchmark::State& state) {
  AdGame game;
  if (!game.ok()) return bench_support::fail(state, "the ad manager did not start");
  crewgun::QorAdManager& m = game.manager();
  const std::string key = "go";
  const std::uint64_t before = allocations();
  for (auto _ : state) {
    m.ShowAD(key);
    game.step();
  }
  report_allocations(state, allocations() - before);
}
BENCHMARK(BM_ShowAD_ToBridge);

// One frame of the game with the manager, its pools empty.
void BM_Frame_Idle(benchmark::State& state) {
  AdGame game;
  if (!game.ok()) return bench_support::fail(state, "the ad manager did not start");
  const std::uint64_t before = allocations();
  for (auto _ : state) game.step();
  report_allocations(state, allocations() - before);
}
BENCHMARK(BM_Frame_Idle);

// One frame with 50 keys in the cool-down and refresh pools (50 placement records, 50 working
// records): the manager's per-frame step walks both pools. Must not allocate.
void BM_Frame_50PooledKeys(benchmark::State& state) {
  AdGame game;
  if (!game.ok()) return bench_support::fail(state, "the ad manager did not start");
  game.fill_pools();
  crewgun::QorAdManager& m = game.manager();
  if (m.CDTimePool.size() != std::size_t(kKeys) || m.adRefreshPool.size() != std::size_t(kKeys))
    return bench_support::fail(state, "the pools do not hold 50 keys");
  const std::uint64_t before = allocations();
  for (auto _ : state) game.step();
  const std::uint64_t allocs = allocations() - before;
  report_allocations(state, allocs);
  if (allocs != 0) bench_support::fail(state, "steady frames allocated");
}
BENCHMARK(BM_Frame_50PooledKeys);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_checked(argc, argv, "ad manager check (start-up or steady-frame allocations, see above)");
}
