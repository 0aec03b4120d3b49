/*
 * Reads the project file, scenes, templates and records as JSON documents and builds game objects
 * from them. A template or scene is first checked by building it into a scratch world and
 * searching its template references for cycles, and only then built into the real one. Passed
 * template checks are cached, and take_checks can fill the caches with what check_all found.
 * Scenes go through prepare, then build. mutex_ guards the caches during look-ups and inserts, but
 * is not held while a file is read or a world is built.
 */
#include "engine/content/content.h"

#include "engine/content/content_checks.h"
#include "engine/content/folder_source.h"
#include "engine/content/json_limits.h"
#include "engine/content/object_builder.h"
#include "engine/core/log.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace eng {
namespace fs = std::filesystem;

namespace {

// Carries the parsed document from prepare to build, so the file is not read again and its JSON
// stays alive in between.
struct JsonScene final : PreparedScene {
  Content::DocPtr doc;
};

std::string join(const std::vector<std::string>& lines) {
  std::string out;
  for (auto& l : lines) out += (out.empty() ? "" : "\n") + l;
  return out;
}

}  // namespace

// Passes each index and name of an optional table to `name`, which returns false to stop the
// reading. A missing table counts as success. Entries before a bad one have already been passed on
// when this fails.
bool Content::read_named_ids(const Json& project, const char* key, int count,
                             const std::function<bool(int, std::string)>& name) {
  if (!project.contains(key)) return true;
  const Json& table = project[key];
  if (!table.is_object()) {
    log_error(std::string("project.json: ") + key + ": expected {\"index\": \"name\"}");
    return false;
  }
  for (auto& [k, v] : table.items()) {
    int i = -1;
    // The whole key must be a number: "7" gives 7, while "7a" stops before its end and an empty
    // key fails, so both become -1 and are refused below.
    if (auto [p, ec] = std::from_chars(k.data(), k.data() + k.size(), i); ec != std::errc() || p != k.data() + k.size())
      i = -1;
    if (i < 0 || i >= count || !v.is_string()) {
      log_error(std::string("project.json: ") + key + ": bad entry \"" + k + "\"");
      return false;
    }
    if (!name(i, v.get<std::string>())) return false;
  }
  return true;
}

Content::Content(fs::path root, const Registry& registry, Log& log)
    : Content(std::make_shared<FolderSource>(std::move(root)), registry, log) {}

Content::Content(std::shared_ptr<const ContentSource> source, const Registry& registry, Log& log)
    : source_(std::move(source)), registry_(registry), log_(log) {}

void Content::log_error(const std::string& text) const { log_.error(text); }

Result<Content::DocPtr> Content::read_doc(const std::string& path) const {
  ContentError e;
  std::optional<ContentBytes> bytes = source_->read(path, e);
  if (!bytes) return Error{e.message()};
  Result<Json> json = parse_json(as_text(*bytes));
  if (!json) return Error{path + ": " + json.error()};
  auto doc = std::make_shared<Document>();
  doc->file = path;
  doc->json = std::move(*json);
  return DocPtr(std::move(doc));
}

bool Content::load_project() {
  auto doc = read_doc("project.json");
  if (!doc) {
    log_error(doc.error());
    return false;
  }
  const Json& j = (*doc)->json;
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    log_error("project.json: expected {\"scenes\": [names], \"layers\": {...}, \"tags\": {...}}");
    return false;
  }
  build_order_.clear();
  for (const Json& s : j["scenes"]) {
    if (!s.is_string()) {
      log_error("project.json: scenes: expected names, got " + describe(s));
      return false;
    }
    build_order_.push_back(s.get<std::string>());
  }
  if (!read_named_ids(j, "layers", Layers::count, [&](int i, std::string name) {
        layers_.names[std::size_t(i)] = std::move(name);
        return true;
      }))
    return false;
  // Filled aside and moved into tags_ only after the checks have passed, so a bad table leaves the
  // earlier tags in place.
  Tags tags;
  if (!read_named_ids(j, "tags", Tags::count, [&](int i, std::string name) {
        if (i == Tags::untagged.id) {
          log_error("project.json: tags: tag 0 is the untagged one and has no name");
          return false;
        }
        tags.set_name(i, std::move(name));
        return true;
      }))
    return false;
  // On the whole table, so that an entry may take a name another one gives up.
  for (std::size_t i = 1; i < tags.names.size(); ++i)
    if (const auto first = tags.find(tags.names[i]); !tags.names[i].empty() && std::size_t(first->id) != i) {
      // find gives one tag per name: with "enemy" at both 3 and 5 it returns the same tag for
      // both, so one of the two differs from its own index and ends here.
      log_error("project.json: tags: \"" + tags.names[i] + "\" names both " + std::to_string(first->id) + " and " +
                std::to_string(i));
      return false;
    }
  tags_ = std::move(tags);
  return true;
}

