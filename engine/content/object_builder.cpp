/*
 * Builds game objects from JSON descriptions in two passes. In the first, build_object creates an
 * object, attaches its components and recurses into its children; a description with a "template"
 * goes to build_instance, which has expand load that document and run build_object on it, then
 * lays its own changes on top. Component fields are only queued in pending_ meanwhile. The second
 * pass, finish, reads the queue in order, looking up references through the Scope of the document
 * each entry was written in. A fault is added to errors_ and the faulty part skipped, so one run
 * reports many.
 */
#include "engine/content/object_builder.h"

#include "engine/core/text_clip.h"

#include <algorithm>
#include <iterator>

namespace eng {
namespace {

std::string where_of(const std::string& file, const std::string& path) {
  return file + ": object \"" + path + "\"";
}

// On false, `out` may already hold some of the numbers, so callers use it only after true.
bool read_vec3(const Json& j, glm::vec3& out) {
  if (!j.is_array() || j.size() != 3) return false;
  for (std::size_t i = 0; i < 3; ++i)
    if (!fits_float(j[i], out[int(i)])) return false;
  return true;
}

}  // namespace

// Applies the keys that belong to the object itself, each on its own, so a bad value leaves the
// others in force. "components" and "children" are merely recognised here; build_object reads them
// itself. `instance` admits the extra keys of template instances and their overrides.
void ObjectBuilder::apply_object_keys(const Json& desc, GameObject& o, const std::string& where, bool instance) {
  static const char* object_keys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                      "components", "children"};
  for (auto& item : desc.items()) {
    const std::string& key = item.key();
    const Json& value = item.value();
    const bool known = std::find_if(std::begin(object_keys), std::end(object_keys),
                                    [&](const char* k) { return key == k; }) != std::end(object_keys);
    const bool instance_key = key == "template" || key == "overrides" || key == "path" || key == "params";
    if (!known && !(instance && instance_key)) {
      error(where, "unknown key \"" + clip_text(key) + "\"");
      continue;
    }
    if (key == "name") {
      if (value.is_string()) o.name = value.get<std::string>();
      else error(where, "name: expected a text, got " + describe(value));
    } else if (key == "tag") {
      if (!value.is_string()) {
        error(where, "tag: expected a text, got " + describe(value));
      } else if (auto tag = content_.tags().find(value.get<std::string>())) {
        o.tag = *tag;
      } else {
        error(where, "tag: unknown tag " + describe(value) + " (the tags are " + content_.tags().listed() +
                         "; project.json names them)");
      }
    } else if (key == "layer") {
      ReadContext ctx{content_.registry(), {}, {}, {}};
      ctx.layers = &content_.layers();
      // Read into a copy that is stored only on success, so a faulty value leaves the object's
      // layer as it was.
      int layer = o.layer;
      if (auto e = read_layer_field(LayerField::one, layer, value, ctx); !e) error(where, "layer: " + e.error());
      else o.layer = layer;
    } else if (key == "active") {
      if (value.is_boolean()) o.set_active(value.get<bool>());
      else error(where, "active: expected true or false, got " + describe(value));
    } else if (key == "position" || key == "rotation" || key == "scale") {
      glm::vec3 v;
      Result<> range;
      if (!read_vec3(value, v)) {
        error(where, key + ": expected an array of 3 numbers, got " + describe(value));
      } else if (key != "rotation" &&
                 !(range = check_world_range(key == "position" ? WorldMeasure::position : WorldMeasure::extent, v))) {
        error(where, key + ": " + range.error() + ", got " + describe(value));
      } else if (key == "position") {
        o.transform.local_position = v;
      } else if (key == "rotation") {
        o.transform.set_local_euler(v);
      } else {
        o.transform.local_scale = v;
      }
    }
  }
}

