// Content: the resource loader and the scene source over the JSON files below content/.
//   content/project.json            {"scenes": [build order], "layers": {"8": "name", ...},
//                                    "tags": {"2": "name", ...}}
//   content/scenes/<name>.json      {"objects": [object, ...]}
//   content/resources/<path>.json   a template: one object; or a record: {"type": T, "fields": {...}}
// An object is {"name", "tag", "layer", "active", "position", "rotation" (Euler degrees),
// "scale", "components": [{"type", "enabled", "fields": {...}}], "children": [...]}, or a template
// instance {"template": path, the same object keys to override on its root, "overrides":
// [{"path": "child/path" ("" = root), object keys, "components": {"Type": {fields}}}]}.
// References inside a file name objects by their path from the file's top ("Canvas/ingame");
// an override's references resolve in the file that holds the instance.
// Every file is read through a ContentSource (a folder, a pack, a phone's assets), chosen once by
// whoever makes the Content.
// Bad content is never built: it is reported as one error per fault naming the file, the object
// path and the field, and the program goes on. Paths resolve inside content/ only, symbolic links
// resolved. A template that would instantiate itself at run time, through the template references
// its fields hold (a pool whose template is, or leads back to, its own), is refused at load; so is
// an instance that would take the world past World::max_objects (refused whole, logged).
// Threads: prepare() runs on the scene loader's worker; the caches are locked.
#pragma once

#include "engine/content/content_source.h"
#include "engine/content/registry.h"
#include "engine/core/layers.h"
#include "engine/core/tags.h"
#include "engine/core/scene_source.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

class ObjectBuilder;
struct ContentChecks;

class Content : public SceneSource {
 public:
  /// Content of the folder `root` (a FolderSource).
  Content(std::filesystem::path root, const Registry& registry, Log& log);
  Content(std::shared_ptr<const ContentSource> source, const Registry& registry, Log& log);

  /// Reads project.json (build order, layer and tag names). false with the error logged.
  [[nodiscard]] bool load_project();
  /// Where every file comes from; readers of assets (pictures, sounds, fonts) read through it.
  const ContentSource& source() const { return *source_; }
  std::shared_ptr<const ContentSource> shared_source() const { return source_; }
  const Layers& layers() const { return layers_; }
  const Tags& tags() const { return tags_; }
  const Registry& registry() const { return registry_; }

  // ---- resources
  /// Builds the template at `path` (below resources/) under `parent`, running creation and enable
  /// hooks before returning. nullptr, with the errors logged, if it is missing or bad.
  GameObject* instantiate(std::string_view path, World& world, GameObject* parent = nullptr);
  GameObject* instantiate(const TemplateRef& ref, World& world, GameObject* parent = nullptr) {
    return instantiate(ref.path, world, parent);
  }
  [[nodiscard]] bool template_exists(std::string_view path) const;
  [[nodiscard]] bool scene_exists(std::string_view name) const;
  /// A context for reading fields whose object references resolve through `resolve` (none when
  /// empty) and whose template and asset references must name files of this content.
  ReadContext read_context(std::function<bool(std::string_view, GameObject*&)> resolve = {}) const;
  /// An asset path below content/ in its normal form, if it is a safe path to an existing file.
  [[nodiscard]] std::optional<std::string> asset_file(std::string_view path) const;

  /// Every record of type R in the folder below resources/, in file-name order. Files of other
  /// types are skipped; bad files are logged and skipped.
  template <class R>
  std::vector<R> load_all(std::string_view folder) {
    std::vector<R> out;
    const TypeInfo* t = registry_.find(typeid(R));
    if (!t) {
      log_error("load_all: record type is not registered");
      return out;
    }
    for (const auto& [file, fields] : record_files(folder, t->name)) {
      R r{};
      if (read_record_fields(*t, &r, file, *fields)) out.push_back(std::move(r));
    }
    return out;
  }
  /// One record by path; nullopt (logged) if missing, bad or of another type.
  template <class R>
  [[nodiscard]] std::optional<R> load_record(std::string_view path) {
    const TypeInfo* t = registry_.find(typeid(R));
    if (!t) return std::nullopt;
    auto fields = record_file(path, t->name);
    if (!fields) return std::nullopt;
    R r{};
    if (!read_record_fields(*t, &r, std::string(path), *fields)) return std::nullopt;
    return r;
  }

