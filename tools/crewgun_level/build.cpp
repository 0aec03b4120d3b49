// `build`: a sketched level through ManageLevel's authoring operations in the real engine, written
// out as a level file. The sketch is a level object whose children are groups of placeholders;
// a group's name says which operation replaces them (see group_operations), anything else stays.
// Objects made from templates are written as instances of those templates, with overrides for
// the fields the operation changed (a gate's operations, labels and colours).
#include "engine/content/content.h"
#include "engine/content/file_write.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/create_level.h"
#include "game/manage_level.h"
#include "tools/crewgun_level/commands.h"
#include "tools/crewgun_level/level_scan.h"
#include "tools/crewgun_level/session.h"

#include <functional>
#include <map>
#include <ostream>
#include <unordered_map>
#include <unordered_set>

namespace crewgun::level_tool {

namespace {

// Turns a sketch into a level file by letting the engine change a live copy of it and then writing
// down the result. The sketch's JSON is kept beside the live tree: operations change the tree,
// while a callback records what they make in a map of Made entries keyed by object id. The
// renaming step and Writer both read that map, to tell made objects from sketched ones. The order
// matters: operations, removal of placeholders, renaming, writing, then a trial load of the JSON
// before it reaches the disk.
struct GroupOperation {
  const char* group;  ///< the child's name, or its first word
  void (ManageLevel::*run)(int);
};
constexpr GroupOperation group_operations[] = {
    {"Breakables", &ManageLevel::change_breakable_obstacle},
    {"Obstacles", &ManageLevel::change_obstacles},
    {"Gates", &ManageLevel::change_math_gates},
    {"Money", &ManageLevel::change_money},
    {"Stickmen", &ManageLevel::change_collect_stickman},
    {"Finish", &ManageLevel::change_finish},
    {"TurnPlatform", &ManageLevel::change_turn_platform},
};

// The first table entry that matches wins, and null means the group is left alone. The pointer
// refers to the constant table, so it stays valid for as long as the caller keeps it.
const GroupOperation* operation_for(const std::string& name) {
  for (const GroupOperation& g : group_operations) {
    const std::string key = g.group;
    // The space keeps a longer word from matching: "Gates" and "Gates left" both pick the gate
    // operation, "GatesLeft" picks none.
    if (name == key || name.rfind(key + " ", 0) == 0) return &g;
  }
  return nullptr;
}

// An object an operation made, with its fields as they were when it was made (its creation hooks
// had run): what the operation changed afterwards is written as overrides.
struct Made {
  std::string from;  ///< template path
  std::string path;  ///< its path when it was made
  // Compared with the state at writing time, so "active" is written only when it has changed since
  // creation.
  bool active = true;
  // The key "" is the object itself, and "a/b" is child b of its child a. The vectors keep
  // component order, because Writer::diff pairs old and new components by index.
  std::map<std::string, std::vector<std::pair<const eng::TypeInfo*, eng::Json>>> fields;  ///< by sub-path
};

// Records this object's components under `sub`, then recurses into the children with their names
// appended. Writer::diff builds its keys the same way, so the two must stay in step.
void snapshot(const eng::Registry& reg, eng::GameObject& o, const std::string& sub, Made& m) {
  auto& comps = m.fields[sub];
  for (auto& c : o.components())
    if (const eng::TypeInfo* t = reg.of(*c)) comps.emplace_back(t, reg.write_fields(*c, *t));
  for (std::size_t i = 0; i < o.child_count(); ++i)
    if (eng::GameObject* ch = o.child(i)) snapshot(reg, *ch, sub.empty() ? ch->name : sub + "/" + ch->name, m);
}

eng::Json vec(const glm::vec3& v) {
  auto r = [](float f) {
    // Four decimals absorb the noise of widening a float: 0.1f becomes 0.10000000149 as a double
    // and is written as 0.1.
    const double d = std::round(double(f) * 10000.0) / 10000.0;
    return d == 0.0 ? 0.0 : d;  // no "-0"
  };
  return eng::Json::array({r(v.x), r(v.y), r(v.z)});
}

// Rewrites the written reference paths of `j` that start at `from` to start at `to`.
void rebase(eng::Json& j, const std::string& from, const std::string& to) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // Only whole path segments match. With `from` as "lvl/gate", "lvl/gate/left" is rewritten but
    // "lvl/gate2" is not.
    if (s == from || s.rfind(from + "/", 0) == 0) j = to + s.substr(from.size());
  } else if (j.is_structured()) {
    // Iterating an object gives its values, so field names are never rewritten.
    for (auto& v : j) rebase(v, from, to);
  }
}

