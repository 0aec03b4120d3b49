// ToolSession: the game's runtime on a content folder, for the level tool — the real registry,
// content loader and World, a preference store in a temporary folder removed at the end, the
// log collected instead of printed. Nothing is started: no scene is built until a command does.
// Level files are built through the content loader's object builder wherever they lie, with the
// templates they name taken from the content folder.
#pragma once

#include "engine/content/content.h"
#include "engine/core/result.h"
#include "engine/host/runtime.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace crewgun::level_tool {

class ToolSession {
 public:
  ToolSession(const std::filesystem::path& content_dir, std::uint32_t seed = 1);
  ~ToolSession();
  ToolSession(const ToolSession&) = delete;
  ToolSession& operator=(const ToolSession&) = delete;

  /// false when the content folder could not be loaded; `error()` says why.
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  eng::Runtime& runtime() { return *rt_; }
  eng::Content& content() { return rt_->content(); }
  const eng::Registry& registry() { return rt_->registry(); }
  /// Error lines logged since the last call.
  std::vector<std::string> take_errors();

 private:
  std::filesystem::path dir_;
  std::unique_ptr<eng::Runtime> rt_;
  std::vector<std::string> errors_;
  bool ok_ = false;
  std::string error_;
};

/// One level file built into a world: the root (nullptr if none was built) and every fault.
struct BuiltFile {
  eng::GameObject* root = nullptr;
  std::vector<std::string> errors;
};

/// Builds the object tree of the JSON file `file` (shown in messages as `shown`) into `world`
/// through the content loader's builder, templates from `content`. With `run_hooks` the objects'
/// creation hooks run as in an instantiation; without, the world only holds the built tree.
BuiltFile build_file(eng::Content& content, eng::World& world, const std::filesystem::path& file,
                     const std::string& shown, bool run_hooks);
/// The same for a parsed document.
BuiltFile build_json(eng::Content& content, eng::World& world, const eng::Json& level, const std::string& shown,
                     bool run_hooks);

/// Reads a JSON file through the bounded reader; the error names the file.
eng::Result<eng::Json> read_json_file(const std::filesystem::path& file);

}  // namespace crewgun::level_tool
