#include "engine/host/host_run.h"

#include "engine/content/scene_dump.h"

#include <fstream>
#include <iostream>

namespace eng {

int host_fault(const std::string& what, int code, std::string_view usage) {
  std::cerr << "crewgun: " << what << '\n';
  if (!usage.empty()) std::cerr << usage << '\n';
  return code;
}

Result<> use_content(RuntimeOptions& ro, const std::string& content, const std::string& pack) {
  if (!content.empty() && !pack.empty()) return Error{"--content and --content-pack exclude each other"};
  if (!pack.empty()) {
    ro.content_pack = pack;
    auto source = open_content_source(ro);
    if (!source) return Error{"--content-pack: " + source.error()};
    ro.content_source = std::move(*source);
    if (!ro.content_source->is_file("project.json")) return Error{"--content-pack: no project.json in " + pack};
    return {};
  }
  ro.content_dir = content.empty() ? default_content_dir() : std::filesystem::path(content);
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
  ro.java.class_path = classes.string();
  return {};
}

void watch_scene_faults(SceneManager& scenes, std::string& fault) {
  scenes.on_load_failed([&fault](const std::string& name, const std::string& why) {
    if (fault.empty()) fault = "the scene \"" + name + "\" cannot be loaded, so the run ends: " + why;
  });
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
