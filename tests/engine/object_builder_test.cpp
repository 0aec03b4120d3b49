// The forms content is written in by hand: layers and layer masks by name, references relative
// to the object holding them (beside the absolute form), an instance's params, a gate placed by
// its two sides alone (against what the level authoring sets), and the generated rack.
#include "engine/content/content.h"

#include "engine/content/scene_dump.h"
#include "engine/gui/text_mesh.h"
#include "engine/host/runtime.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_hooks.h"
#include "game/gate_child.h"
#include "game/create_level.h"
#include "game/gate_operation.h"
#include "game/manage_level.h"
#include "support/content_fixture.h"
#include "support/content_load.h"
#include "support/game_fixture.h"
#include "support/hook_recorder.h"
#include "support/spawn.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

namespace eng {
namespace {

namespace fs = std::filesystem;
using test_support::Files;
using test_support::LogCapture;

// Holds the two ways content can write layers. `mask` collects layers as bits and `one` holds a
// single layer number, so "Water" (layer 4) is 16 in the first and 4 in the second.
struct Layered : Component {
  int mask = 0;
  int one = 0;
};

// Covers a single object reference, a list of them, and a typed reference, where the path names an
// object and the result is that object's Layered component.
struct Pointer : Component {
  ObjectRef to;
  std::vector<ObjectRef> list;
  Ref<Layered> layered;
};

// Tells a plain field from an input. `value` can be set or bumped, while `applied` is not
// registered, so content cannot write it and it changes through "bump" alone.
struct Counter : Component {
  int value = 0;
  int applied = 0;  // how often "bump" ran
};

void register_types(Registry& reg) {
  // Both members are plain ints, so the LayerField argument is what decides whether a name becomes
  // a bit or a number.
  reg.component<Layered>("Layered").field("mask", &Layered::mask, LayerField::mask).field("one", &Layered::one, LayerField::one);
  reg.component<Pointer>("Pointer")
      .field("to", &Pointer::to)
      .field("list", &Pointer::list)
      .field("layered", &Pointer::layered);
  // "bump" adds instead of assigning, which makes the order of application visible: a template
  // value of 1 followed by a bump of 10 gives 11, while the reverse order would end at 1.
  reg.component<Counter>("Counter").field("value", &Counter::value).input("bump", [](Counter& c, const Json& j, ReadContext&) -> Result<> {
    // The type is checked before anything changes, so a refused value leaves both `value` and
    // `applied` as they were.
    if (!j.is_number_integer()) return Error{"expected an integer"};
    c.value += j.get<int>();
    ++c.applied;
    return {};
  });
}

struct ContentForms : test_support::ContentLoad {
  ContentForms() : ContentLoad(register_types) {}

