// Fuzzes the content loader on scenes, templates and levels: the input, split at the first NUL
// byte, is the text of two files, resources/fuzz.json and resources/fuzz_b.json (so an input can
// instantiate itself, the other, or any shipped template), and the first is also checked as the
// scene scenes/fuzz.json. Both go through the whole check a load makes: JSON limits, objects,
// instances, params and overrides, every component's fields through the game's registry
// (references absolute and relative, layer names, the gate form), the template cycle check.
// The shipped JSON files are copied beside them once, so references to real templates resolve.
// Bad input must be reported and refused, never throw or crash.
#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/host/runtime.h"
#include "game/game_hooks.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

struct Rig {
  eng::Log log{false};
  eng::Registry registry{log};
  fs::path root;

  Rig() {
    eng::register_engine_types(registry);
    crewgun::game_hooks().register_types(registry);
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    root = base / ("crewgun-content-fuzz-" + std::to_string(::getpid())) / "content";
    const fs::path shipped = CREWGUN_CONTENT_DIR;
    for (const auto& e : fs::recursive_directory_iterator(shipped)) {
      if (!e.is_regular_file() || e.path().extension() != ".json") continue;
      const fs::path to = root / fs::relative(e.path(), shipped);
      fs::create_directories(to.parent_path());
      fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
    }
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "resources");
  }
  ~Rig() {
    std::error_code ec;
    fs::remove_all(root.parent_path(), ec);
  }

  void write(const fs::path& file, std::string_view text) const {
    std::ofstream out(root / file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Rig rig;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = text.find('\0');
  const std::string_view first = text.substr(0, cut);
  const std::string_view second = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
  rig.write("resources/fuzz.json", first);
  rig.write("scenes/fuzz.json", first);
  rig.write("resources/fuzz_b.json", second);

  // A fresh loader per input: its caches must not carry one input's files into the next.
  eng::Content content(rig.root, rig.registry, rig.log);
  if (!content.load_project()) std::abort();  // the shipped project file always loads
  (void)content.check_template("fuzz");
  (void)content.check_template("fuzz_b");
  (void)content.check_scene("fuzz");
  return 0;
}
