/*
 * Prepares a host's run before a Runtime exists and reports on it afterwards. The use_* functions
 * fill in RuntimeOptions, and the checks that can fail return an Error for the host to print
 * through host_fault. check_outputs reads the content fields that use_content sets, so it has to
 * come second. The remaining helpers record the first failed scene load, format the step's cost
 * and write the final tree.
 */
#include "engine/host/host_run.h"

#include "engine/content/scene_dump.h"
#include "engine/java/jvm_library.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace eng {
namespace {

namespace fs = std::filesystem;

// Where `p` leads: its symlinks followed, dangling ones too (an output through one creates the
// file it names), then made absolute and normal.
fs::path resolved(fs::path p) {
  // Links are followed by hand because a dangling one has no canonical target. The limit of 40
  // hops ends a cycle of links.
  std::error_code ec;
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
    fs::path target = fs::read_symlink(p, ec);
    if (ec) break;
    // A relative target counts from the link's own folder, not the working directory: out/t.json
    // -> ../x.json becomes out/../x.json.
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  fs::path out = fs::weakly_canonical(p, ec);
  return ec ? fs::absolute(p, ec).lexically_normal() : out;
}

bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // Catches hard links too, whose paths differ, but needs files that exist. For an output still to
  // be created it sets ec, and the resolved paths decide.
  if (fs::equivalent(a, b, ec)) return true;
  return resolved(a) == resolved(b);
}

bool inside(const fs::path& file, const fs::path& folder) {
  const fs::path f = resolved(file), d = resolved(folder);
  // Compares whole path components, so /a/content2/x is not inside /a/content. The second test
  // excludes the folder itself, whose path ends together with d.
  auto [end, rest] = std::mismatch(d.begin(), d.end(), f.begin(), f.end());
  return end == d.end() && rest != f.end();
}

}  // namespace

int host_fault(const std::string& what, int code, std::string_view usage) {
  std::cerr << "crewgun: " << what << '\n';
  if (!usage.empty()) std::cerr << usage << '\n';
  return code;
}

Result<> use_content(RuntimeOptions& ro, const std::string& content, const std::string& pack) {
  if (!content.empty() && !pack.empty()) return Error{"--content and --content-pack exclude each other"};
  if (!pack.empty()) {
    // Has to be set before open_content_source, which reads the pack's path from ro.
    ro.content_pack = pack;
    auto source = open_content_source(ro);
    if (!source) return Error{"--content-pack: " + source.error()};
    // Keeping the opened source lets the Runtime use it, since open_content_source returns a given
    // source before it looks at the pack.
    ro.content_source = std::move(*source);
    if (!ro.content_source->is_file("project.json")) return Error{"--content-pack: no project.json in " + pack};
    return {};
  }
  ro.content_dir = content.empty() ? default_content_dir() : std::filesystem::path(content);
  // With an error code, a missing or unreadable folder gives false instead of an exception, and so
  // the fault below.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(ro.content_dir / "project.json", ec))
    return Error{"--content: no project.json in " + ro.content_dir.string()};
  return {};
}

Result<> use_java_side(RuntimeOptions& ro, bool java) {
  if (!java) return {};
  const auto classes = default_java_classes_dir();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(classes / "com/crewgun/engine/NativeBridge.class", ec))
    return Error{"--java: no compiled Java side in " + classes.string() + " (set CREWGUN_JAVA_CLASSES)"};
  // A build without the JNI backend runs with no Java side (logged when the bridge opens).
  if (jvm_backend_built())
    if (const auto jvm = load_jvm_library(); !jvm) return Error{"--java: " + jvm.error()};
  ro.java.class_path = classes.string();
  return {};
}

Result<> check_outputs(const RuntimeOptions& ro, const std::string& script, const std::vector<OutputFile>& outputs) {
  // The same fallback as in the Runtime constructor, so the path checked is the one the run opens.
  const fs::path store = ro.prefs_file.empty() ? Prefs::default_path() : ro.prefs_file;
  for (const OutputFile& out : outputs) {
    if (out.path.empty() || out.path == "-") continue;
    const std::string named = std::string(out.option) + " " + out.path;
    // The empty suffix stands for the store itself; the others are the files SQLite keeps beside a
    // database.
    for (const char* side : {"", "-wal", "-shm", "-journal"})
      if (same_file(out.path, store.string() + side))
        return Error{named + " would overwrite the preference store " + store.string() + side};
    if (!ro.content_pack.empty() && same_file(out.path, ro.content_pack))
      return Error{named + " would overwrite the content pack " + ro.content_pack.string()};
    // Tested just for a folder run: with a pack, content_dir is not read, so an output may lie
    // there.
    if (ro.content_pack.empty() && inside(out.path, ro.content_dir))
      return Error{named + " is inside the content folder " + ro.content_dir.string()};
    if (!script.empty() && same_file(out.path, script)) return Error{named + " would overwrite the script"};
  }
  return {};
}

void use_disk_steps(RuntimeOptions& ro, const std::vector<ScriptStep>& steps) {
  for (const ScriptStep& s : steps) {
    if (s.action != ScriptStep::Action::disk) continue;
    // Made even when the first disk step comes later, because the Runtime takes the switch in its
    // constructor. All steps share the one object.
    if (!ro.disk) ro.disk = std::make_shared<DiskSwitch>();
    // The store opens before a script can play, so the state at 0 s is set ahead. Several steps at
    // 0 apply in order: full, then ok, leaves ok.
    if (s.at == 0.0) ro.disk->state = s.disk_full ? DiskSwitch::State::full : DiskSwitch::State::ok;
  }
}

void watch_scene_faults(SceneManager& scenes, std::string& fault) {
  scenes.on_load_failed([&fault](const std::string& name, const std::string& why) {
    // Later failures leave the first message in place. An empty string means that no load has
    // failed.
    if (fault.empty()) fault = "the scene \"" + name + "\" cannot be loaded, so the run ends: " + why;
  });
}

std::string step_timing_line(std::string_view host, std::uint64_t frames, double total_ms, double largest_ms) {
  char line[200];
  // The view need not end in a null character, so its length is passed along. 1200 ms over 600
  // frames prints 2.000 ms; zero frames print 0.000 rather than divide by zero.
  std::snprintf(line, sizeof line, "%.*s: the step took %.3f ms per frame on average, %.3f ms at most, over %llu frames",
                int(host.size()), host.data(), frames ? total_ms / double(frames) : 0.0, largest_ms,
                static_cast<unsigned long long>(frames));
  return line;
}

bool write_dump(const std::string& where, const World& world, const Registry& registry) {
  // Text that is not valid UTF-8 gets replacement characters; the default handler would throw and
  // lose the dump.
  const std::string text = dump_world(world, registry).dump(2, ' ', false, Json::error_handler_t::replace);
  if (where == "-") {
    std::cout << text << '\n';
    return bool(std::cout);
  }
  std::ofstream f(where, std::ios::trunc);
  f << text << '\n';
  return bool(f);
}

}  // namespace eng