// ---------------------------------------------------------------- templates

bool Content::template_exists(std::string_view path) const {
  return source_->is_file("resources/" + std::string(path) + ".json");
}

ReadContext Content::read_context(std::function<bool(std::string_view, GameObject*&)> resolve) const {
  return ReadContext{registry_, std::move(resolve), [this](std::string_view p) { return template_exists(p); },
                     [this](std::string_view p) { return asset_file(p).has_value(); }};
}

bool Content::scene_exists(std::string_view name) const { return source_->is_file("scenes/" + std::string(name) + ".json"); }

std::optional<std::string> Content::asset_file(std::string_view path) const {
  // The normalised path is both looked up and returned; nullopt covers a path that cannot be
  // normalised, an empty one and one that names no file.
  auto normal = normal_content_path(path);
  if (!normal || normal->empty() || !source_->is_file(*normal)) return std::nullopt;
  return normal;
}

Result<Content::DocPtr> Content::template_doc(std::string_view path) {
  const std::string key(path);
  {
    std::lock_guard lock(mutex_);
    if (auto it = templates_.find(key); it != templates_.end()) return it->second;
  }
  const std::string shown = "resources/" + key + ".json";
  ContentError e;
  const auto kind = source_->kind(shown, e);
  if (!kind && e.fault == ContentFault::bad_path) return Error{"template \"" + key + "\": not a path inside content/"};
  if (kind != ContentKind::file) return Error{"template \"" + key + "\" not found (" + shown + ")"};
  auto doc = read_doc(shown);
  if (!doc) return doc;
  // The lock was released during the read, so two threads may both load the same template; emplace
  // keeps the first document. A failed read is not stored and is tried again next time.
  std::lock_guard lock(mutex_);
  templates_.emplace(key, *doc);
  return doc;
}

std::vector<std::string> Content::build_check(const std::function<void(ObjectBuilder&)>& build,
                                              std::vector<TemplateUse>& uses, int* made) {
  // Builds into a scratch world that never runs a hook, so the check is the build itself.
  Log quiet(false);
  World scratch(quiet);
  // The scratch world gets the project's own tables, so layers and tags are checked against the
  // names load_project read.
  scratch.layers() = layers_;
  scratch.tags() = tags_;
  scratch.begin_build();
  ObjectBuilder b(*this, scratch);
  build(b);
  b.finish();
  uses = b.template_uses();
  if (made) *made = int(scratch.object_count());  // the builder's objects and those its inputs made
  return std::move(b.errors());
}

std::vector<std::string> Content::build_check(std::string_view path, std::vector<TemplateUse>& uses, int* made) {
  return build_check([&](ObjectBuilder& b) { b.build_template(path, nullptr); }, uses, made);
}

namespace {

std::vector<std::string> paths_of(const std::vector<Content::TemplateUse>& uses) {
  std::vector<std::string> out;
  for (const auto& u : uses)
    if (std::find(out.begin(), out.end(), u.path) == out.end()) out.push_back(u.path);
  return out;
}

}  // namespace

std::vector<std::string> Content::check_template(std::string_view path, int* made) {
  std::vector<TemplateUse> uses;
  auto errors = build_check(path, uses, made);
  if (!errors.empty()) return errors;
  {
    std::lock_guard lock(mutex_);
    // Kept so that check_cycles finds this template's references here instead of building it a
    // second time.
    named_[std::string(path)] = paths_of(uses);
  }
  return check_cycles(uses);
}

