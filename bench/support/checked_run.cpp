/*
 * A failed check sets a process-wide flag that nothing clears, so the remaining benchmarks still
 * run and the exit status is decided once, after the last of them.
 */
#include "bench/support/checked_run.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<bool> g_failed{false};
}  // namespace

void bench_support::fail(benchmark::State& state, const std::string& why) {
  g_failed = true;
  // This does not leave the benchmark function; the caller must return itself.
  state.SkipWithError(why.c_str());
}

int bench_support::run_checked(int argc, char** argv, const char* what) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_failed) return 0;
  std::fprintf(stderr, "FAIL: %s\n", what);
  return 1;
}
