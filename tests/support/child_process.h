// A child process of a test, with the test's environment changed as it says, its output in
// files: games in a window, Xvfb, xdotool. Killed if still running when the handle goes.
#pragma once

#include "support/spawn.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

// A child process with its own environment; standard output and error go to files.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env_changes, const std::filesystem::path& out_dir,
        const std::string& stem, int extra_fd = -1) {
    out_ = out_dir / (stem + ".out");
    err_ = out_dir / (stem + ".err");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string s = *e;
      const std::string key = s.substr(0, s.find('='));
      bool replaced = false;
      for (const auto& c : env_changes) replaced |= c.substr(0, c.find('=')) == key;
      if (!replaced) env.push_back(s);
    }
    for (const auto& c : env_changes)
      if (c.find('=') != std::string::npos) env.push_back(c);  // "NAME" alone: unset
    std::vector<char*> e;
    for (auto& s : env) e.push_back(s.data());
    e.push_back(nullptr);
    const test_support::Started child = test_support::start_process(argv, out_, err_, e.data(), extra_fd);
    pid_ = child.pid;
    spawn_error_ = child.error;
  }
  ~Child() {
    if (running()) {
      ::kill(pid_, SIGKILL);
      wait_for(std::chrono::seconds(5));
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  const std::string& spawn_error() const { return spawn_error_; }
  bool running() const { return pid_ > 0 && !code_; }
  void signal(int sig) const {
    if (running()) ::kill(pid_, sig);
  }
  /// The exit status (minus the signal that ended it), or nullopt if it still runs after `limit`.
  std::optional<int> wait_for(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!code_ && pid_ > 0) {
      int status = 0;
      const pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) code_ = test_support::exit_code(status);
      else if (r < 0) code_ = -1000;
      else if (std::chrono::steady_clock::now() > end) return std::nullopt;
      else std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return code_;
  }
  std::string out() const { return test_support::read_file(out_); }
  std::string err() const { return test_support::read_file(err_); }

 private:
  pid_t pid_ = -1;
  std::optional<int> code_;
  std::filesystem::path out_, err_;
  std::string spawn_error_;
};

}  // namespace test_support