  /// As ContentLoad's, with its project.json loaded when it writes one.
  Content& make(const Files& files) {
    // The base call comes first because it writes the files; the check for project.json below
    // looks in the directory it fills.
    ContentLoad::make(files);
    if (fs::exists(dir.content() / "project.json")) {
      // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
      // function returns a reference.
      EXPECT_TRUE(content->load_project());
    }
    return *content;
  }
};

// Keys are layer numbers and values their names. As mask bits the four are 1, 16, 256 and the sign
// bit, so the tests cover both ends of a 32-bit mask.
const char* project = R"({"scenes": ["s"], "layers": {"0": "Default", "4": "Water", "8": "breakable_obstacle", "31": "top"}})";

TEST_F(ContentForms, LayerMasksAndLayersReadNumbersOrTheProjectsLayerNames) {
  struct Case {
    const char* mask;
    int want;
  };
  // A list ORs together one bit per name: "breakable_obstacle" is layer 8, so 1 << 8 = 256, and
  // adding "Default" (1 << 0) gives 257. "Water" with "top" is 0x10 | 0x80000000.
  const Case masks[] = {
      {"256", 256},
      {R"(["breakable_obstacle"])", 256},
      {R"(["breakable_obstacle", "Default"])", 257},
      {R"(["Default", "breakable_obstacle", "Default"])", 257},  // a name twice is one bit
      {"[]", 0},
      {"-1", -1},  // every layer
      {R"(["top"])", INT_MIN},  // layer 31 is the sign bit, as the number -2147483648 would be
      {R"(["Water", "top"])", int(0x80000010u)},
  };
  for (const Case& c : masks) {
    SCOPED_TRACE(c.mask);
    // Every case gets its own directory and Content, since the template's text differs from case
    // to case. The registry, log and world are the fixture's and are shared.
    test_support::ContentDir files;
    // The mask is spliced in as raw JSON, so a case can be a bare number or an array of names.
    files.write({{"project.json", project},
                 {"resources/t.json", std::string(R"({"name": "T", "components": [{"type": "Layered", "fields": {"mask": )") +
                                          c.mask + "}}]}"}});
    Content local(files.content(), reg, log);
    // The layer names are defined in project.json, so it has to be loaded before a template that
    // uses them is instantiated.
    ASSERT_TRUE(local.load_project());
    GameObject* t = local.instantiate("t", world);
    ASSERT_NE(t, nullptr) << dump_log();
    EXPECT_EQ(t->get<Layered>()->mask, c.want);
    // The world outlives the loop body, so the object is removed before the next case builds
    // another "T" in it.
    world.destroy(*t);
  }

  // One layer, in a field and as an object's own layer.
  make({{"project.json", project},
        {"resources/t.json", R"({"name": "T", "layer": "breakable_obstacle", "components": [{"type": "Layered",
            "fields": {"one": "Water"}}], "children": [{"name": "C", "layer": 31, "components": [{"type": "Layered",
            "fields": {"one": 8}}]}]})"}});
  GameObject* t = content->instantiate("t", world);
  ASSERT_NE(t, nullptr) << dump_log();
  // An object's own layer and a `one` field are layer numbers and not bits: the name gives 8 here,
  // where a mask would give 256. The child below writes its layers as numbers and must read the
  // same way.
  EXPECT_EQ(t->layer, 8);
  EXPECT_EQ(t->get<Layered>()->one, 4);
  EXPECT_EQ(t->find_child("C")->layer, 31);
  EXPECT_EQ(t->find_child("C")->get<Layered>()->one, 8);
  // A mask is dumped as its number, whichever way it was written.
  EXPECT_EQ(dump_object(*t, reg)["components"][0]["fields"]["mask"], 0);
}

// The tree is Root with children A (holding A1) and B (holding B1). All of A's references start at
// A, and several name B or B1, which stand later in the file, so they can't depend on the order
// objects are read in.
TEST_F(ContentForms, RelativeReferencesResolveFromTheObjectHoldingTheComponent) {
  make({{"resources/t.json", R"({"name": "Root", "children": [
          {"name": "A", "components": [{"type": "Pointer", "fields": {"to": {"ref": "./A1"},
              "list": [{"ref": "."}, {"ref": ".."}, {"ref": "../B"}, {"ref": "./A1/../../B/B1"}, {"ref": "../../Root/B"},
                       {"ref": "Root/B/B1"}],
              "layered": {"ref": "../B/B1"}}}],
           "children": [{"name": "A1"}]},
          {"name": "B", "children": [{"name": "B1", "components": [{"type": "Layered"}]}]}]})"}});
  GameObject* root = content->instantiate("t", world);
  ASSERT_NE(root, nullptr) << dump_log();
  GameObject* a = root->find_child("A");
  GameObject* b = root->find_child("B");
  GameObject* b1 = root->find_child("B/B1");
  auto* p = a->get<Pointer>();
  EXPECT_EQ(p->to.get(), root->find_child("A/A1"));
  // An assertion, because the checks after it index the list up to 5.
  ASSERT_EQ(p->list.size(), 6u);
  EXPECT_EQ(p->list[0].get(), a) << "\".\" is the holder";
  EXPECT_EQ(p->list[1].get(), root) << "\"..\" its parent";
  EXPECT_EQ(p->list[2].get(), b);
  // From A the steps go to A1, back to A, up to Root, then down through B to B1.
  EXPECT_EQ(p->list[3].get(), b1) << "down, then up past the holder";
  // The first ".." reaches Root and the second the level above it, where "Root" is itself a name
  // to enter.
  EXPECT_EQ(p->list[4].get(), b) << "up to the file's top and in again";
  EXPECT_EQ(p->list[5].get(), b1) << "the absolute form is still read";
  // The path leads to the object B1, and the typed reference must yield the Layered on it.
  EXPECT_EQ(p->layered.get(), b1->get<Layered>());
}

TEST_F(ContentForms, ATemplatesRelativeReferencesFollowEachInstanceAndOverridesResolveInTheirFile) {
  // The same template twice under other names: each copy's references stay inside that copy,
  // and an override's relative reference starts at its target in the file holding the instance.
  make({{"resources/gun.json", R"({"name": "Gun", "components": [{"type": "Pointer", "fields": {"to": {"ref": "./Muzzle"}}}],
            "children": [{"name": "Muzzle", "components": [{"type": "Pointer", "fields": {"to": {"ref": ".."}}}]}]})"},
        {"project.json", R"({"scenes": ["s"]})"},
        {"scenes/s.json", R"({"objects": [
            {"name": "Ship", "children": [
              {"template": "gun", "name": "Left"},
              {"template": "gun", "name": "Right", "overrides": [
                {"path": "Muzzle", "components": {"Pointer": {"to": {"ref": "../../Left/Muzzle"}}}}]}]},
            {"name": "Deck", "components": [{"type": "Pointer", "fields": {"list": [{"ref": "../Ship/Right/Muzzle"}]}}]}]})"}});
  // A scene takes a longer route than a template: prepare reads it, then build runs between
  // begin_build and end_build, with `roots` passed from one to the other.
  auto scene = content->prepare("s");
  // Must stop the test on failure, because the prepared scene is dereferenced below.
  ASSERT_TRUE(scene) << scene.error();
  std::vector<GameObject*> roots;
  world.begin_build();
  const auto built = content->build(**scene, world, roots);
  ASSERT_TRUE(built) << built.error();
  world.end_build(roots);
  GameObject* left = world.find_path("Ship/Left");
  GameObject* right = world.find_path("Ship/Right");
  ASSERT_TRUE(left && right);
  // Both instances come from one template, so a reference resolved once for the template would
  // make Left and Right share a Muzzle. Each must find its own.
  EXPECT_EQ(left->get<Pointer>()->to.get(), left->find_child("Muzzle"));
  EXPECT_EQ(right->get<Pointer>()->to.get(), right->find_child("Muzzle"));
  EXPECT_EQ(left->find_child("Muzzle")->get<Pointer>()->to.get(), left);
  // The override's path starts at Right/Muzzle: up to Right, up to Ship, then down to Left and its
  // Muzzle. It replaces the template's "..", which would have given Right.
  EXPECT_EQ(right->find_child("Muzzle")->get<Pointer>()->to.get(), left->find_child("Muzzle")) << "the override's";
  const auto& deck = world.find_path("Deck")->get<Pointer>()->list;
  ASSERT_EQ(deck.size(), 1u);
  // Deck is a top-level object, so ".." takes it to the scene's top, where Ship is its neighbour.
  EXPECT_EQ(deck[0].get(), right->find_child("Muzzle"));
}

