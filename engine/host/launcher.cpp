/*
 * Tries the command line as a windowless run first and otherwise replaces this process with the
 * desktop player's binary from the same folder.
 */
#include "engine/host/launcher.h"

#include "engine/host/headless.h"
#include "engine/host/host_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace eng {
namespace fs = std::filesystem;

namespace {

// This binary's folder: where the kernel says it was loaded from, else argv[0]'s.
fs::path own_folder(const char* argv0) {
  std::error_code ec;
  // Works when the program was found through PATH, where argv[0] may hold no folder.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) self = argv0 ? fs::path(argv0) : fs::path();
  return self.parent_path();
}

}  // namespace

int run_main_or_launch_desktop(int argc, char** argv, const GameHooks& game, std::string_view desktop_binary) {
  if (auto rc = run_windowless(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), game)) return *rc;
  const fs::path desktop = own_folder(argc > 0 ? argv[0] : nullptr) / std::string(desktop_binary);
  std::vector<char*> exec_args(argv, argv + argc);
  const std::string path = desktop.string();
  // With argc 0 there is no slot for the program name, so one is added before it is filled.
  if (exec_args.empty()) exec_args.push_back(nullptr);
  exec_args[0] = const_cast<char*>(path.c_str());
  exec_args.push_back(nullptr);
  // exec discards this process's memory, including output still in the buffer.
  std::cout.flush();
  ::execv(path.c_str(), exec_args.data());
  // Reached when execv fails, as a successful call does not return.
  return host_fault("the desktop player " + path + " cannot be started: " + std::strerror(errno), 1);
}

}  // namespace eng