void ObjectBuilder::add_components(const Json& list, GameObject& o, Scope& scope, const std::string& path,
                                   const std::string& where) {
  if (!list.is_array()) {
    error(where, "components: expected an array, got " + describe(list));
    return;
  }
  const Registry& reg = content_.registry();
  for (const Json& entry : list) {
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
      error(where, "component: expected {\"type\": name, \"fields\": {...}}, got " + describe(entry));
      continue;
    }
    const std::string type = entry["type"].get<std::string>();
    const std::string cwhere = where + ": component \"" + type + "\"";
    const TypeInfo* t = reg.find(type);
    if (!t || !t->is_component) {
      error(cwhere, "unknown component type");
      continue;
    }
    for (auto& [key, value] : entry.items())
      if (key != "type" && key != "fields" && key != "enabled") error(cwhere, "unknown key \"" + clip_text(key) + "\"");
    std::unique_ptr<Component> c = t->factory();
    // Taken before the move below, after which c can no longer be used to reach the component.
    Component& ref = *c;
    o.attach(std::move(c));  // first: set_enabled needs the component's object
    if (entry.contains("enabled")) {
      if (entry["enabled"].is_boolean()) ref.set_enabled(entry["enabled"].get<bool>());
      else error(cwhere, "enabled: expected true or false");
    }
    // Queues pointers, not copies: the document's JSON and the component must stay in place until
    // finish has run. The scope may be pointed to because scopes_ is a deque, which does not move
    // its elements as it grows at the end.
    if (entry.contains("fields")) pending_.push_back({&ref, t, &entry["fields"], &scope, path, cwhere});
  }
}

GameObject* ObjectBuilder::build_object(const Json& desc, GameObject* parent, Scope& scope,
                                        const std::string& parent_path) {
  const std::string& file = scope.doc->file;
  if (!desc.is_object()) {
    error(where_of(file, parent_path), "expected an object, got " + describe(desc));
    return nullptr;
  }
  // Comes before the name check because an instance may leave out its name and keep that of the
  // template's root.
  if (desc.contains("template")) return build_instance(desc, parent, scope, parent_path);
  if (!desc.contains("name") || !desc["name"].is_string()) {
    error(where_of(file, parent_path), "object without a \"name\"");
    return nullptr;
  }
  const std::string name = desc["name"].get<std::string>();
  const std::string path = parent_path.empty() ? name : parent_path + "/" + name;
  const std::string where = where_of(file, path);
  // Once a limit is hit, later objects are refused without a message, so the error appears once
  // and not for each remaining object.
  if (full_) return nullptr;
  if (++made_ > max_objects) {
    error(where, "the build makes more than " + std::to_string(max_objects) + " objects");
    full_ = true;
    return nullptr;
  }
  if (world_.object_count() >= World::max_objects) {
    error(where, "the world holds " + std::to_string(World::max_objects) + " objects, its most; nothing more is built");
    full_ = true;
    return nullptr;
  }
  GameObject& o = world_.create_object(name, parent);
  // emplace keeps the first entry: of two siblings with the same name, a reference by path finds
  // the one written first.
  scope.paths.emplace(path, &o);
  apply_object_keys(desc, o, where, false);
  if (desc.contains("components")) add_components(desc["components"], o, scope, path, where);
  if (desc.contains("children")) {
    const Json& children = desc["children"];
    if (!children.is_array()) {
      error(where, "children: expected an array, got " + describe(children));
    } else if (++depth_ > max_depth) {
      error(where, "children nested deeper than " + std::to_string(max_depth) + " levels");
    } else {
      for (const Json& c : children) build_object(c, &o, scope, path);
    }
    --depth_;
  }
  return &o;
}

GameObject* ObjectBuilder::expand(std::string_view template_path, GameObject* parent, const std::string& where) {
  const std::string tp(template_path);
  if (full_) return nullptr;
  // stack_ holds the templates now being expanded, outermost first. With s, a, b on it, asking for
  // a again reports "a -> b -> a"; s is left out because it is not part of the loop.
  if (auto first = std::find(stack_.begin(), stack_.end(), tp); first != stack_.end()) {
    std::string chain;
    for (auto it = first; it != stack_.end(); ++it) chain += *it + " -> ";
    error(where, "template \"" + tp + "\" includes itself (" + chain + tp + ")");
    return nullptr;
  }
  if (stack_.size() >= std::size_t(max_template_depth)) {
    error(where, "templates nested deeper than " + std::to_string(max_template_depth) + " levels");
    return nullptr;
  }
  auto doc = content_.template_doc(tp);
  if (!doc) {
    error(where, doc.error());
    return nullptr;
  }
  // On the stack only while its document is built, so the same template may be used again side by
  // side, just not within itself.
  stack_.push_back(tp);
  GameObject* root = build_document(*doc, parent);
  stack_.pop_back();
  return root;
}

GameObject* ObjectBuilder::build_document(const Content::DocPtr& doc, GameObject* parent) {
  // Each expansion gets a scope of its own, even of the same template, because the same path means
  // a different object in each instance. The reference stays valid while nested expansions add
  // more scopes.
  Scope& scope = scopes_.emplace_back(Scope{doc, {}});
  return build_object(doc->json, parent, scope, "");
}

