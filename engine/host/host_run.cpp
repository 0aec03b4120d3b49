#include "engine/host/host_run.h"

#include "engine/content/scene_dump.h"

#include <cstdio>
#include <fstream>
#include <iostream>

namespace eng {

int host_fault(const std::string& what, int code, std::string_view usage) {
  std::cerr << "crewgun: " << what << '\n';
  if (!usage.empty()) std::cerr << usage << '\n';
  return code;
}

std::string use_content(RuntimeOptions& ro, const std::string& content, const std::string& pack) {
  if (!content.empty() && !pack.empty()) return "--content and --content-pack exclude each other";
  if (!pack.empty()) {
    ro.content_pack = pack;
    std::string error;
    ro.content_source = open_content_source(ro, error);
    if (!ro.content_source) return "--content-pack: " + error;
    if (!ro.content_source->is_file("project.json")) return "--content-pack: no project.json in " + pack;
    return {};
  }
  ro.content_dir = content.empty() ? default_content_dir() : std::filesystem::path(content);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(ro.content_dir / "project.json", ec))
    return "--content: no project.json in " + ro.content_dir.string();
  return {};
}

std::string use_java_side(RuntimeOptions& ro, bool java) {
  if (!java) return {};
  const auto classes = default_java_classes_dir();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(classes / "com/crewgun/engine/NativeBridge.class", ec))
    return "--java: no compiled Java side in " + classes.string() + " (set CREWGUN_JAVA_CLASSES)";
  ro.java.class_path = classes.string();
  return {};
}

void watch_scene_faults(SceneManager& scenes, std::string& fault) {
  scenes.on_load_failed([&fault](const std::string& name, const std::string& why) {
    if (fault.empty()) fault = "the scene \"" + name + "\" cannot be loaded, so the run ends: " + why;
  });
}

std::string step_timing_line(std::string_view host, std::uint64_t frames, double total_ms, double largest_ms) {
  char line[200];
  std::snprintf(line, sizeof line, "%.*s: the step took %.3f ms per frame on average, %.3f ms at most, over %llu frames",
                int(host.size()), host.data(), frames ? total_ms / double(frames) : 0.0, largest_ms,
                static_cast<unsigned long long>(frames));
  return line;
}

bool write_dump(const std::string& where, const World& world, const Registry& registry) {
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