std::vector<std::string> Content::check_template(std::string_view path) { return check_template(path, nullptr); }

std::vector<std::string> Content::check_template_doc(const DocPtr& doc) {
  std::vector<TemplateUse> uses;
  auto errors = build_check([&](ObjectBuilder& b) { b.build_document(doc, nullptr); }, uses);
  return errors.empty() ? check_cycles(uses) : errors;
}

std::vector<std::string> Content::check_scene_doc(const DocPtr& doc) {
  if (!doc->json.is_object() || !doc->json.contains("objects")) return {doc->file + ": expected {\"objects\": [...]}"};
  std::vector<TemplateUse> uses;
  auto errors = build_check(
      [&](ObjectBuilder& b) {
        std::vector<GameObject*> roots;
        b.build_roots(doc, doc->json["objects"], roots);
      },
      uses);
  return errors.empty() ? check_cycles(uses) : errors;
}

// Depth-first search from each use with an explicit stack: the stack is the path from the use to
// the current template, and `done` holds those whose references have all been walked. With a
// naming b and b naming itself, the stack holds a and b when b comes up again, which gives "a -> b
// -> b". At most one cycle is reported per use.
std::vector<std::string> Content::check_cycles(const std::vector<TemplateUse>& uses) {
  // The run-time graph: an edge from each template to those its built objects' fields name.
  // Each template is built (in a scratch world) once to find its edges; its own faults are
  // reported when it is instantiated.
  auto named = [this](const std::string& t) {
    {
      std::lock_guard lock(mutex_);
      if (auto it = named_.find(t); it != named_.end()) return it->second;
    }
    std::vector<TemplateUse> found;
    build_check(t, found);
    std::lock_guard lock(mutex_);
    return named_.emplace(t, paths_of(found)).first->second;
  };
  auto acyclic = [this](const std::string& t) {
    std::lock_guard lock(mutex_);
    return acyclic_.count(t) > 0;
  };
  // `i` is the next reference to follow, so the walk resumes there when this frame is on top
  // again.
  struct Frame {
    std::string node;
    std::vector<std::string> next;
    std::size_t i = 0;
  };
  std::vector<std::string> errors;
  for (const TemplateUse& use : uses) {
    if (acyclic(use.path)) continue;
    std::vector<Frame> stack;
    std::set<std::string> done;
    std::string cycle;  // "a -> b -> b" when one is found
    stack.push_back({use.path, named(use.path)});
    while (!stack.empty() && cycle.empty()) {
      if (stack.back().i == stack.back().next.size()) {
        done.insert(stack.back().node);
        stack.pop_back();
        continue;
      }
      const std::string n = stack.back().next[stack.back().i++];
      // Finished templates are skipped: two that share a third form no cycle, and the third need
      // not be walked twice.
      if (done.count(n) || acyclic(n)) continue;
      if (std::any_of(stack.begin(), stack.end(), [&](const Frame& f) { return f.node == n; })) {
        for (const Frame& f : stack) cycle += f.node + " -> ";
        cycle += n;
        errors.push_back(use.where + ": template \"" + n + "\" instantiates itself at run time (" + cycle + ")");
        break;
      }
      auto next = named(n);
      stack.push_back({n, std::move(next)});
    }
    if (cycle.empty()) {
      std::lock_guard lock(mutex_);
      // Recorded only when the whole walk found no cycle, so a template that reaches one is
      // reported again at the next check.
      acyclic_.insert(done.begin(), done.end());
    }
  }
  return errors;
}

