// Pieces both hosts' runs share (headless.cpp, desktop.cpp): the files a run needs, checked
// before it starts, the fault lines, and the dump written at exit.
#pragma once

#include "engine/core/result.h"
#include "engine/host/runtime.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// Writes "crewgun: WHAT" to standard error, the usage after it when given; returns `code`.
int host_fault(const std::string& what, int code, std::string_view usage = {});

/// Points `ro` at the content: the pack `pack` (opened and checked here, once), else the folder
/// `content`, else default_content_dir(). The fault when both are given, when the pack cannot
/// be opened, or when the content holds no project.json.
Result<> use_content(RuntimeOptions& ro, const std::string& content, const std::string& pack = {});

/// One file a run writes: the option that names it and its path ("-" and empty: none).
struct OutputFile {
  const char* option;
  std::string path;
};

/// An error when an output would overwrite one of the run's inputs: the store (or its -wal,
/// -shm or -journal file), the content pack, a file in the content folder, or the script. Same
/// file means the same file on disk, through links and symlinks, or the same place when it does
/// not exist yet. Call after use_content.
Result<> check_outputs(const RuntimeOptions& ro, const std::string& script, const std::vector<OutputFile>& outputs);

/// With `java`, points `ro` at the compiled Java side (default_java_classes_dir()) and loads the
/// JVM library (jvm_library.h); the fault when either is not there.
Result<> use_java_side(RuntimeOptions& ro, bool java);

/// With "disk" steps in `steps`, gives the store a disk switch, set as the steps at 0 s leave it.
void use_disk_steps(RuntimeOptions& ro, const std::vector<ScriptStep>& steps);

/// Keeps in `fault` the line for the first scene load of `scenes` that fails, which ends the run.
/// `fault` must outlive the runtime: its teardown may still report a load.
void watch_scene_faults(SceneManager& scenes, std::string& fault);

/// "HOST: the step took MEAN ms per frame on average, LARGEST ms at most, over N frames": the
/// Runtime's step alone, wall time (the headless host's --timing, the browser build's tests).
std::string step_timing_line(std::string_view host, std::uint64_t frames, double total_ms, double largest_ms);

/// Writes the live tree with every registered field to `where` ("-": standard output); false
/// when it cannot be written.
[[nodiscard]] bool write_dump(const std::string& where, const World& world, const Registry& registry);

}  // namespace eng
