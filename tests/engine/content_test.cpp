/*
 * Exercises the JSON content loader end to end: small sets of files are written into a content
 * folder, then loaded as templates, scenes or records, and the resulting objects, returned errors
 * or log lines are checked. The component and record types declared first are registered through
 * register_types, so the field names in the JSON match the members the tests read back. Apart from
 * the table of refused content, which opens its own folder and loader for each case, tests call
 * make() before they use content. Project files must be loaded before anything that uses their
 * layer or tag names, and a scene source must be set before the world starts a scene.
 */
#include "engine/content/content.h"

#include "engine/content/object_builder.h"
#include "engine/content/scene_dump.h"
#include "engine/physics/physics.h"
#include "support/content_fixture.h"
#include "support/content_load.h"
#include "support/hook_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng {
namespace {

using test_support::Files;
using test_support::Trace;

// Length of one world step. The tests step once after asking for a scene load or destroying an
// object, and check the outcome only after that step.
constexpr double dt = 1.0 / 60.0;

// ---------------------------------------------------------------- test types

enum class Mood { calm, angry };

struct Stats {  // a registered record type used as a field
  int hp = 0;
  std::string label;
};

// The defaults are part of what is tested: a record file with no "fields" object has to come back
// with number still 0, and one that gives only title and number leaves waves empty.
struct Level {  // the record type loaded by load_all / load_record
  std::string title;
  int number = 0;
  std::vector<int> waves;
};

// Serves as the target of typed references and as the taker of instance params. With a single
// field, "value", two of these on one object are enough to make a param ambiguous, and an object
// without one is enough to make a typed reference fail.
struct Other : Component {
  int value = 0;
};

/// One field of every codec kind.
struct Probe : Component {
  int i = 0;
  float f = 0;
  bool b = false;
  std::string s;
  glm::vec3 v{0};
  // The initial value shows up in the dump of a Probe with no fields given, where it must be
  // written as the name "calm" and not as a number.
  Mood mood = Mood::calm;
  // Points at an object, while the field after it points at a component. The same path can
  // therefore be valid here and refused there, when the object exists but has no Other.
  ObjectRef obj;
  Ref<Other> other;
  TemplateRef tmpl;
  AssetRef asset;
  std::vector<int> list;
  Stats stats;
  // A plain int like `i`, so the type alone cannot tell the loader to accept layer names. The
  // extra argument given at registration makes that difference.
  int layers = 0;  // a layer mask
};

/// Writes "<object name>:<hook>" into `trace` (a factory-made component takes no arguments).
Trace* hook_trace = nullptr;
struct Hooked : Component {
  void on_create() override { note("create"); }
  void on_enable() override { note("enable"); }
  // Does nothing while hook_trace is null, so a Hooked component can exist outside the one test
  // that records. The object's name is the only thing identifying the source, which means two
  // components on one object give identical entries.
  void note(const char* h) {
    if (hook_trace) hook_trace->push_back(object().name + ":" + h);
  }
};

// Maps the names used in the JSON to C++ types and members. The strings are the contract with
// every test file below: renaming one here turns good content into an "unknown field" or "unknown
// component type" error. The physics types are included because the size limits are tested on box,
// sphere and capsule colliders.
void register_types(Registry& reg) {
  register_physics_types(reg);
  reg.record<Stats>("Stats").field("hp", &Stats::hp).field("label", &Stats::label);
  reg.record<Level>("Level").field("title", &Level::title).field("number", &Level::number).field("waves", &Level::waves);
  reg.component<Other>("Other").field("value", &Other::value);
  reg.component<Hooked>("Hooked");
  // Registers one field per kind of value. For `mood` the listed names are the accepted JSON
  // texts, and in this order they also form the "expected one of calm, angry" message. `layers` is
  // marked as a mask so that it reads a number or a list of layer names.
  reg.component<Probe>("Probe")
      .field("i", &Probe::i)
      .field("f", &Probe::f)
      .field("b", &Probe::b)
      .field("s", &Probe::s)
      .field("v", &Probe::v)
      .field("mood", &Probe::mood, {{"calm", Mood::calm}, {"angry", Mood::angry}})
      .field("obj", &Probe::obj)
      .field("other", &Probe::other)
      .field("tmpl", &Probe::tmpl)
      .field("asset", &Probe::asset)
      .field("list", &Probe::list)
      .field("stats", &Probe::stats)
      .field("layers", &Probe::layers, LayerField::mask);
}

// Hands register_types to the base fixture, so the registry that the tests pass on as `reg` knows
// the types above.
struct ContentTest : test_support::ContentLoad {
  ContentTest() : ContentLoad(register_types) {}
};

/// A template "Root" with a child "Child" holding the given component entry.
std::string with_child_component(const std::string& component) {
  // The component text is pasted in as it is, so it must be one complete JSON object, or
  // deliberately wrong. "Plain" carries an Other and "Child" holds only the given component. A
  // reference to "Root/Plain" thus works for both reference fields, while "Root/Child" exists but
  // has no Other when a Probe is pasted in.
  return R"({"name": "Root", "children": [{"name": "Plain", "components": [{"type": "Other"}]},
             {"name": "Child", "components": [)" +
         component + "]}]}";
}

// ---------------------------------------------------------------- errors

/// Content that is refused: instantiating `target` (or preparing it, for a scene) builds nothing
/// and reports an error line holding every part.
struct Refusal {
  const char* what;
  // Paths are taken from content/, so an entry such as "../x.png" lands beside that folder. Cases
  // about leaving content/ use this to have a real file at the forbidden place, which rules out a
  // refusal caused merely by the file not existing.
  Files files;
  // Each part is searched for separately in the reported text. Their order is not checked, and
  // neither is any wording between them.
  std::vector<std::string> parts;
  // Name of the template or scene to load, without folder or extension: "t" means
  // resources/t.json, and with `scene` set, "s" means scenes/s.json.
  std::string target = "t";
  bool scene = false;
  // The second path is stored in the link unchanged, so it is read from the folder holding the
  // link and not from content/. For resources/t.json the target "../../outside.json" climbs out of
  // resources/ and then out of content/, reaching the file that `files` writes as
  // "../outside.json".
  std::vector<std::pair<std::string, std::string>> links = {};  ///< {link below content/, target}
};

/// A template "t": a chain of `n` templates t, c1, c2, ... each holding two instances of the next.
Files doubling_chain(int n) {
  // Gives huge object counts from few files, because every level doubles the one before. With n =
  // 3, t holds two c1 and each c1 holds two c2, a leaf: 1 + 2 + 4 = 7 objects. With n = 30 the sum
  // is 2^30 - 1 = 1073741823 objects out of 30 short files, so the limit has to act without the
  // whole tree being made first.
  Files files;
  for (int i = 0; i < n; ++i) {
    const std::string name = i == 0 ? "t" : "c" + std::to_string(i);
    // For the last template this names a file that is never written. It stays unused there, since
    // the condition below picks the leaf text when i + 1 equals n.
    const std::string next = "c" + std::to_string(i + 1);
    files.push_back({"resources/" + name + ".json",
                     i + 1 < n ? R"({"name": "N", "children": [{"template": ")" + next + R"("}, {"template": ")" + next +
                                     R"("}]})"
                               : R"({"name": "Leaf"})"});
  }
  return files;
}