// Expands the template first, then applies this description to the finished root. The order of the
// steps sets which value wins: the template's fields are queued first, then those of added
// components, params and overrides, and finish reads them in that order, so a later value for the
// same field is read last.
GameObject* ObjectBuilder::build_instance(const Json& desc, GameObject* parent, Scope& scope,
                                          const std::string& parent_path) {
  const std::string& file = scope.doc->file;
  const std::string at = where_of(file, parent_path.empty() ? "(root)" : parent_path);
  if (!desc["template"].is_string()) {
    error(at, "template: expected a path, got " + describe(desc["template"]));
    return nullptr;
  }
  GameObject* root = expand(desc["template"].get<std::string>(), parent, at);
  if (!root) return nullptr;
  // Renamed before the path is formed: a root "rack" under "hall", named "rack_2" here, is listed
  // as "hall/rack_2". A name that is not a text is passed over here and reported by
  // apply_object_keys.
  if (desc.contains("name") && desc["name"].is_string()) root->name = desc["name"].get<std::string>();
  const std::string path = parent_path.empty() ? root->name : parent_path + "/" + root->name;
  const std::string where = where_of(file, path);
  apply_object_keys(desc, *root, where, true);
  if (desc.contains("components")) add_components(desc["components"], *root, scope, path, where);
  if (desc.contains("children")) error(where, "children: a template instance takes no children");
  scope.paths.emplace(path, root);  // its objects resolve below it (see resolve)
  if (desc.contains("params")) add_params(desc["params"], *root, scope, path, where);

  if (!desc.contains("overrides")) return root;
  const Json& overrides = desc["overrides"];
  if (!overrides.is_array()) {
    error(where, "overrides: expected an array, got " + describe(overrides));
    return root;
  }
  const Registry& reg = content_.registry();
  for (const Json& ov : overrides) {
    if (!ov.is_object() || (ov.contains("path") && !ov["path"].is_string())) {
      error(where, "override: expected {\"path\": text, ...}, got " + describe(ov));
      continue;
    }
    const std::string sub = ov.value("path", "");
    // An override without a path, or with an empty one, changes the instance's root.
    GameObject* target = sub.empty() ? root : root->find_child(sub);
    const std::string twhere = where_of(file, sub.empty() ? path : path + "/" + sub);
    if (!target) {
      error(twhere, "override of a missing object");
      continue;
    }
    // A copy, since the description is const and "components" has another shape here: an object
    // keyed by type, not an array.
    Json keys = ov;
    keys.erase("components");
    if (keys.contains("params")) {
      error(twhere, "override: \"params\" belongs on the instance, not in an override");
      keys.erase("params");
    }
    apply_object_keys(keys, *target, twhere, true);
    if (!ov.contains("components")) continue;
    // Taken from `ov`, not from the copy: pointers to these fields are queued for finish, and
    // `keys` is gone at the end of this round.
    const Json& comps = ov["components"];
    if (!comps.is_object()) {
      error(twhere, "components: expected {\"Type\": {fields}}, got " + describe(comps));
      continue;
    }
    for (auto& [type, fields] : comps.items()) {
      const std::string cwhere = twhere + ": component \"" + type + "\"";
      const TypeInfo* t = reg.find(type);
      // An override reaches a component the object already has; it adds none.
      Component* c = reg.component_of(*target, t);
      if (!c) {
        error(cwhere, t ? "the object has no such component" : "unknown component type");
        continue;
      }
      // The scope and the holder's path are those of the file with the instance, not of the
      // template, so references written in an override are looked up among the objects of the file
      // that holds it.
      pending_.push_back({c, t, &fields, &scope, path + (sub.empty() ? "" : "/" + sub), cwhere});
    }
  }
  return root;
}