// A written reference path ("level/a/b") back in content form ({"ref": ...}).
void as_refs(eng::Json& j, const std::string& level) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // Run this once on a given value: a second pass would find the string inside the finished
    // {"ref": ...} and wrap it again.
    if (s == level || s.rfind(level + "/", 0) == 0) j = eng::Json{{"ref", s}};
  } else if (j.is_structured()) {
    for (auto& v : j) as_refs(v, level);
  }
}

class Writer {
 public:
  Writer(const eng::Registry& registry, std::unordered_map<eng::ObjectId, Made>& made, std::string level)
      : registry_(registry), made_(made), level_(std::move(level)) {}

  // Walks the sketch's description and the live object side by side. Plain keys are copied from
  // the description; the list of children is rebuilt from what is alive now.
  eng::Json object(const eng::Json& desc, eng::GameObject& live) {
    if (desc.contains("template")) return desc;  // an instance in the sketch stays as written
    eng::Json out = eng::Json::object();
    for (auto& [k, v] : desc.items())
      if (k != "children") out[k] = v;
    eng::Json children = eng::Json::array();
    const eng::Json* authored = desc.contains("children") && desc["children"].is_array() ? &desc["children"] : nullptr;
    // Sketched children are matched to live ones by index, so live slot 2 is written from the
    // third description. A destroyed child that is still in the list is skipped but uses up its
    // slot, which keeps the ones behind it matched.
    for (std::size_t i = 0; i < live.child_count(); ++i) {
      eng::GameObject* c = live.child(i);
      if (!c || c->is_destroyed()) continue;
      // The map is asked first, because a made object may sit at an index that also has a sketched
      // description. A live child that is neither made nor within the sketched range is left out.
      if (auto it = made_.find(c->id()); it != made_.end()) children.push_back(instance(*c, it->second));
      else if (authored && i < authored->size()) children.push_back(object((*authored)[i], *c));
    }
    // An authored "children" array survives even when it ends up empty; an object that had none
    // gets the key only if something was made under it.
    if (!children.empty() || authored) out["children"] = std::move(children);
    return out;
  }

 private:
  eng::Json instance(eng::GameObject& o, const Made& m) {
    eng::Json out = eng::Json::object();
    out["template"] = m.from;
    out["name"] = o.name;
    out["position"] = vec(o.transform.local_position);
    const glm::vec3 e = o.transform.local_euler();
    // Rotation and scale are left out when they are within a small tolerance of zero and of one.
    if (glm::length(e) > 1e-4f) out["rotation"] = vec(e);
    if (glm::length(o.transform.local_scale - glm::vec3(1.0f)) > 1e-5f) out["scale"] = vec(o.transform.local_scale);
    if (o.active_self() != m.active) out["active"] = o.active_self();
    eng::Json overrides = eng::Json::array();
    diff(o, "", m, overrides);
    if (!overrides.empty()) out["overrides"] = std::move(overrides);
    return out;
  }