// Takes the inside of the "fields" object without its braces. For example, `"i": 5.5` becomes a
// Probe on "Root/Child" whose int field gets a fraction, which is why so many cases expect
// "Root/Child" in the error.
std::string probe(const std::string& fields) {
  return with_child_component(R"({"type": "Probe", "fields": {)" + fields + "}}");
}

// Each case breaks one thing and lists what the message must name, so the person editing the JSON
// can find the place. The include cases follow child instances; the run-time cases also follow
// templates named by fields. In the pools of A and B, the field in t names b, b's child "Deep"
// names t, and t names b again, so the cycle is reported from the field's target as "b -> t -> b"
// and blamed on the field in t.
TEST_F(ContentTest, BadContentIsRefusedNamingFileObjectAndField) {
  // Values are given by position: what, files, parts, target, scene, links. A case with links must
  // therefore spell out target and scene too, even when they equal the defaults. For the relative
  // references, each ".." goes up one level from the object holding the component. From
  // "Root/Child", "../Missing" means "Root/Missing", "../.." arrives at the top of the file, where
  // there is no object to point at, and a third ".." leaves the file.
  const Refusal cases[] = {
      // Unknown names.
      {"unknown component type", {{"resources/t.json", with_child_component(R"({"type": "Nope"})")}},
       {"resources/t.json", "\"Root/Child\"", "\"Nope\"", "unknown component type"}},
      {"unknown field", {{"resources/t.json", probe(R"("nope": 1)")}},
       {"resources/t.json", "\"Root/Child\"", "\"Probe\"", "field \"nope\"", "unknown field"}},
      {"unknown layer name",
       {{"project.json", R"({"scenes": [], "layers": {"8": "Enemy"}})"},
        {"resources/t.json", R"({"name": "Root", "children": [{"name": "C", "layer": "Nope"}]})"}},
       {"resources/t.json", "\"Root/C\"", "layer", "\"Nope\""}},
      {"tag not in project.json",
       {{"project.json", R"({"scenes": [], "tags": {"2": "Player"}})"},
        {"resources/t.json", R"({"name": "Root", "children": [{"name": "C", "tag": "Hero"}]})"}},
       {"resources/t.json", "\"Root/C\"", "tag: unknown tag \"Hero\"", "the tags are \"MainCamera\", \"Player\""}},
      {"tag not a text", {{"resources/t.json", R"({"name": "Root", "tag": 2})"}},
       {"resources/t.json", "\"Root\"", "tag: expected a text"}},
      // Values of the wrong kind, one per codec.
      {"text for an int", {{"resources/t.json", probe(R"("i": "text")")}}, {"resources/t.json", "\"Root/Child\"", "field \"i\""}},
      {"fraction for an int", {{"resources/t.json", probe(R"("i": 5.5)")}}, {"resources/t.json", "\"Root/Child\"", "field \"i\""}},
      {"number for a bool", {{"resources/t.json", probe(R"("b": 1)")}}, {"resources/t.json", "\"Root/Child\"", "field \"b\""}},
      {"short vector", {{"resources/t.json", probe(R"("v": [1, 2])")}}, {"resources/t.json", "\"Root/Child\"", "field \"v\""}},
      {"unknown enumerator", {{"resources/t.json", probe(R"("mood": "sleepy")")}},
       {"resources/t.json", "\"Root/Child\"", "field \"mood\"", "expected one of calm, angry", "\"sleepy\""}},
      {"number for a text", {{"resources/t.json", probe(R"("s": 7)")}}, {"resources/t.json", "\"Root/Child\"", "field \"s\""}},
      {"bad list item", {{"resources/t.json", probe(R"("list": [1, "x"])")}},
       {"resources/t.json", "\"Root/Child\"", "field \"list\""}},
      {"bad record field", {{"resources/t.json", probe(R"("stats": {"hp": "lots"})")}},
       {"resources/t.json", "\"Root/Child\"", "field \"stats\""}},
      {"bare path for a reference", {{"resources/t.json", probe(R"("obj": "Root/Plain")")}},
       {"resources/t.json", "\"Root/Child\"", "field \"obj\""}},
      // Dangling references.
      {"reference to a missing object", {{"resources/t.json", probe(R"("obj": {"ref": "Root/Missing"})")}},
       {"resources/t.json", "\"Root/Child\"", "field \"obj\"", "dangling reference", "Root/Missing"}},
      {"reference to an object without the type", {{"resources/t.json", probe(R"("other": {"ref": "Root/Child"})")}},
       {"resources/t.json", "\"Root/Child\"", "field \"other\"", "no component of the field's type"}},
      // Relative references, from the object holding the component ("Root/Child" here).
      {"relative reference to a missing object", {{"resources/t.json", probe(R"("obj": {"ref": "../Missing"})")}},
       {"resources/t.json", "\"Root/Child\"", "field \"obj\"", "dangling reference", "\"../Missing\"", "\"Root/Missing\""}},
      {"relative reference leaving the file", {{"resources/t.json", probe(R"("obj": {"ref": "../../../Root"})")}},
       {"resources/t.json", "\"Root/Child\"", "field \"obj\"", "\"../../../Root\" leaves the file", "\"Root/Child\""}},
      {"relative reference to the file's top", {{"resources/t.json", probe(R"("obj": {"ref": "../.."})")}},
       {"resources/t.json", "field \"obj\"", "names the file's top"}},
      {"relative reference leaving the file from a list",
       {{"resources/t.json", R"({"name": "Root", "components": [{"type": "Probe", "fields": {"list": []}}],
            "children": [{"name": "Child", "components": [{"type": "Probe", "fields": {"other": {"ref": "../.."}}}]}]})"}},
       {"resources/t.json", "\"Root/Child\"", "field \"other\"", "names the file's top"}},
      {"relative reference from an override, in the file holding the instance",
       {{"resources/gun.json", R"({"name": "Gun", "children": [{"name": "Muzzle", "components": [{"type": "Probe"}]}]})"},
        {"resources/t.json", R"({"name": "Ship", "children": [{"template": "gun",
            "overrides": [{"path": "Muzzle", "components": {"Probe": {"obj": {"ref": "../../../../Gun"}}}}]}]})"}},
       {"resources/t.json", "\"Ship/Gun/Muzzle\"", "field \"obj\"", "leaves the file", "\"Ship/Gun/Muzzle\""}},
      // Layer masks by name.
      {"unknown layer name in a mask",
       {{"project.json", R"({"scenes": [], "layers": {"8": "breakable_obstacle"}})"},
        {"resources/t.json", probe(R"("layers": ["Default", "breakable"])")}},
       {"resources/t.json", "\"Root/Child\"", "field \"layers\"", "item 1: unknown layer \"breakable\"",
        "\"breakable_obstacle\""}},
      {"layer mask holding a number among names", {{"resources/t.json", probe(R"("layers": ["Default", 8])")}},
       {"resources/t.json", "field \"layers\"", "item 1: expected a layer name"}},
      {"layer mask of one name", {{"resources/t.json", probe(R"("layers": "Default")")}},
       {"resources/t.json", "field \"layers\"", "expected a layer mask (a number or a list of layer names)"}},
      {"layer mask beyond an int", {{"resources/t.json", probe(R"("layers": 4294967296)")}},
       {"resources/t.json", "field \"layers\"", "expected a layer mask"}},
      {"object layer beyond 31", {{"resources/t.json", R"({"name": "Root", "children": [{"name": "C", "layer": 32}]})"}},
       {"resources/t.json", "\"Root/C\"", "layer: expected 0-31 or a layer name", "32"}},
      // An instance's params: each goes to the one root component that has it.
      {"param no root component takes",
       {{"resources/gun.json", R"({"name": "Gun", "components": [{"type": "Other"}], "children": [{"name": "Muzzle",
            "components": [{"type": "Probe"}]}]})"},
        {"resources/t.json", R"({"name": "Ship", "children": [{"template": "gun", "params": {"i": 3}}]})"}},
       {"resources/t.json", "\"Ship/Gun\"", "params: \"i\": no component of the template's root takes it"}},
      {"param two root components take",
       {{"resources/gun.json", R"({"name": "Gun", "components": [{"type": "Other"}, {"type": "Other"}]})"},
        {"resources/t.json", R"({"name": "Ship", "children": [{"template": "gun", "params": {"value": 3}}]})"}},
       {"resources/t.json", "\"Ship/Gun\"", "params: \"value\" is a field of both Other and Other"}},
      {"param of a bad value",
       {{"resources/gun.json", R"({"name": "Gun", "components": [{"type": "Other"}]})"},
        {"resources/t.json", R"({"name": "Ship", "children": [{"template": "gun", "params": {"value": "three"}}]})"}},
       {"resources/t.json", "\"Ship/Gun\"", "params: component \"Other\"", "field \"value\"", "expected an integer"}},
      {"params not an object",
       {{"resources/gun.json", R"({"name": "Gun"})"},
        {"resources/t.json", R"({"name": "Ship", "children": [{"template": "gun", "params": [1]}]})"}},
       {"resources/t.json", "\"Ship/Gun\"", "params: expected {\"name\": value}"}},
      {"params in an override",
       {{"resources/gun.json", R"({"name": "Gun", "components": [{"type": "Other"}]})"},
        {"resources/t.json", R"({"name": "Ship", "children": [{"template": "gun", "overrides": [{"params": {"value": 3}}]}]})"}},
       {"resources/t.json", "\"Ship/Gun\"", "\"params\" belongs on the instance"}},
      {"params on a plain object", {{"resources/t.json", R"({"name": "Root", "params": {"value": 1}})"}},
       {"resources/t.json", "\"Root\"", "unknown key \"params\""}},
      {"reference to a missing template", {{"resources/t.json", probe(R"("tmpl": {"template": "ghost"})")}},
       {"resources/t.json", "\"Root/Child\"", "field \"tmpl\"", "dangling reference", "ghost"}},
      {"reference to a missing asset", {{"resources/t.json", probe(R"("asset": {"asset": "sprites/ghost.png"})")}},
       {"resources/t.json", "\"Root/Child\"", "field \"asset\"", "dangling reference", "sprites/ghost.png"}},
      {"asset outside content/", {{"../x.png", "png"}, {"resources/t.json", probe(R"("asset": {"asset": "../x.png"})")}},
       {"resources/t.json", "\"Root/Child\"", "field \"asset\"", "../x.png"}},
      {"template outside content/", {{"x.json", R"({"name": "X"})"}, {"resources/t.json", probe(R"("tmpl": {"template": "../x"})")}},
       {"resources/t.json", "\"Root/Child\"", "field \"tmpl\"", "../x"}},
      // Files that cannot be read.
      {"broken JSON", {{"resources/t.json", R"({"name": "Root", )"}}, {"resources/t.json", "not valid JSON"}},
      {"number beyond double", {{"resources/t.json", R"({"name": "Root", "position": [1e400, 0, 0]})"}},
       {"resources/t.json", "not valid JSON"}},
      {"instance of a broken template",
       {{"resources/broken.json", R"({"name": "Root", )"},
        {"resources/t.json", R"({"name": "Outer", "children": [{"template": "broken"}]})"}},
       {"resources/t.json", "\"Outer\"", "resources/broken.json", "not valid JSON"}},
      {"instance of a missing template",
       {{"resources/t.json", R"({"name": "Root", "children": [{"name": "Slot", "children": [{"template": "ghost"}]}]})"}},
       {"resources/t.json", "\"Root/Slot\"", "template \"ghost\" not found"}},
      {"missing template", {}, {"template \"ghost\" not found"}, "ghost"},
      // Overrides.
      {"override of a missing child",
       {{"resources/gun.json", R"({"name": "Gun", "children": [{"name": "Muzzle"}]})"},
        {"resources/t.json", R"({"name": "A", "children": [{"template": "gun",
            "overrides": [{"path": "Barrel", "components": {"Other": {"value": 1}}}]}]})"}},
       {"resources/t.json", "\"A/Gun/Barrel\"", "override of a missing object"}},
      {"override of a missing component",
       {{"resources/gun.json", R"({"name": "Gun", "children": [{"name": "Muzzle"}]})"},
        {"resources/t.json", R"({"name": "B", "children": [{"template": "gun",
            "overrides": [{"path": "Muzzle", "components": {"Other": {"value": 1}}}]}]})"}},
       {"resources/t.json", "\"B/Gun/Muzzle\"", "\"Other\"", "no such component"}},
      // Templates that include themselves.
      {"template including itself", {{"resources/t.json", R"({"name": "Loop", "children": [{"template": "t"}]})"}},
       {"resources/t.json", "\"Loop\"", "template \"t\" includes itself (t -> t)"}},
      {"two templates including each other",
       {{"resources/t.json", R"({"name": "A", "children": [{"template": "b"}]})"},
        {"resources/b.json", R"({"name": "B", "children": [{"template": "t"}]})"}},
       {"resources/b.json", "\"B\"", "template \"t\" includes itself (t -> b -> t)"}},
      // Templates named by fields are instantiated at run time (pools): a cycle through them never ends.
      {"pool of its own template",
       {{"resources/t.json", R"({"name": "Pool", "components": [{"type": "Probe", "fields": {"tmpl": {"template": "t"}}}]})"}},
       {"resources/t.json", "\"Pool\"", "\"Probe\"", "field \"tmpl\"", "template \"t\" instantiates itself at run time (t -> t)"}},
      {"pool of a template that includes the pool",
       {{"resources/t.json", R"({"name": "Pool", "components": [{"type": "Probe", "fields": {"tmpl": {"template": "shell"}}}]})"},
        {"resources/shell.json", R"({"name": "Shell", "children": [{"template": "t"}]})"}},
       {"resources/t.json", "\"Pool\"", "field \"tmpl\"", "template \"shell\" instantiates itself at run time (shell -> shell)"}},
      {"pools of each other's template",
       {{"resources/t.json", R"({"name": "A", "components": [{"type": "Probe", "fields": {"tmpl": {"template": "b"}}}]})"},
        {"resources/b.json", R"({"name": "B", "children": [{"name": "Deep",
            "components": [{"type": "Probe", "fields": {"tmpl": {"template": "t"}}}]}]})"}},
       {"resources/t.json", "\"A\"", "field \"tmpl\"", "template \"b\" instantiates itself at run time (b -> t -> b)"}},
      {"pool set by an override",
       {{"resources/pool.json", R"({"name": "Pool", "components": [{"type": "Probe"}]})"},
        {"resources/t.json", R"({"name": "T", "children": [{"template": "pool",
            "overrides": [{"components": {"Probe": {"tmpl": {"template": "t"}}}}]}]})"}},
       {"resources/t.json", "\"T/Pool\"", "field \"tmpl\"", "template \"t\" instantiates itself at run time (t -> t)"}},
      {"scene holding a pool of a self-instantiating template",
       {{"resources/p.json", R"({"name": "P", "components": [{"type": "Probe", "fields": {"tmpl": {"template": "p"}}}]})"},
        {"scenes/s.json", R"({"objects": [{"name": "Spawner", "components": [{"type": "Probe", "fields": {"tmpl": {"template": "p"}}}]}]})"}},
       {"scenes/s.json", "\"Spawner\"", "field \"tmpl\"", "template \"p\" instantiates itself at run time (p -> p)"}, "s", true},
      // Sizes: positions, scales and sizes outside the world, more objects than one build may make.
      {"position beyond the world", {{"resources/t.json", R"({"name": "Root", "children": [{"name": "Far", "position": [3e38, 0, 0]}]})"}},
       {"resources/t.json", "\"Root/Far\"", "position: outside the world", "3e+38"}},
      {"scale beyond the world", {{"resources/t.json", R"({"name": "Root", "scale": [1, 3e38, 1]})"}},
       {"resources/t.json", "\"Root\"", "scale: too large"}},
      {"position of an instance beyond the world",
       {{"resources/gun.json", R"({"name": "Gun"})"},
        {"resources/t.json", R"({"name": "Root", "children": [{"template": "gun", "position": [0, 0, -2e5]}]})"}},
       {"resources/t.json", "\"Root/Gun\"", "position: outside the world"}},
      {"collider size beyond the world",
       {{"resources/t.json", with_child_component(R"({"type": "BoxCollider", "fields": {"size": [1, 1e20, 1]}})")}},
       {"resources/t.json", "\"Root/Child\"", "\"BoxCollider\"", "field \"size\"", "too large", "1e+20"}},
      {"collider centre beyond the world",
       {{"resources/t.json", with_child_component(R"({"type": "SphereCollider", "fields": {"center": [0, 0, 1e6]}})")}},
       {"resources/t.json", "\"Root/Child\"", "\"SphereCollider\"", "field \"center\"", "outside the world"}},
      {"collider radius beyond the world",
       {{"resources/t.json", with_child_component(R"({"type": "CapsuleCollider", "fields": {"radius": -1e5}})")}},
       {"resources/t.json", "\"Root/Child\"", "\"CapsuleCollider\"", "field \"radius\"", "too large"}},
      {"a template chain that doubles 30 times", doubling_chain(30),
       {"the build makes more than " + std::to_string(ObjectBuilder::max_objects) + " objects"}},
      // Links inside content/ that lead outside it.
      {"template linked to a file outside content/", {{"../outside.json", R"({"name": "Out"})"}},
       {"template \"t\": not a path inside content/"}, "t", false, {{"resources/t.json", "../../outside.json"}}},
      {"template in a folder linked outside content/", {{"../ext/t.json", R"({"name": "Out"})"}},
       {"template \"ext/t\": not a path inside content/"}, "ext/t", false, {{"resources/ext", "../../ext"}}},
      {"asset linked outside content/",
       {{"../x.png", "png"}, {"resources/t.json", probe(R"("asset": {"asset": "sprites/x.png"})")}},
       {"resources/t.json", "field \"asset\"", "dangling reference", "sprites/x.png"}, "t", false,
       {{"sprites/x.png", "../../x.png"}}},
      {"scene linked outside content/", {{"../s.json", R"({"objects": []})"}},
       {"scene \"s\": not a path inside content/"}, "s", true, {{"scenes/s.json", "../../s.json"}}},
  };
  // All cases run in one test and share the fixture's world, registry and log, so what one case
  // leaves behind could affect the next. The folder and the loader are made anew each time, and
  // the log is read from a mark taken within the case.
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case. With a shared one, a project.json or a t.json from an earlier
    // case would still be there, and a case about a missing template could find one.
    test_support::ContentDir files;
    files.write(c.files);
    for (const auto& [link, target] : c.links) {
      // Some cases write nothing below resources/ or scenes/ except the link itself, so its parent
      // folder may not exist yet, and creating a link does not create folders.
      std::filesystem::create_directories((files.content() / link).parent_path());
      std::filesystem::create_symlink(target, files.content() / link);
    }
    // Hides the fixture's member of the same name on purpose of scope: from here to the end of the
    // loop body `content` is a local object reading this case's folder, while it still reports to
    // the fixture's log.
    Content content(files.content(), reg, log);
    // Layer and tag names come from the project file, so it has to be loaded before the target
    // that uses them. Cases without one skip this step, as their errors do not depend on project
    // names. A failure here ends the whole test and not just the case.
    if (std::filesystem::exists(files.content() / "project.json")) {
      ASSERT_TRUE(content.load_project());
    }
    // Taken after the project is loaded, so only lines written while building the target count.
    // The log goes on growing over the cases, and many of them expect the same parts, such as
    // "Root/Child" or "resources/t.json", which an older line would satisfy.
    const std::size_t logged_before = logged.count();
    std::string text;
    if (c.scene) {
      // Preparing a scene hands its error back in the result, so the text comes from there and not
      // from the log.
      const auto prepared = content.prepare(c.target);
      EXPECT_FALSE(prepared);
      text = prepared.error();
    } else {
      EXPECT_EQ(content.instantiate(c.target, world), nullptr);
      // As the world is shared, a count of zero also proves that no earlier template case left
      // objects behind.
      EXPECT_EQ(world.object_count(), 0u) << "a template with an error is not built at all";
      // Lines below error level are left out, so a warning or a note cannot supply an expected
      // part. The rest are joined into one text, which is then searched as a whole.
      const auto lines = logged.lines();
      for (std::size_t i = logged_before; i < lines.size(); ++i)
        if (lines[i].level >= LogLevel::error) text += lines[i].text + "\n";
    }
    // An expectation and not an assertion, so one run shows every part that is absent, each with
    // the full text it was searched in.
    for (const auto& part : c.parts) EXPECT_NE(text.find(part), std::string::npos) << part << " not in:\n" << text;
  }
}