TEST_F(ContentForms, AnInstancesParamsSetItsRootsFieldsAndInputsAfterTheTemplatesAndBeforeItsOverrides) {
  // Params name a field or input without its component, so "value" has to find Counter and "mask"
  // Layered. The override has no path and so applies to the instance's root.
  make({{"resources/counter.json", R"({"name": "C", "components": [{"type": "Counter", "fields": {"value": 1}},
            {"type": "Layered"}]})"},
        {"resources/t.json", R"({"name": "T", "children": [
            {"template": "counter", "name": "set", "params": {"value": 5, "mask": 3}},
            {"template": "counter", "name": "bumped", "params": {"bump": 10}},
            {"template": "counter", "name": "overridden", "params": {"value": 5},
             "overrides": [{"components": {"Counter": {"value": 7}}}]}]})"}});
  GameObject* t = content->instantiate("t", world);
  ASSERT_NE(t, nullptr) << dump_log();
  EXPECT_EQ(t->find_child("set")->get<Counter>()->value, 5);
  EXPECT_EQ(t->find_child("set")->get<Layered>()->mask, 3) << "each param goes to the component that has it";
  Counter& bumped = *t->find_child("bumped")->get<Counter>();
  EXPECT_EQ(bumped.value, 11) << "the input sees the template's value";
  // Counts the runs themselves, so an input applied more than once is caught directly and not just
  // through the sum.
  EXPECT_EQ(bumped.applied, 1);
  // The template writes 1, the param 5 and the override 7; the last one written stays.
  EXPECT_EQ(t->find_child("overridden")->get<Counter>()->value, 7);
  // An input is applied, not kept: the dump has no value for it.
  const Json fields = dump_object(*t->find_child("bumped"), reg)["components"][0]["fields"];
  EXPECT_FALSE(fields.contains("bump")) << fields.dump();
  EXPECT_EQ(fields["value"], 11);
}