  // Compares the live components with the snapshot taken at creation and adds one override entry
  // for an object with changes, parents before children.
  void diff(eng::GameObject& live, const std::string& sub, const Made& m, eng::Json& overrides) {
    auto before = m.fields.find(sub);
    eng::Json comps = eng::Json::object();
    const auto& lc = live.components();
    // With no snapshot under this sub-path the loop does not run, but the children are still
    // visited.
    for (std::size_t k = 0; before != m.fields.end() && k < lc.size() && k < before->second.size(); ++k) {
      const eng::TypeInfo* t = registry_.of(*lc[k]);
      // A pair is compared only if both sides have the same type; otherwise the field names would
      // not correspond.
      if (!t || t != before->second[k].first) continue;
      eng::Json was = before->second[k].second;
      // The snapshot holds paths from before the renaming, so unchanged references into the object
      // itself would look changed without this. The object's present path is the live path minus
      // `sub` and its slash: "lvl/Gates/gate_0/left" has 21 characters, less 4 and 1 leaves the 16
      // of "lvl/Gates/gate_0".
      rebase(was, m.path, live.path().substr(0, live.path().size() - sub.size() - (sub.empty() ? 0 : 1)));
      eng::Json now = registry_.write_fields(*lc[k], *t);
      eng::Json changed = eng::Json::object();
      for (auto& [name, value] : now.items())
        if (!was.contains(name) || was[name] != value) changed[name] = value;
      if (changed.empty()) continue;
      // Conversion comes after the comparison, because the snapshot holds references as plain path
      // strings and a converted one would never equal them.
      as_refs(changed, level_);
      comps[t->name] = std::move(changed);
    }
    if (!comps.empty()) overrides.push_back({{"path", sub}, {"components", std::move(comps)}});
    for (std::size_t i = 0; i < live.child_count(); ++i)
      if (eng::GameObject* c = live.child(i)) diff(*c, sub.empty() ? c->name : sub + "/" + c->name, m, overrides);
  }

  const eng::Registry& registry_;
  std::unordered_map<eng::ObjectId, Made>& made_;
  std::string level_;
};

// ManageLevel's lists as the registry writes them (every list it declares, in order), each
// reference back in content form; the placeholders are not written.
eng::Json lists_of(const eng::Registry& registry, const ManageLevel& m, const std::string& level) {
  // References are written as paths made of the current names, so the lists must be read after the
  // renaming.
  eng::Json f = registry.write_fields(m, *registry.of(m));
  as_refs(f, level);
  f["removed_list"] = eng::Json::array();
  return f;
}

}  // namespace

