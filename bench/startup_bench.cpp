// Start-up and short-run cost of the real game binary, measured from outside: each run spawns
//   crewgun --headless --frames N --prefs <fresh file>
// and reports wall time from spawn to exit and the child's peak resident set (ru_maxrss, wait4).
//   bench_startup [--runs N] [--binary PATH] [--beside OLD]
// With --beside, the binary OLD (an older build, e.g. 4af2c3d built in another folder) runs
// alternately with PATH, and the figures are printed side by side with their ratio.
// Trap: Linux carries the spawning process's peak RSS into the child's ru_maxrss, so the child's
// figure is never below this process's own; it is printed as the floor, and this process keeps
// itself small.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RunResult {
  double wall_ms;
  double max_rss_mib;
};

double kib_to_mib(long kib) { return double(kib) / 1024.0; }

// One run in a fresh temporary folder (the prefs file and its journal), removed afterwards.
std::optional<RunResult> run_once(const std::string& binary, int frames) {
  std::string dir_template = (fs::temp_directory_path() / "crewgun-startup-XXXXXX").string();
  if (!mkdtemp(dir_template.data())) {
    std::perror("mkdtemp");
    return std::nullopt;
  }
  const fs::path dir = dir_template;
  const std::string prefs = (dir / "prefs.db").string();
  const std::string frame_arg = std::to_string(frames);
  std::vector<char*> argv = {const_cast<char*>(binary.c_str()),  const_cast<char*>("--headless"),
                             const_cast<char*>("--frames"),      const_cast<char*>(frame_arg.c_str()),
                             const_cast<char*>("--prefs"),       const_cast<char*>(prefs.c_str()),
                             nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  std::optional<RunResult> result;
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const int err = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    std::fprintf(stderr, "cannot spawn %s: %s\n", binary.c_str(), std::strerror(err));
  } else {
    int status = 0;
    rusage usage{};
    pid_t waited;
    do waited = wait4(pid, &status, 0, &usage);
    while (waited < 0 && errno == EINTR);
    const auto end = std::chrono::steady_clock::now();
    if (waited < 0) {
      std::perror("wait4");
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "%s --frames %d failed (status %d)\n", binary.c_str(), frames, status);
    } else {
      result = RunResult{std::chrono::duration<double, std::milli>(end - start).count(),
                         kib_to_mib(usage.ru_maxrss)};
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return result;
}

struct Summary {
  std::vector<double> wall_ms;
  double max_rss_mib = 0.0;
  double median_ms = 0.0, min_ms = 0.0, max_ms = 0.0;

  void add(const RunResult& r) {
    wall_ms.push_back(r.wall_ms);
    max_rss_mib = std::max(max_rss_mib, r.max_rss_mib);
  }
  void finish() {
    std::sort(wall_ms.begin(), wall_ms.end());
    const std::size_t n = wall_ms.size();
    median_ms = n % 2 ? wall_ms[n / 2] : (wall_ms[n / 2 - 1] + wall_ms[n / 2]) / 2.0;
    min_ms = wall_ms.front();
    max_ms = wall_ms.back();
  }
};

void print(const char* label, int runs, const Summary& s) {
  std::printf("%-12s %4d runs  wall median %8.2f ms  min %8.2f ms  max %8.2f ms  peak RSS %6.1f MiB\n", label,
              runs, s.median_ms, s.min_ms, s.max_ms, s.max_rss_mib);
}

}  // namespace

namespace {

struct Measured {
  Summary one, long_run;
};

// One unmeasured run of each warms the page cache; then the binaries alternate, so that drift
// in the machine's load falls on all alike.
bool measure(const std::vector<std::string>& binaries, int runs, int long_frames, std::vector<Measured>& out) {
  out.assign(binaries.size(), {});
  for (const std::string& b : binaries)
    if (!run_once(b, 1) || !run_once(b, long_frames)) return false;
  for (int i = 0; i < runs; ++i)
    for (std::size_t k = 0; k < binaries.size(); ++k) {
      auto a = run_once(binaries[k], 1);
      auto b = run_once(binaries[k], long_frames);
      if (!a || !b) return false;
      out[k].one.add(*a);
      out[k].long_run.add(*b);
    }
  for (Measured& m : out) {
    m.one.finish();
    m.long_run.finish();
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string binary = CREWGUN_BINARY, beside;
  int runs = 20;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (a == "--binary" && i + 1 < argc) {
      binary = argv[++i];
    } else if (a == "--beside" && i + 1 < argc) {
      beside = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--binary PATH] [--beside OLD]\n", argv[0]);
      return 2;
    }
  }
  if (runs < 1) {
    std::fprintf(stderr, "--runs must be at least 1\n");
    return 2;
  }

  constexpr int kLongFrames = 600;
  std::vector<std::string> binaries = {binary};
  if (!beside.empty()) binaries.push_back(beside);
  std::vector<Measured> m;
  if (!measure(binaries, runs, kLongFrames, m)) return 1;
  for (std::size_t k = 0; k < binaries.size(); ++k) {
    std::printf("binary: %s%s\n", binaries[k].c_str(), k ? " (beside)" : "");
    print("--frames 1", runs, m[k].one);
    print("--frames 600", runs, m[k].long_run);
    // Start-up cancels out between the two medians, leaving the frames; while they cost less
    // than the run-to-run spread of a start-up, the difference is noise and only the bound says
    // much.
    const double per_frame_us = (m[k].long_run.median_ms - m[k].one.median_ms) * 1000.0 / double(kLongFrames - 1);
    const double bound_us = m[k].long_run.median_ms * 1000.0 / double(kLongFrames);
    std::printf("time per frame: (median 600 - median 1) / 599 = %.2f us; at most median 600 / 600 = %.2f us\n",
                per_frame_us, bound_us);
  }
  if (m.size() == 2) {
    std::printf("new / beside: --frames 1 wall median %.2f, peak RSS %.2f; --frames 600 wall median %.2f, peak RSS %.2f\n",
                m[0].one.median_ms / m[1].one.median_ms, m[0].one.max_rss_mib / m[1].one.max_rss_mib,
                m[0].long_run.median_ms / m[1].long_run.median_ms, m[0].long_run.max_rss_mib / m[1].long_run.max_rss_mib);
  }

  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  std::printf("floor of the RSS figures (this process's peak RSS): %.1f MiB\n", kib_to_mib(self.ru_maxrss));
  return 0;
}