// ---------------------------------------------------------------- the gate form, on the real gate

/// The game's registry over the shipped content, with the real "level creator" at hand.
struct GateForms : ::testing::Test {
  Log log{false};
  // Member order matters: the capture needs the log to exist, and it is in place before the
  // registry, which is given the same log, is constructed.
  LogCapture logged{log};
  Registry reg{log};

  GateForms() {
    register_engine_types(reg);
    crewgun::game_hooks().register_types(reg);
  }

  // Reads the game's own content directory, so these tests follow the shipped files instead of a
  // copy that could drift from them.
  static std::string shipped(const std::string& path) { return test_support::read_file(fs::path(CREWGUN_CONTENT_DIR) / path); }

  /// The gate colours the level authoring takes: CreateLevel's red_mat and blue_mat.
  std::pair<Material, Material> authoring_colours() {
    // Takes the colours from the raw JSON without building the object. It relies on CreateLevel
    // being the first component, which the type check below confirms.
    const Json creator = Json::parse(shipped("resources/level creator.json"));
    const Json& fields = creator["components"][0]["fields"];
    EXPECT_EQ(creator["components"][0]["type"], "CreateLevel");
    Material red, blue;
    ReadContext ctx{reg, {}, {}, {}};
    EXPECT_EQ(Codec<Material>::read(red, fields["red_mat"], ctx).error(), "");
    EXPECT_EQ(Codec<Material>::read(blue, fields["blue_mat"], ctx).error(), "");
    return {red, blue};
  }

  std::string errors() const {
    std::string out;
    for (auto& l : logged.lines())
      if (l.level >= LogLevel::error) out += l.text + "\n";
    return out;
  }
};