// Checks the template at its first use, then builds it under `parent`. Only a passed check is
// cached, with its object count, so a faulty template is checked and logged again at each call and
// gives nullptr.
GameObject* Content::instantiate(std::string_view path, World& world, GameObject* parent) {
  const std::string key(path);
  std::optional<int> size;
  {
    std::lock_guard lock(mutex_);
    if (auto it = validated_.find(key); it != validated_.end()) size = it->second;
  }
  if (!size) {
    int made = 0;
    auto errors = check_template(path, &made);
    if (!errors.empty()) {
      log_error("template \"" + key + "\" not instantiated:\n" + join(errors));
      return nullptr;
    }
    std::lock_guard lock(mutex_);
    size = validated_.emplace(key, made).first->second;
  }
  // Refused whole, before anything is made: a part of a template would be built wrong.
  if (world.object_count() + std::size_t(*size) > World::max_objects) {
    // For a template of 40 objects, a world holding max_objects - 40 still takes it and ends
    // exactly full; with one object more in the world the call ends here.
    log_error("template \"" + key + "\" (resources/" + key + ".json) not instantiated: it makes " +
              std::to_string(*size) + " objects and the world holds " + std::to_string(world.object_count()) +
              ", past its most of " + std::to_string(World::max_objects));
    return nullptr;
  }
  // The builder must finish before end_build gets the root. end_build also runs when no root was
  // made, with an empty list, so the build that was begun is closed either way.
  world.begin_build();
  ObjectBuilder b(*this, world);
  GameObject* root = b.build_template(path, parent);
  b.finish();
  std::vector<GameObject*> roots;
  if (root) roots.push_back(root);
  world.end_build(roots);
  if (!b.errors().empty()) log_error(join(b.errors()));
  return root;
}

// ---------------------------------------------------------------- scenes

std::vector<std::string> Content::check_scene(const std::string& name) {
  auto scene = prepare(name);
  if (scene) return {};
  std::vector<std::string> out;
  std::stringstream ss(scene.error());
  for (std::string line; std::getline(ss, line);) out.push_back(line);
  return out;
}

// Gives a scene whose document has passed its check, without touching the real world. A scene not
// in checked_scenes_ is checked at each call, since passing here does not add it there.
Result<std::unique_ptr<PreparedScene>> Content::prepare(const std::string& name) {
  const std::string shown = "scenes/" + name + ".json";
  ContentError e;
  if (!source_->kind(shown, e) && e.fault == ContentFault::bad_path)
    return Error{"scene \"" + name + "\": not a path inside content/"};
  auto doc = read_doc(shown);
  if (!doc) return Error{doc.error()};
  bool checked = false;
  {
    std::lock_guard lock(mutex_);
    checked = checked_scenes_.count(name) > 0;
  }
  if (!checked)
    if (auto errors = check_scene_doc(*doc); !errors.empty()) return Error{join(errors)};
  auto scene = std::make_unique<JsonScene>();
  scene->doc = std::move(*doc);
  return std::unique_ptr<PreparedScene>(std::move(scene));
}

// `prepared` must come from prepare, as the cast is not checked. Unlike instantiate, this neither
// begins nor ends the build on `world`; that is left to the caller.
Result<> Content::build(PreparedScene& prepared, World& world, std::vector<GameObject*>& roots) {
  auto& scene = static_cast<JsonScene&>(prepared);
  ObjectBuilder b(*this, world);
  b.build_roots(scene.doc, scene.doc->json["objects"], roots);
  b.finish();
  if (!b.errors().empty()) return Error{join(b.errors())};
  return {};
}

// ---------------------------------------------------------------- checks done before

void Content::take_checks(const ContentChecks& checks) {
  // The object counts let instantiate skip its check and the scene names let prepare skip its own,
  // so the results must come from the same content files.
  std::lock_guard lock(mutex_);
  for (const auto& [path, made] : checks.templates) {
    validated_.insert_or_assign(path, made);
    // A template whose check passed reaches no cycle: its own would start at one of its uses.
    acyclic_.insert(path);
  }
  checked_scenes_.insert(checks.scenes.begin(), checks.scenes.end());
}

namespace {

// Every "*.json" below `folder`, as template paths ("ui/panel" for resources/ui/panel.json).
void template_paths(const ContentSource& source, const std::string& folder, std::vector<std::string>& out) {
  // Inside the folder "ui", the entry "panel.json" becomes "ui/panel.json" and loses its last 5
  // characters to give "ui/panel". A folder that cannot be listed adds nothing.
  ContentError e;
  auto entries = source.list("resources" + (folder.empty() ? "" : "/" + folder), e);
  if (!entries) return;
  for (const ContentEntry& entry : *entries) {
    const std::string path = folder.empty() ? entry.name : folder + "/" + entry.name;
    if (entry.kind == ContentKind::folder) template_paths(source, path, out);
    else if (path.ends_with(".json")) out.push_back(path.substr(0, path.size() - 5));
  }
}

}  // namespace

