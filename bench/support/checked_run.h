// A benchmark program whose checks (no allocation, expected counts) decide its exit status:
// a benchmark that finds a fault calls fail(), and run_checked() then returns 1.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace bench_support {

/// Reports `why` on this benchmark and makes the program's run fail.
void fail(benchmark::State& state, const std::string& why);

/// Runs the registered benchmarks: 1 on bad arguments or a failed check (named by `what`), else 0.
int run_checked(int argc, char** argv, const char* what);

}  // namespace bench_support
