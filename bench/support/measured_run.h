// What the measured-run programs (bench_run, bench_menus, bench_level) share: their options and
// a scratch folder per run for its fresh store.
//   --seconds S   game time of each run (at least 2)     --runs N   runs per case (at least 1)
//   --level N     (where the program takes it) the level to run, from 1
#pragma once

#include <filesystem>
#include <optional>

namespace bench_support {

struct RunOptions {
  double seconds = 20.0;
  int runs = 5;
  int level = 0;  ///< 0: the program's own choice
};

/// The options over `defaults`; nullopt after printing the usage or the broken limit to stderr
/// (the program then exits 2). `--level` is accepted only with `takes_level`.
std::optional<RunOptions> run_options(int argc, char** argv, const char* program, RunOptions defaults,
                                      bool takes_level = false);

/// A fresh folder below the system's temporary one, removed with everything in it at the end.
class ScratchDir {
 public:
  explicit ScratchDir(const char* stem);
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  /// Empty when it could not be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace bench_support