// Collects what take_checks accepts: the scenes in the build order and the templates below
// resources/ that pass. load_project must run first, as it fills the build order. What fails is
// left out of `checks`, so it still gets its full check when used.
void Content::check_all(ContentChecks& checks) {
  // The scenes' own checks, whatever has been taken as checked before.
  for (const std::string& scene : build_order_) {
    auto doc = read_doc("scenes/" + scene + ".json");
    if (doc && check_scene_doc(*doc).empty()) checks.scenes.insert(scene);
  }
  std::vector<std::string> paths;
  template_paths(*source_, "", paths);
  for (const std::string& path : paths) {
    int made = 0;
    if (check_template(path, &made).empty()) checks.templates.insert_or_assign(path, made);
  }
}

// ---------------------------------------------------------------- records

std::shared_ptr<const Json> Content::record_file(std::string_view path, const std::string& type) {
  const std::string shown = "resources/" + std::string(path) + ".json";
  ContentError e;
  if (!source_->kind(shown, e) && e.fault == ContentFault::bad_path) {
    log_error("record \"" + std::string(path) + "\": not a path inside content/");
    return nullptr;
  }
  auto read = read_doc(shown);
  if (!read) {
    log_error(read.error());
    return nullptr;
  }
  const DocPtr& doc = *read;
  const Json& j = doc->json;
  if (!j.is_object() || !j.contains("type") || !j["type"].is_string() || j["type"] != type) {
    log_error(shown + ": not a " + type + " record");
    return nullptr;
  }
  if (j.contains("fields") && !j["fields"].is_object()) {
    log_error(shown + ": fields: expected an object");
    return nullptr;
  }
  // Points into the document but shares ownership of all of it, so the JSON lives as long as the
  // result. Without fields it points at the type string, which read_record_fields takes as nothing
  // to set.
  return std::shared_ptr<const Json>(doc, j.contains("fields") ? &j["fields"] : &j["type"]);
}

// Looks only at files directly in the folder. One that cannot be read or has malformed fields is
// logged and skipped, so the rest still load; one of another type is skipped silently.
std::vector<std::pair<std::string, std::shared_ptr<const Json>>> Content::record_files(std::string_view folder,
                                                                                       const std::string& type) {
  std::vector<std::pair<std::string, std::shared_ptr<const Json>>> out;
  const std::string dir = "resources/" + std::string(folder);
  ContentError e;
  auto entries = source_->list(dir, e);
  if (!entries) return out;  // a missing folder holds no records
  const std::string prefix = normal_content_path(dir).value_or(dir) + "/";
  for (const ContentEntry& entry : *entries) {
    if (entry.kind != ContentKind::file || entry.name.size() <= 5 || !entry.name.ends_with(".json")) continue;
    const std::string shown = prefix + entry.name;
    auto read = read_doc(shown);
    if (!read) {
      log_error(read.error());
      continue;
    }
    const DocPtr& doc = *read;
    const Json& j = doc->json;
    if (!j.is_object() || !j.contains("type") || j["type"] != type) continue;
    if (j.contains("fields") && !j["fields"].is_object()) {
      log_error(shown + ": fields: expected an object");
      continue;
    }
    out.emplace_back(shown, std::shared_ptr<const Json>(doc, j.contains("fields") ? &j["fields"] : &j["type"]));
  }
  return out;
}

// Sets the named fields of the record at `r`, which must be of type `t`. A bad or unknown field is
// logged and the others are still read, so one call reports all the faults; after false, `r` may
// be partly filled.
bool Content::read_record_fields(const TypeInfo& t, void* r, const std::string& file, const Json& fields) {
  if (!fields.is_object()) return true;  // a record without fields keeps its defaults
  ReadContext ctx = read_context();
  bool ok = true;
  for (auto& [name, value] : fields.items()) {
    const FieldInfo* f = t.field(name);
    const Result<> e = f ? f->read(r, value, ctx) : Error{"unknown field of " + t.name};
    if (!e) {
      log_error(file + ": field \"" + name + "\": " + e.error());
      ok = false;
    }
  }
  return ok;
}

}  // namespace eng
