// Runs the game binary (or any program) as a child process, its standard output and error into
// files.
#pragma once

#include "support/temp_dir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

struct Exit {
  int code = -1;  ///< exit status, or minus the signal that ended it
  std::string out, err;
};

/// A child just started: its pid, or -1 with `error` saying why it could not start.
struct Started {
  pid_t pid = -1;
  std::string error;
};

/// Starts argv[0] (looked up on PATH unless it is a path) with `env` as its whole environment;
/// its standard output and error go to the files `out` and `err`, and `extra_fd`, when given,
/// becomes its descriptor 3.
inline Started start_process(const std::vector<std::string>& argv, const std::filesystem::path& out,
                             const std::filesystem::path& err, char** env = environ, int extra_fd = -1) {
  std::vector<std::string> args = argv;
  std::vector<char*> a;
  for (auto& s : args) a.push_back(s.data());
  a.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (extra_fd >= 0) posix_spawn_file_actions_adddup2(&fa, extra_fd, 3);
  Started s;
  const int rc = posix_spawnp(&s.pid, a[0], &fa, nullptr, a.data(), env);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) {
    s.pid = -1;
    s.error = std::strerror(rc);
  }
  return s;
}

/// A wait status as Exit::code: the exit status, or minus the signal that ended the child.
inline int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status); }

/// Runs `argv` to its end; output files go in `dir`.
inline Exit run_process(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
  const auto out = dir / "stdout.txt", err = dir / "stderr.txt";
  Exit e;
  const Started child = start_process(argv, out, err);
  if (child.pid < 0) {
    e.err = "posix_spawn: " + child.error;
    return e;
  }
  int status = 0;
  waitpid(child.pid, &status, 0);
  e.code = exit_code(status);
  e.out = read_file(out);
  e.err = read_file(err);
  return e;
}

/// Runs CREWGUN_BINARY with `args` (after the program name); output files go in `dir`.
inline Exit spawn_game(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  std::vector<std::string> all = {CREWGUN_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  return run_process(all, dir);
}

/// The system Python the generators under tools/ run with (Debian's Pillow and fontTools).
inline std::filesystem::path system_python() { return "/usr/bin/python3"; }

/// Runs tools/<tool> --check with the system Python; output files go in `dir`.
inline Exit check_generator(const std::string& tool, const std::filesystem::path& dir) {
  const auto script = std::filesystem::path(CREWGUN_CONTENT_DIR) / ".." / "tools" / tool;
  return run_process({system_python().string(), script.string(), "--check"}, dir);
}

/// Runs the game headless on its game scene ("levels") with the store `prefs` and the trace on
/// standard output, then `more` arguments; output files go in `dir`.
inline Exit spawn_game_scene(const std::filesystem::path& prefs, const std::vector<std::string>& more,
                             const std::filesystem::path& dir) {
  std::vector<std::string> args = {"--headless", "--scene", "levels", "--prefs", prefs.string(), "--trace", "-"};
  args.insert(args.end(), more.begin(), more.end());
  return spawn_game(args, dir);
}

/// An argument list as one line ("--seed 7 --java"), for naming a case.
inline std::string joined(const std::vector<std::string>& args) {
  std::string s;
  for (auto& a : args) s += (s.empty() ? "" : " ") + a;
  return s;
}

}  // namespace test_support
