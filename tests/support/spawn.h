// Runs the game binary as a child process, its standard output and error into files.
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

namespace test_support {

struct Exit {
  int code = -1;  ///< exit status, or minus the signal that ended it
  std::string out, err;
};

/// Runs CREWGUN_BINARY with `args` (after the program name); output files go in `dir`.
inline Exit spawn_game(const std::vector<std::string>& args, const std::filesystem::path& dir) {
  const auto out = dir / "stdout.txt", err = dir / "stderr.txt";
  std::vector<std::string> all = {CREWGUN_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  Exit e;
  if (rc != 0) {
    e.err = std::string("posix_spawn: ") + std::strerror(rc);
    return e;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  e.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  e.out = read_file(out);
  e.err = read_file(err);
  return e;
}

}  // namespace test_support