int build_level(const BuildOptions& o, std::ostream& out, std::ostream& err) {
  auto sketch = read_json_file(o.sketch);
  if (!sketch) {
    err << "crewgun-level build: " << sketch.error() << "\n";
    return 1;
  }
  // The object test comes first, since looking up a key in any other JSON type throws; a missing
  // name reads as null and fails the string test. A sketch that is itself an instance is refused
  // because Writer::object hands instances back unchanged.
  if (!sketch->is_object() || !(*sketch)["name"].is_string() || sketch->contains("template")) {
    err << "crewgun-level build: " << o.sketch.string() << ": expected a level object with a \"name\"\n";
    return 1;
  }
  ToolSession session(o.content, o.seed);
  if (!session.ok()) {
    err << "crewgun-level build: " << session.error() << "\n";
    return 1;
  }
  eng::Runtime& rt = session.runtime();
  eng::World& world = rt.world();
  // Loading the object is not enough; the static instance has to be set as well before any
  // operation runs.
  if (!session.content().instantiate("level creator", world) || !CreateLevel::instance) {
    err << "crewgun-level build: the level creator (resources/level creator.json) does not load\n";
    for (auto& e : session.take_errors()) err << "  " << e << "\n";
    return 1;
  }
  BuiltFile built = build_json(session.content(), world, *sketch, o.sketch.filename().string(), true);
  if (!built.root || !built.errors.empty()) {
    err << "crewgun-level build: the sketch does not load:\n";
    for (auto& e : built.errors) err << "  " << e << "\n";
    return 1;
  }
  eng::GameObject& level = *built.root;
  ManageLevel* lists = level.get<ManageLevel>();
  // A sketch without a ManageLevel gets one here, and its entry is added to the written components
  // further down.
  if (!lists) lists = &level.add<ManageLevel>();

  std::unordered_map<eng::ObjectId, Made> made;
  std::unordered_set<eng::ObjectId> replaced;
  // Must be set before the first operation. The snapshot is taken inside the call, so later
  // changes to the object show up as differences.
  lists->on_replaced = [&](eng::GameObject& m, const eng::TemplateRef& from, eng::GameObject& placeholder) {
    Made& entry = made[m.id()];
    entry.from = from.path;
    entry.path = m.path();
    entry.active = m.active_self();
    snapshot(session.registry(), m, "", entry);
    replaced.insert(placeholder.id());
  };
  // Names and operations are settled before anything runs, so changes the operations make to the
  // level cannot alter which ones are chosen.
  std::vector<std::pair<std::string, const GroupOperation*>> groups;
  for (std::size_t i = 0; i < level.child_count(); ++i)
    if (eng::GameObject* c = level.child(i)) groups.emplace_back(c->name, operation_for(c->name));
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (!groups[i].second) continue;
    // Only entries this operation appended are examined: if the list grows from 3 to 5, those at 3
    // and 4 are checked against the placeholders that were replaced.
    const std::size_t before = lists->removed_list.size();
    (lists->*(groups[i].second->run))(int(i));
    for (std::size_t k = before; k < lists->removed_list.size(); ++k)
      if (eng::GameObject* p = lists->removed_list[k].get(); p && !replaced.count(p->id())) {
        err << "warning: " << p->path() << ": no template for this placeholder; it is removed\n";
      }
  }
  // Errors collected by the session are reported but do not stop the build; the trial load decides
  // that.
  for (auto& e : session.take_errors()) err << "crewgun-level build: " << e << "\n";
  // Has to follow the loop, whose warnings still need the placeholders' paths.
  lists->remove_all_old();
  // The callback refers to local maps that are destroyed before the session and its world, so it
  // must not outlive this step.
  lists->on_replaced = nullptr;

  // Unique names under each parent, so every list entry is a path: "coin_0", "coin_1", ...
  std::function<void(eng::GameObject&)> rename = [&](eng::GameObject& parent) {
    std::map<std::string, int> used;
    for (std::size_t i = 0; i < parent.child_count(); ++i) {
      eng::GameObject* c = parent.child(i);
      if (!c || c->is_destroyed()) continue;
      // The counter is keyed by the name before the suffix, so two coins and a barrel become
      // coin_0, coin_1 and barrel_0. Objects inside a made one are not entered: their names must
      // still match the sub-paths of the snapshot.
      if (made.count(c->id())) c->name = c->name + "_" + std::to_string(used[c->name]++);
      else rename(*c);
    }
  };
  rename(level);

  Writer writer(session.registry(), made, level.name);
  eng::Json file = writer.object(*sketch, level);
  eng::Json components = eng::Json::array();
  bool listed = false;
  if (file.contains("components") && file["components"].is_array())
    for (auto& c : file["components"]) {
      if (c.is_object() && c.value("type", "") == "ManageLevel") {
        // Any fields the sketch gave this component are replaced as a whole by the live lists.
        c["fields"] = lists_of(session.registry(), *lists, level.name);
        listed = true;
      }
      components.push_back(c);
    }
  if (!listed) components.insert(components.begin(), eng::Json{{"type", "ManageLevel"}, {"fields", lists_of(session.registry(), *lists, level.name)}});
  eng::Json ordered = eng::Json::object();
  ordered["name"] = file["name"];
  for (auto& [k, v] : file.items())
    if (k != "name" && k != "components" && k != "children") ordered[k] = v;
  ordered["components"] = std::move(components);
  if (file.contains("children")) ordered["children"] = file["children"];

  // The level must load as it will be written; a file that would not is not written.
  eng::Log quiet(false);
  eng::World scratch(quiet);
  scratch.layers() = session.content().layers();
  // Loads the JSON itself rather than reusing the live level, so a mistake made while writing is
  // caught here too.
  BuiltFile check = build_json(session.content(), scratch, ordered, o.output.filename().string(), false);
  if (!check.root || !check.errors.empty()) {
    err << "crewgun-level build: the level made does not load, so it is not written:\n";
    for (auto& e : check.errors) err << "  " << e << "\n";
    return 1;
  }
  if (auto written = eng::write_file(o.output, ordered.dump(2) + "\n"); !written) {
    err << "crewgun-level build: " << written.error() << "\n";
    return 1;
  }

  // Counts what the reloaded level holds, not the session's live one. Faults found here are only
  // notes: the file is already written and the status stays 0.
  const LevelScan scan = scan_level(*check.root, read_player_setup(o.content));
  out << "wrote " << o.output.string() << ": " << made.size() << " objects from templates";
  for (int k = 0; k < kind_count; ++k)
    if (const int n = scan.count(Kind(k))) out << ", " << n << " " << kind_name(Kind(k));
  out << "\n";
  for (auto& fault : scan.faults) err << "note: " << fault << "\n";
  return 0;
}

}  // namespace crewgun::level_tool