  /// Every fault of a template or scene, without building it (tools, tests).
  std::vector<std::string> check_template(std::string_view path);
  std::vector<std::string> check_scene(const std::string& name);

  /// Takes the templates and scenes `checks` found sound as checked: they build without their
  /// checks (the caller has made sure the checks are of this content; content_checks.h).
  void take_checks(const ContentChecks& checks);
  /// Checks every scene of the build order and every template below resources/, keeping in
  /// `checks` those found sound (scenes, templates with the objects one instance makes).
  void check_all(ContentChecks& checks);

  // ---- SceneSource
  const std::vector<std::string>& build_order() const override { return build_order_; }
  Result<std::unique_ptr<PreparedScene>> prepare(const std::string& name) override;
  Result<> build(PreparedScene& scene, World& world, std::vector<GameObject*>& roots) override;

  /// A parsed file; shared by the cache and the builds that use it.
  struct Document {
    std::string file;  ///< path relative to content/, for messages
    Json json;
  };
  using DocPtr = std::shared_ptr<const Document>;
  /// Parsed template (cached); an error when it is missing or does not parse.
  Result<DocPtr> template_doc(std::string_view path);
  /// The same checks for a parsed file that need not lie in the content (crewgun-level validate):
  /// an object file as a template, a file of {"objects": [...]} as a scene. The templates it
  /// names come from this content; messages name it by `doc->file`.
  std::vector<std::string> check_template_doc(const DocPtr& doc);
  std::vector<std::string> check_scene_doc(const DocPtr& doc);

  /// A template named by a field of a built object, and where: "file: object: component: field".
  struct TemplateUse {
    std::string path;
    std::string where;
  };

 private:
  /// Runs `build` in a scratch world that runs no hook: its faults, the templates its fields
  /// name, and how many objects it made.
  std::vector<std::string> build_check(const std::function<void(ObjectBuilder&)>& build,
                                       std::vector<TemplateUse>& uses, int* made = nullptr);
  std::vector<std::string> build_check(std::string_view path, std::vector<TemplateUse>& uses, int* made = nullptr);
  std::vector<std::string> check_template(std::string_view path, int* made);
  /// Templates named by fields, as edges from the template holding them to the one named: one
  /// error per use that leads into a cycle, naming it.
  std::vector<std::string> check_cycles(const std::vector<TemplateUse>& uses);
  /// Reads and parses the file at `path` (below content/); the error names it.
  Result<DocPtr> read_doc(const std::string& path) const;
  std::vector<std::pair<std::string, std::shared_ptr<const Json>>> record_files(std::string_view folder,
                                                                                const std::string& type);
  std::shared_ptr<const Json> record_file(std::string_view path, const std::string& type);
  [[nodiscard]] bool read_record_fields(const TypeInfo& t, void* r, const std::string& file, const Json& fields);
  void log_error(const std::string& text) const;
  /// Reads project.json's table `key` ({"index": "name"}, indexes below `count`) into `name`,
  /// which logs and returns false to refuse an entry. Absent: nothing to read.
  [[nodiscard]] bool read_named_ids(const Json& project, const char* key, int count,
                                    const std::function<bool(int, std::string)>& name);

  std::shared_ptr<const ContentSource> source_;
  const Registry& registry_;
  Log& log_;
  std::vector<std::string> build_order_;
  Layers layers_;
  Tags tags_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, DocPtr> templates_;
  /// Templates checked without a fault, with the objects one instance makes.
  std::map<std::string, int, std::less<>> validated_;
  /// Templates named by the fields of each checked template (edges of the run-time graph).
  std::unordered_map<std::string, std::vector<std::string>> named_;
  std::set<std::string, std::less<>> acyclic_;  ///< templates from which no cycle is reachable
  std::set<std::string, std::less<>> checked_scenes_;  ///< scenes taken as checked (take_checks)
};

}  // namespace eng