// Builds each gate twice, once through the "left" and "right" params and once by hand, then
// compares complete dumps. Separate worlds keep the two apart while names and paths can still be
// equal.
TEST_F(GateForms, AGatePlacedByItsSidesIsWhatTheAuthoringOperationMakes) {
  const auto [red, blue] = authoring_colours();
  struct Case {
    const char* left;
    const char* right;
  };
  // Covers all four sign pairs, both ends of the number range (0 and 999), and a leading zero:
  // "-07" must give the same gate as subtracting 7.
  const Case cases[] = {{"+5", "-2"}, {"-3", "+1"}, {"+2", "+3"}, {"-1", "-1"}, {"+0", "-999"}, {"+12", "-07"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " " + c.right);
    // The form: a template whose root is the real gate placed by its sides.
    test_support::ContentDir files;
    files.write({{"resources/track/gate.json", shipped("resources/track/gate.json")},
                 {"resources/track/gate_side.json", shipped("resources/track/gate_side.json")},
                 {"resources/placed.json", std::string(R"({"template": "track/gate", "params": {"left": ")") + c.left +
                                               R"(", "right": ")" + c.right + R"("}})"}});
    Content content(files.content(), reg, log);
    World formed(log), authored(log);
    GameObject* placed = content.instantiate("placed", formed);
    ASSERT_NE(placed, nullptr) << errors();

    // The authoring operation's steps on a plain copy of the gate: each side's operation and
    // number, its label written by set_operation_gate_start, its panel blue for an addition and
    // red for a subtraction, from CreateLevel's colours.
    GameObject* gate = content.instantiate("track/gate", authored);
    ASSERT_NE(gate, nullptr) << errors();
    auto& pair = *gate->get<crewgun::GateOperation>();
    const char* sides[] = {c.left, c.right};
    for (std::size_t s = 0; s < 2; ++s) {
      crewgun::GateChild& side = *pair.childs[s].get();
      // The first character is the sign and the rest is the number, so "-07" becomes a subtraction
      // of 7.
      const bool adds = sides[s][0] == '+';
      const int nbr = std::stoi(sides[s] + 1);
      // The operation is set before the label is written: the label shows a sign, but the call
      // below is passed only the number.
      side.op_type = adds ? crewgun::operation_type::addition : crewgun::operation_type::subtraction;
      side.nbr_opeartion = nbr;
      side.set_operation_gate_start(nbr);
      side.gate_model->set_material(adds ? blue : red);
    }
    EXPECT_EQ(dump_object(*placed, reg).dump(1), dump_object(*gate, reg).dump(1));
    // What a player reads on the panels.
    const std::string shown_left = std::string(c.left[0] == '+' ? "+" : "-") + std::to_string(std::stoi(c.left + 1));
    // Equal dumps prove just that both ways agree, so the label is also checked against text
    // worked out from the case itself, such as "+5".
    EXPECT_EQ(pair.childs[0].get()->gate_text.get()->text, shown_left);
  }
}