TEST_F(ContentTest, ReferencesToExistingTargetsResolve) {
  // The counterpart of the dangling cases: the same four kinds of reference, now with targets that
  // exist. The image file holds just the letters "png", so resolving an asset reference cannot
  // depend on decoding it.
  make({{"sprites/coin.png", "png"},
        {"resources/exists.json", R"({"name": "E"})"},
        {"resources/good.json", probe(R"("obj": {"ref": "Root/Plain"}, "other": {"ref": "Root/Plain"},
            "tmpl": {"template": "exists"}, "asset": {"asset": "sprites/coin.png"})")}});
  GameObject* good = content->instantiate("good", world);
  ASSERT_NE(good, nullptr) << dump_log();
  auto* p = good->find_child("Child")->get<Probe>();
  // Both fields were given the same path, "Root/Plain". One yields the object and the next one the
  // Other component on that object, chosen by the field's type.
  EXPECT_EQ(p->obj.get(), good->find_child("Plain"));
  EXPECT_EQ(p->other.get(), good->find_child("Plain")->get<Other>());
  // The references keep the names as written in the JSON: a template without its folder and
  // extension, an asset with both.
  EXPECT_EQ(p->tmpl.path, "exists");
  EXPECT_EQ(p->asset.path, "sprites/coin.png");
}

TEST_F(ContentTest, TemplatesNamingEachOtherWithoutACycleLoad) {
  // A pool of a template that holds a pool of a third: a chain, not a cycle; and a template named
  // twice (a diamond) is no cycle either.
  make({{"resources/gun.json", R"({"name": "Gun", "components": [{"type": "Probe", "fields": {"tmpl": {"template": "bullet"}}}],
            "children": [{"name": "Spare", "components": [{"type": "Probe", "fields": {"tmpl": {"template": "shell"}}}]}]})"},
        {"resources/bullet.json", R"({"name": "Bullet", "components": [{"type": "Probe", "fields": {"tmpl": {"template": "shell"}}}]})"},
        {"resources/shell.json", R"({"name": "Shell"})"},
        {"resources/edge.json", R"({"name": "Edge", "position": [-100000, 0, 100000], "scale": [10000, -10000, 1],
            "components": [{"type": "BoxCollider", "fields": {"size": [10000, 1, 1], "center": [0, -100000, 0]}}]})"}});
  // Here gun names bullet, bullet names shell, and gun's child "Spare" names shell as well. Shell
  // is thus reached along two routes, but no route comes back to a template it started from. A
  // check that only remembered visited templates, without regard to the current route, would
  // refuse this.
  GameObject* gun = content->instantiate("gun", world);
  ASSERT_NE(gun, nullptr) << dump_log();
  EXPECT_EQ(gun->get<Probe>()->tmpl.path, "bullet");
  ASSERT_NE(content->instantiate("bullet", world), nullptr) << dump_log();
  // Every number in edge.json sits exactly on a limit: 100000 for positions and collider centres,
  // 10000 for scales and collider sizes, with negative values measured by their magnitude. The
  // limits are therefore inclusive; changing a comparison to a strict one fails here.
  EXPECT_NE(content->instantiate("edge", world), nullptr) << "the bounds of the world are inside it" << dump_log();
}

TEST_F(ContentTest, SceneWithAnErrorIsNotBuiltAndTheCurrentSceneStays) {
  // In bad.json the valid object "Fine" comes before the broken one. If objects were built while
  // the file was being checked, "Fine" would already be in the world when the error in "Leaf"
  // turned up.
  make({{"project.json", R"({"scenes": ["good", "bad"]})"},
        {"scenes/good.json", R"({"objects": [{"name": "Keeper", "components": [{"type": "Probe"}]}]})"},
        {"scenes/bad.json", R"({"objects": [{"name": "Fine"},
            {"name": "Root", "children": [{"name": "Leaf", "components": [{"type": "Probe", "fields": {"b": 3}}]}]}]})"}});
  ASSERT_TRUE(content->load_project());
  // The world finds scenes by name through this source, so it has to be set before start() and
  // load().
  world.scenes().set_source(content.get());
  ASSERT_TRUE(world.start("good"));
  // Returns true although the scene is broken: the request is accepted here, and the outcome is
  // visible only after the next step. Callers cannot take this result as proof that the scene was
  // loaded.
  ASSERT_TRUE(world.scenes().load("bad"));
  world.step(dt);
  EXPECT_EQ(world.scenes().active_name(), "good");
  EXPECT_NE(world.find("Keeper"), nullptr);
  EXPECT_EQ(world.find("Fine"), nullptr) << "no object of a bad scene is built";
  // The one object is "Keeper", which shows that the old scene was neither emptied nor mixed with
  // parts of the new one.
  EXPECT_EQ(world.object_count(), 1u);
  EXPECT_TRUE(error_has({"bad", "scenes/bad.json", "\"Root/Leaf\"", "\"Probe\"", "field \"b\""})) << dump_log();
}

// ---------------------------------------------------------------- nested templates

TEST_F(ContentTest, NestedInstancesTakeOverridesAndResolveReferencesInTheirOwnFile) {
  // The value on the left gun's "Muzzle" is set at three depths: 5 in gun.json, 9 by the override
  // in ship.json and 42 by the one in the scene. The right gun's "Muzzle" has no override and must
  // stay at 5 throughout. Both instances get new names, so later paths use "LeftGun" and
  // "RightGun" in place of "Gun".
  make({
      {"resources/gun.json", R"({"name": "Gun",
          "components": [{"type": "Probe", "fields": {"i": 1, "s": "gun", "obj": {"ref": "Gun/Muzzle"}}}],
          "children": [{"name": "Muzzle", "components": [{"type": "Other", "fields": {"value": 5}}]}]})"},
      {"resources/ship.json", R"({"name": "Ship",
          "components": [{"type": "Probe", "fields": {"other": {"ref": "Ship/Hull"}}}],
          "children": [
            {"name": "Hull", "components": [{"type": "Other", "fields": {"value": 1}}]},
            {"template": "gun", "name": "LeftGun", "position": [1, 2, 3], "active": false,
             "overrides": [{"path": "", "components": {"Probe": {"i": 2}}},
                           {"path": "Muzzle", "components": {"Other": {"value": 9}}}]},
            {"template": "gun", "name": "RightGun",
             "overrides": [{"components": {"Probe": {"obj": {"ref": "Ship/Hull"},
                                                     "other": {"ref": "Ship/LeftGun/Muzzle"}}}}]}]})"},
      {"project.json", R"({"scenes": ["level"], "tags": {"9": "fleet"}})"},
      {"scenes/level.json", R"({"objects": [
          {"template": "ship", "name": "Fleet", "tag": "fleet",
           "overrides": [{"path": "LeftGun/Muzzle", "components": {"Other": {"value": 42}}}]},
          {"name": "Player", "components": [{"type": "Probe", "fields": {"obj": {"ref": "Fleet/RightGun/Muzzle"}}}]}]})"},
  });

  GameObject* ship = content->instantiate("ship", world);
  ASSERT_NE(ship, nullptr) << dump_log();
  GameObject* left = ship->find_child("LeftGun");
  GameObject* right = ship->find_child("RightGun");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  // Root keys of the instance override the template's.
  EXPECT_EQ(left->transform.local_position, glm::vec3(1, 2, 3));
  // Set to false by the instance in ship.json. The other instance gives no such key and remains
  // active, as checked next.
  EXPECT_FALSE(left->active_self());
  EXPECT_TRUE(right->active_self());
  // Fields: the override wins, the rest is the template's.
  auto* lp = left->get<Probe>();
  // The override names only `i`, so the template's `s` must survive it: overrides merge field by
  // field and do not replace the whole component.
  EXPECT_EQ(lp->i, 2);
  EXPECT_EQ(lp->s, "gun");
  EXPECT_EQ(left->find_child("Muzzle")->get<Other>()->value, 9);
  // Both guns come from the same template, so this fails if an override changes shared template
  // data and not just its own instance.
  EXPECT_EQ(right->find_child("Muzzle")->get<Other>()->value, 5);
  // The template's own reference resolves inside its instance.
  EXPECT_EQ(lp->obj.get(), left->find_child("Muzzle"));
  // An override's references resolve in the file holding the instance (by the instance's new name).
  auto* rp = right->get<Probe>();
  EXPECT_EQ(rp->i, 1);
  // The template's own "Gun/Muzzle" is replaced by a path that exists only in ship.json, where the
  // override is written.
  EXPECT_EQ(rp->obj.get(), ship->find_child("Hull"));
  // The path goes through "LeftGun", the sibling's instance name, and then into that instance's
  // own children.
  EXPECT_EQ(rp->other.get(), left->find_child("Muzzle")->get<Other>());
  EXPECT_EQ(ship->get<Probe>()->other.get(), ship->find_child("Hull")->get<Other>());

  // Two levels deep, from a scene.
  ASSERT_TRUE(content->load_project());
  // Needed before start(), which looks up "level" through it.
  world.scenes().set_source(content.get());
  ASSERT_TRUE(world.start("level")) << dump_log();
  GameObject* fleet = world.find_path("Fleet");
  ASSERT_NE(fleet, nullptr);
  EXPECT_EQ(content->tags().name(fleet->tag), "fleet");
  // The outermost file wins: 42 from the scene beats 9 from ship.json, which beats 5 from
  // gun.json.
  EXPECT_EQ(world.find_path("Fleet/LeftGun/Muzzle")->get<Other>()->value, 42);
  EXPECT_EQ(world.find_path("Fleet/RightGun/Muzzle")->get<Other>()->value, 5);
  EXPECT_EQ(world.find_path("Player")->get<Probe>()->obj.get(), world.find_path("Fleet/RightGun/Muzzle"));
  // The override in ship.json says "Ship/Hull", yet the instance is called "Fleet" in this scene.
  // References inside a template have to be bound to the objects of that instance; searching the
  // world for the written path would find nothing under that name here.
  EXPECT_EQ(world.find_path("Fleet/RightGun")->get<Probe>()->obj.get(), world.find_path("Fleet/Hull"));
}