void ObjectBuilder::add_params(const Json& params, GameObject& root, Scope& scope, const std::string& path,
                               const std::string& where) {
  if (!params.is_object()) {
    error(where, "params: expected {\"name\": value}, got " + describe(params));
    return;
  }
  // Each parameter goes to the one component of the instance's root that has a field or input of
  // its name; the parameters of one component are read together, in the order written.
  const Registry& reg = content_.registry();
  std::vector<std::pair<Component*, Json*>> taken;
  for (auto& [name, value] : params.items()) {
    Component* owner = nullptr;
    const TypeInfo* owner_type = nullptr;
    bool ambiguous = false;
    // The search goes on after the first match, because a second one makes the name ambiguous; the
    // parameter is then dropped rather than given to either.
    for (auto& c : root.components()) {
      const TypeInfo* t = reg.of(*c);
      if (!t || !t->field(name)) continue;
      if (owner) {
        error(where, "params: \"" + clip_text(name) + "\" is a field of both " + owner_type->name + " and " + t->name +
                         " on the template's root; set it through \"overrides\"");
        ambiguous = true;
        break;
      }
      owner = c.get();
      owner_type = t;
    }
    if (ambiguous) continue;
    if (!owner) {
      error(where, "params: \"" + clip_text(name) + "\": no component of the template's root takes it");
      continue;
    }
    auto it = std::find_if(taken.begin(), taken.end(), [&](const auto& e) { return e.first == owner; });
    if (it == taken.end()) {
      // One field object per component, queued while still empty and filled by this and later
      // rounds. If "left" and "right" belong to the same component, the first makes the entry and
      // the second only adds to it, so finish reads both at once. owned_ is a deque so that the
      // queued pointers survive further additions.
      Json& fields = owned_.emplace_back(Json::object());
      taken.emplace_back(owner, &fields);
      pending_.push_back({owner, owner_type, &fields, &scope, path,
                          where + ": params: component \"" + owner_type->name + "\""});
      it = std::prev(taken.end());
    }
    (*it->second)[name] = value;
  }
}

// All objects of the array share one scope, so they can refer to each other by path. Those that
// could not be built are left out, so `roots` may gain fewer entries than the array has.
void ObjectBuilder::build_roots(const Content::DocPtr& doc, const Json& objects, std::vector<GameObject*>& roots) {
  Scope& scope = scopes_.emplace_back(Scope{doc, {}});
  if (!objects.is_array()) {
    error(doc->file, "objects: expected an array, got " + describe(objects));
    return;
  }
  for (const Json& desc : objects)
    if (GameObject* o = build_object(desc, nullptr, scope, "")) roots.push_back(o);
}

GameObject* ObjectBuilder::build_template(std::string_view path, GameObject* parent) {
  return expand(path, parent, "template \"" + std::string(path) + "\"");
}

// Tries the whole path, then cuts parts off its end. With "hall/rack_2" listed,
// "hall/rack_2/door/handle" fails twice, then matches there, and "door/handle" is searched below
// that object. The first listed ancestor decides; higher ones are not tried after it. A trailing
// slash leaves an empty rest and fails.
bool ObjectBuilder::resolve(const Scope& scope, std::string_view path, GameObject*& out) {
  // The file's own objects and its instances' roots are listed; an object inside an instance is
  // found below the nearest listed ancestor. Listing every instance's whole subtree in every file
  // above it instead would cost objects x nesting depth.
  for (std::size_t end = path.size(); end != std::string_view::npos; end = path.rfind('/', end - 1)) {
    auto it = scope.paths.find(std::string(path.substr(0, end)));
    if (it == scope.paths.end()) {
      // Stops before end - 1 would wrap around, as for an empty path or one that starts with a
      // slash.
      if (end == 0) break;
      continue;
    }
    if (end == path.size()) {
      out = it->second;
      return true;
    }
    const std::string_view rest = path.substr(end + 1);
    out = rest.empty() ? nullptr : it->second->find_child(rest);
    return out != nullptr;
  }
  return false;
}

void ObjectBuilder::finish() {
  const Registry& reg = content_.registry();
  for (Pending& p : pending_) {
    Scope* scope = p.scope;
    // A fresh context for each entry, since the scope, the holder and the place named in errors
    // differ between entries.
    ReadContext ctx = content_.read_context(
        [scope](std::string_view path, GameObject*& out) { return resolve(*scope, path, out); });
    ctx.holder = p.holder;
    ctx.layers = &content_.layers();
    // Template references held in fields are instantiated at run time (pools): note each, with
    // where it is, for the cycle check.
    ctx.template_exists = [this, &ctx, &p, exists = std::move(ctx.template_exists)](std::string_view path) {
      // `exists` is the check the context came with, moved in here before this wrapper replaced
      // it. ctx is captured by reference so that ctx.field is read at the time of the call; both
      // ctx and p outlast the read_fields call below. A template that fails the check is not
      // noted.
      if (!exists(path)) return false;
      uses_.push_back({std::string(path), p.where + ": field \"" + std::string(ctx.field) + "\""});
      return true;
    };
    std::vector<std::string> errs;
    reg.read_fields(*p.component, *p.type, *p.fields, ctx, errs);
    for (auto& e : errs) error(p.where, e);
  }
  // Drops the pointers into the documents and keeps the entries from being read a second time.
  pending_.clear();
}

}  // namespace eng