/// A gate's dump with its own path and placement taken out, so two gates compare by what they hold.
std::string gate_contents(const GameObject& gate, const Registry& reg) {
  Json d = dump_object(gate, reg);
  // Only the gate's own entries are erased. Anything nested deeper in the dump still takes part in
  // the comparison.
  for (const char* key : {"name", "path", "position", "rotation", "scale"}) d.erase(key);
  std::string text = d.dump(1);
  // Matching up to the closing quote or a slash keeps whole path segments: for a gate at
  // "level/gate_1", text naming "level/gate_10" is left alone.
  for (const std::string end : {"\"", "/"}) {  // references into the gate: "<path>" and "<path>/..."
    const std::string from = "\"" + gate.path() + end, to = "\"GATE" + end;
    // The search resumes after the inserted text, so it ends even when the replacement contains
    // what is searched for.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  }
  return text;
}

TEST(GateForm, AGatePlacedByTheSidesTheAuthoringOperationDrewIsTheGateItMade) {
  // ManageLevel::change_math_gates on a sketched gate in the real game scene: side s adds when the
  // sketch's child 1 / child s / child 0 shows "Glass", and draws its number. The same gate
  // placed by those sides through the form must hold the same.
  test_support::StoredScene s;
  World& w = s.world();
  Registry& reg = s.run().rt().registry();
  Content& content = s.run().rt().content();
  ASSERT_NE(crewgun::CreateLevel::instance, nullptr);
  GameObject* level = crewgun::CreateLevel::instance->level();
  ASSERT_NE(level, nullptr);
  crewgun::ManageLevel& lists = *level->get<crewgun::ManageLevel>();
  // The mixed pairs matter most, since swapped sides would go unnoticed when both look the same.
  const std::pair<const char*, const char*> sketches[] = {{"Glass", "Glass"}, {"Glass", "Wood"}, {"Wood", "Glass"}, {"Wood", "Wood"}};
  for (const auto& [left, right] : sketches) {
    SCOPED_TRACE(std::string(left) + " / " + right);
    GameObject& group = w.create_object("Sketch", level);
    GameObject& sketch = w.create_object("P", &group);
    // An empty placeholder that takes index 0, so that the object holding the sides becomes child
    // 1.
    w.create_object("c0", &sketch);
    GameObject& sides = w.create_object("c1", &sketch);
    for (const char* look : {left, right})
      w.create_object("m", &w.create_object("side", &sides)).add<MeshRenderer>().set_materials({{look, glm::vec4(1), {}}});
    const std::size_t made_before = lists.gates.size();
    // The group was just added as the level's last child, so its index is the count minus one. It
    // is worked out anew on each pass because the level keeps growing.
    lists.change_math_gates(int(level->child_count()) - 1);
    // Exactly one new gate must appear; that is what makes `back()` below the gate made from this
    // sketch.
    ASSERT_EQ(lists.gates.size(), made_before + 1);
    GameObject& made = *lists.gates.back().get();

    std::string drawn[2];
    auto& pair = *made.get<crewgun::GateOperation>();
    for (std::size_t k = 0; k < 2; ++k) {
      const crewgun::GateChild& side = *pair.childs[k].get();
      EXPECT_EQ(side.op_type == crewgun::operation_type::addition, std::string(k == 0 ? left : right) == "Glass");
      // The numbers are not known beforehand, so they are read back from the gate and written in
      // the form's notation: an addition of 7 becomes "+7".
      drawn[k] = (side.op_type == crewgun::operation_type::addition ? "+" : "-") + std::to_string(side.nbr_opeartion);
    }
    // Created outside the level, so its path differs from the other gate's. That is why the
    // comparison below goes through gate_contents and not plain dumps.
    GameObject* formed = content.instantiate("track/gate", w);
    ASSERT_NE(formed, nullptr);
    Component* op = reg.component_of(*formed, reg.find("GateOperation"));
    ReadContext ctx = content.read_context();
    std::vector<std::string> errors;
    // Sets the sides on a gate that is already built, using the same two keys an instance's params
    // would use.
    reg.read_fields(*op, *reg.find("GateOperation"), Json{{"left", drawn[0]}, {"right", drawn[1]}}, ctx, errors);
    // gtest evaluates the streamed message only on failure, so `front()` is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(gate_contents(*formed, reg), gate_contents(made, reg)) << drawn[0] << " " << drawn[1];
  }
}

TEST_F(GateForms, ASideNotWrittenAsSignAndNumberIsRefused) {
  struct Case {
    const char* value;  // JSON
    const char* says;
  };
  // The first case spells out the whole message and the next ones just the echoed value. "+1000"
  // is one past the limit, and a JSON value that isn't a string gets a message without the range.
  const Case cases[] = {
      {R"("x2")", "expected \"+N\" or \"-N\" with N from 0 to 999, got \"x2\""},
      {R"("+")", "got \"+\""},
      {R"("3")", "got \"3\""},
      {R"("+-3")", "got \"+-3\""},
      {R"("--3")", "got \"--3\""},
      {R"("+1000")", "got \"+1000\""},
      {R"("+3 ")", "got \"+3 \""},
      {R"("")", "got \"\""},
      {"3", "expected \"+N\" or \"-N\", got 3"},
      {"null", "expected \"+N\" or \"-N\", got null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    test_support::ContentDir files;
    // The left side is always a valid "+1", so the error has to name "right". The value goes in as
    // raw JSON, which lets 3 and null reach the reader as they are.
    files.write({{"resources/track/gate.json", shipped("resources/track/gate.json")},
                 {"resources/track/gate_side.json", shipped("resources/track/gate_side.json")},
                 {"resources/level.json", std::string(R"({"name": "level", "children": [{"template": "track/gate",
                      "name": "gate_0", "params": {"left": "+1", "right": )") + c.value + "}}]}"}});
    Content content(files.content(), reg, log);
    World w(log);
    // The capture belongs to the fixture and keeps lines from earlier cases, so only those logged
    // after this point may satisfy the checks.
    const std::size_t before = logged.count();
    EXPECT_EQ(content.instantiate("level", w), nullptr);
    std::string text;
    const auto lines = logged.lines();
    for (std::size_t i = before; i < lines.size(); ++i) text += lines[i].text + "\n";
    // The message must lead an author to the mistake: file, object path, component, field and
    // reason.
    for (const char* part : {"resources/level.json", "\"level/gate_0\"", "\"GateOperation\"", "field \"right\"", c.says})
      EXPECT_NE(text.find(part), std::string::npos) << part << " not in:\n" << text;
  }

  // A gate without its sides cannot take the form.
  test_support::ContentDir files;
  // "+1" is well formed, so the refusal can come only from the gate having no sides. The instance
  // has no name of its own and is reported under its template's, "bare".
  files.write({{"resources/bare.json", R"({"name": "bare", "components": [{"type": "GateOperation"}]})"},
               {"resources/level.json", R"({"name": "level", "children": [{"template": "bare", "params": {"left": "+1"}}]})"}});
  Content content(files.content(), reg, log);
  World w(log);
  EXPECT_EQ(content.instantiate("level", w), nullptr);
  EXPECT_TRUE(logged.has(LogLevel::error, {"\"level/bare\"", "field \"left\"", "the gate has no side 0"})) << errors();
}

TEST_F(GateForms, TheFirstLevelsGatesShowTheirSidesInTheAuthoringColours) {
  const auto [red, blue] = authoring_colours();
  Content content(CREWGUN_CONTENT_DIR, reg, log);
  ASSERT_TRUE(content.load_project());
  World w(log);
  GameObject* level = content.instantiate("_levels/level_1", w);
  ASSERT_NE(level, nullptr) << errors();
  // Counted so that the test cannot pass by finding no gates at all.
  int gates = 0;
  // Looks at the level's grandchildren only; a gate at another depth would be neither checked nor
  // counted.
  for (std::size_t i = 0; i < level->child_count(); ++i)
    for (std::size_t j = 0; level->child(i) && j < level->child(i)->child_count(); ++j) {
      auto* pair = level->child(i)->child(j)->get<crewgun::GateOperation>();
      if (!pair) continue;
      ++gates;
      SCOPED_TRACE(level->child(i)->child(j)->path());
      for (auto& ref : pair->childs) {
        const crewgun::GateChild& side = *ref.get();
        const bool adds = side.op_type == crewgun::operation_type::addition;
        EXPECT_EQ(side.gate_text.get()->text, (adds ? "+" : "-") + std::to_string(side.nbr_opeartion));
        EXPECT_EQ(*side.gate_model.get()->material(), adds ? blue : red);
        // Stricter than the form, which accepts 0: a gate in this level must change something.
        EXPECT_GT(side.nbr_opeartion, 0);
      }
    }
  EXPECT_GE(gates, 3);
}

// ---------------------------------------------------------------- generated content

TEST(GeneratedContent, TheRackIsWhatItsGeneratorWrites) {
  // The generator is a Python script, so a machine without the interpreter skips this test and
  // does not fail it.
  if (!fs::exists(test_support::system_python())) GTEST_SKIP() << "no /usr/bin/python3";
  test_support::TempDir out("crewgun-rack");
  const test_support::Exit e = test_support::check_generator("make_rack.py", out.path());
  // The script's error output is attached, so a failure shows what it reported.
  EXPECT_EQ(e.code, 0) << e.err;
}

}  // namespace
}  // namespace eng