// ---------------------------------------------------------------- hooks

TEST_F(ContentTest, InstantiateRunsCreateAndEnableOfActiveComponentsInHierarchyOrderBeforeReturning) {
  // Covers a component on an active object, a disabled component, an inactive object and a child
  // below an inactive object, so the trace shows which of these states stop which hook.
  make({{"resources/t.json", R"({"name": "Root", "components": [{"type": "Hooked"}],
          "children": [
            {"name": "A", "components": [{"type": "Hooked"}, {"type": "Hooked", "enabled": false}],
             "children": [{"name": "A1", "components": [{"type": "Hooked"}]}]},
            {"name": "Off", "active": false, "components": [{"type": "Hooked"}],
             "children": [{"name": "OffChild", "components": [{"type": "Hooked"}]}]},
            {"name": "B", "components": [{"type": "Hooked"}]}]})"}});
  Trace trace;
  hook_trace = &trace;
  GameObject* root = content->instantiate("t", world);
  // Cleared before the assertion, which may leave the function early. The trace is a local, and
  // the global pointer would otherwise outlive it.
  hook_trace = nullptr;
  ASSERT_NE(root, nullptr) << dump_log();
  // "A:create" appears twice because A has two components; the second is disabled, so it is
  // created but gets no enable. "Off" and "OffChild" give no entries at all, since being inactive
  // also holds back create. Each component finishes both hooks before the next one begins, and A1
  // comes before B because children are visited before the next sibling.
  EXPECT_EQ(trace, (Trace{"Root:create", "Root:enable", "A:create", "A:enable", "A:create", "A1:create", "A1:enable",
                          "B:create", "B:enable"}));
}

// ---------------------------------------------------------------- records

TEST_F(ContentTest, LoadAllReturnsRecordsOfTheTypeInFileNameOrderSkippingOthersAndBadFiles) {
  // Only a, b and f should come back. The others each fail for their own reason: c has another
  // type, d is broken JSON, e has a text for a number, notes.txt is not a JSON file and g lies in
  // a subfolder, which is not searched. File b is listed before a, so the expected order cannot
  // come from the order of writing.
  make({{"resources/levels/b.json", R"({"type": "Level", "fields": {"title": "two", "number": 2, "waves": [3, 4]}})"},
        {"resources/levels/a.json", R"({"type": "Level", "fields": {"title": "one", "number": 1}})"},
        {"resources/levels/c.json", R"({"type": "Ad", "fields": {"key": "x"}})"},
        {"resources/levels/d.json", R"({"type": "Level", )"},
        {"resources/levels/e.json", R"({"type": "Level", "fields": {"number": "five"}})"},
        {"resources/levels/f.json", R"({"type": "Level"})"},
        {"resources/levels/notes.txt", "not a record"},
        {"resources/levels/sub/g.json", R"({"type": "Level", "fields": {"number": 7}})"}});
  const auto levels = content->load_all<Level>("levels");
  // An assertion, because the lines below index up to levels[2].
  ASSERT_EQ(levels.size(), 3u) << dump_log();
  EXPECT_EQ(levels[0].title, "one");
  EXPECT_EQ(levels[0].number, 1);
  EXPECT_EQ(levels[1].title, "two");
  EXPECT_EQ(levels[1].waves, (std::vector<int>{3, 4}));
  EXPECT_EQ(levels[2].number, 0) << "a record without fields keeps its defaults";
  EXPECT_TRUE(error_has({"resources/levels/d.json", "not valid JSON"}));
  EXPECT_TRUE(error_has({"resources/levels/e.json", "field \"number\""}));
  EXPECT_FALSE(error_has({"c.json"})) << "a record of another type is skipped quietly";

  // A folder that does not exist gives an empty list, so callers need no check of their own before
  // asking.
  EXPECT_TRUE(content->load_all<Level>("nowhere").empty());
}

TEST_F(ContentTest, LoadRecordReadsOneAndLogsAMissingOrForeignOne) {
  make({{"resources/levels/a.json", R"({"type": "Level", "fields": {"title": "one", "number": 1}})"},
        {"resources/levels/c.json", R"({"type": "Ad"})"}});
  // The path is given below resources/ and without the extension. An empty result stands for every
  // kind of failure; the reason is found only in the log.
  auto one = content->load_record<Level>("levels/a");
  ASSERT_TRUE(one.has_value()) << dump_log();
  EXPECT_EQ(one->title, "one");

  EXPECT_FALSE(content->load_record<Level>("levels/missing"));
  EXPECT_TRUE(error_has({"resources/levels/missing.json"}));
  // A record of another type is an error here, whereas load_all passes over it quietly: a folder
  // may hold mixed records, but a single named file is expected to be the right one.
  EXPECT_FALSE(content->load_record<Level>("levels/c"));
  EXPECT_TRUE(error_has({"resources/levels/c.json", "not a Level record"}));
}

// ---------------------------------------------------------------- paths

TEST_F(ContentTest, PathsOutsideContentAreRefused) {
  // Each refused path would name a real file of the right kind if it were followed.
  make({{"y.json", R"({"name": "Y"})"},        // a template beside resources/
        {"x.json", R"({"objects": []})"},      // a scene beside scenes/
        {"r.json", R"({"type": "Level"})"},    // a record beside resources/
        {"levels/a.json", R"({"type": "Level"})"},
        {"../y.json", R"({"name": "Y"})"},     // beside content/
        {"../x.png", "png"},
        {"resources/y.json", R"({"name": "Y"})"},
        {"resources/sub/y.json", R"({"name": "Y"})"},
        {"scenes/x.json", R"({"objects": []})"},
        {"sprites/x.png", "png"}});
  // An absolute path that, with the extension added, is a real template inside resources/. It must
  // still be refused, so the rule concerns the form of the path and not only where it ends up.
  const std::string abs_template = (dir.content() / "resources" / "y").string();
  // "sub/../../y" starts in a real subfolder but ends at y.json beside resources/, so a look at
  // the first part of a path is not enough. "sub\y" would name resources/sub/y.json if a backslash
  // counted as a separator. c_str() gives all entries of the list one type, const char*, which the
  // loop needs in order to deduce it.
  for (const std::string bad : {"../y", "../../y", "sub/../../y", "/y", abs_template.c_str(), "sub\\y", "\\y"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(content->template_exists(bad));
    EXPECT_EQ(content->instantiate(bad, world), nullptr);
  }
  const std::string abs_scene = (dir.content() / "scenes" / "x").string();
  // The same forms for scenes, whose base folder is scenes/: "../x" would lead to the x.json
  // beside it.
  for (const std::string bad : {"../x", "/x", abs_scene.c_str(), "sub\\x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(content->scene_exists(bad));
    const auto prepared = content->prepare(bad);
    EXPECT_FALSE(prepared);
    // A refused path must also come with an explanation, since prepare() reports through its
    // result.
    EXPECT_FALSE(prepared.error().empty());
  }
  const std::string abs_asset = (dir.content() / "sprites" / "x.png").string();
  // Asset paths start at content/ itself and include the extension, so here a single ".." already
  // leaves the content folder.
  for (const std::string bad : {"../x.png", "sprites/../../x.png", "/sprites/x.png", abs_asset.c_str(), "sprites\\x.png"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(content->asset_file(bad).has_value());
  }
  EXPECT_FALSE(content->load_record<Level>("../r"));
  // The folder named here does hold a Level record, so an empty list can only come from refusing
  // the path.
  EXPECT_TRUE(content->load_all<Level>("../levels").empty());
  EXPECT_EQ(world.object_count(), 0u);
  // The same files by their proper paths.
  EXPECT_TRUE(content->template_exists("y"));
  // Shows that subfolders as such are allowed; only the backslash form of the same path was
  // refused above.
  EXPECT_TRUE(content->template_exists("sub/y"));
  EXPECT_TRUE(content->scene_exists("x"));
  EXPECT_TRUE(content->asset_file("sprites/x.png").has_value());
}

TEST_F(ContentTest, SymbolicLinksAreFollowedOnlyWhileTheyStayInsideContent) {
  namespace fs = std::filesystem;
  make({{"../outside/y.json", R"({"name": "Out"})"},
        {"../outside/r.json", R"({"type": "Level", "fields": {"number": 9}})"},
        {"../outside/x.png", "png"},
        {"../outside/project.json", R"({"scenes": ["x"]})"},
        {"resources/shared/y.json", R"({"name": "In"})"},
        {"resources/levels/a.json", R"({"type": "Level", "fields": {"number": 1}})"},
        {"sprites/x.png", "png"}});
  // A link's target is read from the folder the link is in. resources/out.json with
  // "../../outside/y.json" therefore climbs out of resources/ and content/, while
  // resources/in.json with "shared/y.json" stays within resources/.
  const fs::path c = dir.content();
  fs::create_symlink("../../outside/y.json", c / "resources/out.json");
  // Links a whole folder, so in "ext/y" the last part is an ordinary file and only a folder on the
  // way is a link. Checking just the final file for being a link would miss this.
  fs::create_symlink("../../outside", c / "resources/ext");
  fs::create_symlink("../../outside/r.json", c / "resources/levels/b.json");
  fs::create_symlink("../outside/x.png", c / "sprites/out.png");
  fs::create_symlink("../outside/project.json", c / "project.json");
  fs::create_symlink("shared/y.json", c / "resources/in.json");
  fs::create_symlink("shared", c / "resources/alias");
  fs::create_symlink("x.png", c / "sprites/in.png");

  EXPECT_FALSE(content->template_exists("out"));
  EXPECT_FALSE(content->template_exists("ext/y"));
  EXPECT_EQ(content->instantiate("out", world), nullptr);
  EXPECT_FALSE(content->asset_file("sprites/out.png").has_value());
  EXPECT_FALSE(content->load_record<Level>("ext/r"));
  EXPECT_FALSE(content->load_record<Level>("levels/b"));
  const auto levels = content->load_all<Level>("levels");
  ASSERT_EQ(levels.size(), 1u) << "the linked record outside is skipped";
  EXPECT_EQ(levels[0].number, 1);
  // Listing a folder has to apply the rule to the folder itself: "ext" leads to a place with a
  // valid Level record, yet nothing may be returned.
  EXPECT_TRUE(content->load_all<Level>("ext").empty());
  // The project file is held to the same rule, even though its name is fixed and not chosen by any
  // content.
  EXPECT_FALSE(content->load_project());
  // Checked before the successful builds below, which do add objects to the world.
  EXPECT_EQ(world.object_count(), 0u);

  // Links that stay inside are fine, and so is a content root that is itself a link.
  GameObject* in = content->instantiate("in", world);
  ASSERT_NE(in, nullptr) << dump_log();
  EXPECT_EQ(in->name, "In");
  EXPECT_NE(content->instantiate("alias/y", world), nullptr);
  EXPECT_TRUE(content->asset_file("sprites/in.png").has_value());
  // With the root itself being a link, the resolved path of every file lies under a different
  // folder than the root as given. The root must be resolved as well before the two are compared,
  // or all content would seem to be outside.
  fs::create_symlink(c, c.parent_path() / "linked");
  Content linked(c.parent_path() / "linked", reg, log);
  EXPECT_NE(linked.instantiate("shared/y", world), nullptr) << dump_log();
  EXPECT_TRUE(linked.asset_file("sprites/x.png").has_value());
  // Reaching the same folder through a link must not loosen the rule: the link leading out is
  // still refused.
  EXPECT_FALSE(linked.template_exists("out"));
}

// ---------------------------------------------------------------- layers

TEST_F(ContentTest, LayersByNameFromProjectJson) {
  // Covers three ways to give a layer: a name from the project file (8 and 9), a name the project
  // does not define ("UI", which comes out as 5), and a plain number that needs no name.
  make({{"project.json", R"({"scenes": [], "layers": {"8": "Enemy", "9": "Bullet"}})"},
        {"resources/t.json", R"({"name": "Root", "layer": "Enemy",
            "children": [{"name": "B", "layer": "Bullet"}, {"name": "U", "layer": "UI"}, {"name": "N", "layer": 3}]})"}});
  // Must come before instantiate(), as "Enemy" and "Bullet" are known only from this file.
  ASSERT_TRUE(content->load_project()) << dump_log();
  EXPECT_EQ(content->layers().index("Enemy"), 8);
  GameObject* root = content->instantiate("t", world);
  ASSERT_NE(root, nullptr) << dump_log();
  EXPECT_EQ(root->layer, 8);
  EXPECT_EQ(root->find_child("B")->layer, 9);
  EXPECT_EQ(root->find_child("U")->layer, 5);
  EXPECT_EQ(root->find_child("N")->layer, 3);
}

TEST_F(ContentTest, TagsByNameFromProjectJsonAndWrittenByNameInTheDump) {
  // "MainCamera" moves off the engine's id, which takes another name: checked on the whole table.
  make({{"project.json", R"({"scenes": [], "tags": {"9": "MainCamera", "1": "Eye", "7": "Enemy"}})"},
        {"resources/t.json", R"({"name": "Root", "tag": "Enemy",
            "children": [{"name": "Cam", "tag": "Eye"}, {"name": "None"}, {"name": "Blank", "tag": ""}]})"}});
  ASSERT_TRUE(content->load_project()) << dump_log();
  // dump_object() below is given the object and the registry but not the content, so the project's
  // tag names are put into the world that holds the object.
  world.tags() = content->tags();
  GameObject* root = content->instantiate("t", world);
  ASSERT_NE(root, nullptr) << dump_log();
  EXPECT_EQ(root->tag, Tag{7});
  // Id 1 was renamed to "Eye", so a tag written as "Eye" must still equal the engine's constant.
  // Code comparing against the constant keeps working after the rename.
  EXPECT_EQ(root->find_child("Cam")->tag, Tags::main_camera) << "the engine's tag keeps its id under a new name";
  EXPECT_EQ(content->tags().find("MainCamera"), Tag{9});
  EXPECT_EQ(root->find_child("None")->tag, Tags::untagged);
  // An empty text and an absent key mean the same thing: no tag.
  EXPECT_EQ(root->find_child("Blank")->tag, Tags::untagged);
  root->find_child("None")->tag = Tag{12};  // set by code, named nowhere
  const Json dump = dump_object(*root, reg);
  EXPECT_EQ(dump["tag"], "Enemy");
  EXPECT_EQ(dump["children"][0]["tag"], "Eye");
  // Id 12 has no name in the table, so the number itself is written and the value is not lost from
  // the dump. An untagged object, in contrast, is written as an empty text, as the next check
  // shows.
  EXPECT_EQ(dump["children"][1]["tag"], 12);
  EXPECT_EQ(dump["children"][2]["tag"], "");
}

TEST_F(ContentTest, BadTagTablesAreRefusedByName) {
  // The tables cover a wrong overall shape, an index that is no number, one that is too large, a
  // name that is no text, a name for the reserved id 0, and a name used for two ids. In the last
  // table "MainCamera" is given to 5 while 1 still has it. The tag test above moves the same name
  // to 9 without error, because its table gives 1 another name.
  const struct {
    const char* project;
    const char* error;
  } cases[] = {
      {R"({"scenes": [], "tags": ["Player"]})", "project.json: tags: expected {\"index\": \"name\"}"},
      {R"({"scenes": [], "tags": {"x": "Player"}})", "project.json: tags: bad entry \"x\""},
      {R"({"scenes": [], "tags": {"256": "Player"}})", "project.json: tags: bad entry \"256\""},
      {R"({"scenes": [], "tags": {"2": 5}})", "project.json: tags: bad entry \"2\""},
      {R"({"scenes": [], "tags": {"0": "Untagged"}})", "tag 0 is the untagged one"},
      {R"({"scenes": [], "tags": {"2": "Player", "3": "Player"}})", "\"Player\" names both 2 and 3"},
      {R"({"scenes": [], "tags": {"5": "MainCamera"}})", "\"MainCamera\" names both 1 and 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.project);
    // Writes a new project.json for each case before it is loaded. The expected messages all
    // differ and none contains another, so a line from one case cannot be mistaken for that of the
    // next.
    make({{"project.json", c.project}});
    EXPECT_FALSE(content->load_project());
    EXPECT_TRUE(error_has({c.error})) << dump_log();
  }
}

// ---------------------------------------------------------------- scene dump

TEST_F(ContentTest, SceneDumpWritesEveryFieldWithReferencesAsPathsOrNull) {
  // "P" gives every Probe field a value other than its default, so a field the dump failed to read
  // would stand out, and "Empty" gives none, to show how unset fields are written.
  make({{"sprites/coin.png", "png"},
        {"resources/other.json", R"({"name": "O"})"},
        {"resources/t.json", R"({"name": "Root", "position": [1, 2, 3], "children": [
            {"name": "Target", "components": [{"type": "Other", "fields": {"value": 4}}]},
            {"name": "P", "components": [{"type": "Probe", "fields": {
              "i": 3, "f": 0.5, "b": true, "s": "hi", "v": [1, 2, 3], "mood": "angry",
              "obj": {"ref": "Root/Target"}, "other": {"ref": "Root/Target"}, "tmpl": {"template": "other"},
              "asset": {"asset": "sprites/coin.png"}, "list": [1, 2], "stats": {"hp": 9, "label": "x"},
              "layers": ["Default", "Water"]}}]},
            {"name": "Empty", "components": [{"type": "Probe"}]}]})"}});
  GameObject* root = content->instantiate("t", world);
  ASSERT_NE(root, nullptr) << dump_log();

  const Json dump = dump_world(world, reg);
  // Children are nested in their parent's entry, so the list holds only the root.
  ASSERT_EQ(dump["objects"].size(), 1u);
  const Json& r = dump["objects"][0];
  EXPECT_EQ(r["path"], "Root");
  EXPECT_EQ(r["position"], Json::array({1.0, 2.0, 3.0}));
  const Json& p = r["children"][1];
  EXPECT_EQ(p["path"], "Root/P");
  ASSERT_EQ(p["components"].size(), 1u);
  EXPECT_EQ(p["components"][0]["type"], "Probe");
  // Some values are written differently from how they were read. Object and component references
  // become a bare path, where the input had {"ref": ...}, while templates and assets keep their
  // wrapped form. The mask turns from names into a number: "Default" and "Water" set bits 0 and 4,
  // so 1 + 16 = 17.
  const Json expected = Json::parse(R"({"i": 3, "f": 0.5, "b": true, "s": "hi", "v": [1.0, 2.0, 3.0], "mood": "angry",
      "obj": "Root/Target", "other": "Root/Target", "tmpl": {"template": "other"},
      "asset": {"asset": "sprites/coin.png"}, "list": [1, 2], "stats": {"hp": 9, "label": "x"}, "layers": 17})");
  // Compares the whole object, so an extra field fails as well as a lost or wrong one. A new field
  // in Probe therefore has to be added to the input and to the expected text.
  EXPECT_EQ(p["components"][0]["fields"], expected) << p["components"][0]["fields"].dump();
  const Json& empty = r["children"][2]["components"][0]["fields"];
  // Unset fields must be written too, not left out, so both probes have the same number of
  // entries.
  EXPECT_EQ(empty.size(), expected.size()) << "every registered field appears";
  EXPECT_TRUE(empty["obj"].is_null());
  EXPECT_TRUE(empty["other"].is_null());
  EXPECT_TRUE(empty["tmpl"].is_null());
  EXPECT_TRUE(empty["asset"].is_null());
  EXPECT_EQ(empty["mood"], "calm");

  // "P" still holds two references into this object, one to it and one to its Other component. The
  // step that follows lets the destruction take effect before they are dumped again.
  world.destroy(*root->find_child("Target"));
  world.step(dt);
  // "P" is looked up by name, as its position among the children may have changed. The result is
  // kept as a value, unlike the references into `dump` above, because the dump it is taken from is
  // gone at the end of this statement.
  const Json after = dump_object(*root->find_child("P"), reg)["components"][0]["fields"];
  // References to something destroyed must read as null, exactly like ones that were never set,
  // and not as the old path.
  EXPECT_TRUE(after["obj"].is_null()) << after.dump();
  EXPECT_TRUE(after["other"].is_null()) << after.dump();
}

}  // namespace
}  // namespace eng
