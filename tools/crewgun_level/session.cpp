/*
 * Sets up a runtime for the tool and builds level JSON into a world. A ToolSession makes a
 * temporary folder, looks for project.json and only then creates the runtime; its destructor takes
 * these down in reverse. The build functions form a chain from file to parsed JSON to object tree,
 * and hand faults back as text beside the root.
 */
#include "tools/crewgun_level/session.h"

#include "engine/content/json_limits.h"
#include "engine/content/object_builder.h"
#include "engine/core/log.h"
#include "game/game_hooks.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace crewgun::level_tool {

namespace fs = std::filesystem;

ToolSession::ToolSession(const fs::path& content_dir, std::uint32_t seed) {
  std::string tmpl = (fs::temp_directory_path() / "crewgun-level-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    error_ = "cannot make a temporary folder";
    return;
  }
  // Set before the next check can fail, so the destructor removes the folder on that way out too.
  // After either early return rt_ is null, and runtime(), content() and registry() must not be
  // called.
  dir_ = tmpl;
  std::error_code ec;
  if (!fs::is_regular_file(content_dir / "project.json", ec)) {
    error_ = "no content folder at " + content_dir.string() + " (it holds project.json)";
    return;
  }
  eng::RuntimeOptions o;
  o.content_dir = content_dir;
  o.prefs_file = dir_ / "prefs.db";
  o.console_log = false;
  o.seed = seed;
  rt_ = std::make_unique<eng::Runtime>(o, game_hooks());
  rt_->log().add_sink([this](eng::LogLevel level, std::string_view text) {
    if (level == eng::LogLevel::error) errors_.emplace_back(text);
  });
  ok_ = rt_->ok();
  if (!ok_) error_ = "the content folder " + content_dir.string() + " could not be loaded (project.json)";
}

ToolSession::~ToolSession() {
  // The runtime goes first: its preference file lies in the folder, and its log sink writes to
  // errors_, which as a later member would otherwise be destroyed before rt_.
  rt_.reset();
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

std::vector<std::string> ToolSession::take_errors() { return std::exchange(errors_, {}); }

eng::Result<eng::Json> read_json_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return eng::Error{file.string() + ": cannot be read"};
  std::stringstream ss;
  ss << in.rdbuf();
  auto json = eng::parse_json(ss.str());
  if (!json) return eng::Error{file.string() + ": " + json.error()};
  return json;
}

BuiltFile build_json(eng::Content& content, eng::World& world, const eng::Json& level, const std::string& shown,
                     bool run_hooks) {
  BuiltFile out;
  auto doc = std::make_shared<eng::Content::Document>();
  doc->file = shown;
  doc->json = eng::Json::array({level});  // the builder keeps pointers into it until finish()
  world.begin_build();
  std::vector<eng::GameObject*> roots;
  {
    eng::ObjectBuilder b(content, world);
    b.build_roots(doc, doc->json, roots);
    b.finish();
    out.errors = std::move(b.errors());
  }
  if (run_hooks) world.end_build(roots);
  // A root can come together with errors, so callers have to look at both.
  if (!roots.empty()) out.root = roots.front();
  return out;
}

BuiltFile build_file(eng::Content& content, eng::World& world, const fs::path& file, const std::string& shown,
                     bool run_hooks) {
  auto json = read_json_file(file);
  if (!json) return {nullptr, {json.error()}};
  if (!json->is_object()) return {nullptr, {shown + ": expected a level object, got " + eng::describe(*json)}};
  return build_json(content, world, *json, shown, run_hooks);
}

}  // namespace crewgun::level_tool
