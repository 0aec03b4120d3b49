// Math gates: a pair of panels built in code beside the real game scene's track, and the first
// gate of the real track, passed by the player's own collider.
#include "engine/gui/text_mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/game_manager.h"
#include "game/gate_child.h"
#include "game/gate_operation.h"
#include "game/gun_controller.h"
#include "game/player_controller.h"
#include "support/content_fixture.h"
#include "support/dump_view.h"
#include "support/game_fixture.h"
#include "support/spawn.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace crewgun {
namespace {

class GateScene : public test_support::StoredScene {
 public:
  explicit GateScene(int stored_crew = 1)
      : StoredScene([stored_crew](GameManager& gm) { gm.set_count_stickman(stored_crew); }) {}
};

struct Pair {
  GateOperation* gate;
  GateChild* left;
  GateChild* right;
};

// Two panels side by side at x = 40 (off the track), each with a trigger volume, a label and a
// mesh; the pair's "used" material is grey.
Pair make_gate(eng::World& w, operation_type left_op, int left_n, operation_type right_op, int right_n) {
  eng::GameObject& root = w.create_object("gate");
  root.transform.set_position({40, 0, 0});
  GateOperation& gate = root.add<GateOperation>();
  gate.material = {"used", {0.5f, 0.5f, 0.5f, 0.5f}, {}};
  auto panel = [&](const char* name, float x, operation_type op, int n) {
    eng::GameObject& o = w.create_object(name, &root);
    o.transform.local_position = {x, 0, 0};
    eng::BoxCollider& box = o.add<eng::BoxCollider>();
    box.is_trigger = true;
    box.size = {2, 3, 0.4f};
    GateChild& c = o.add<GateChild>();
    c.gate_parent_script = &gate;
    c.op_type = op;
    c.nbr_opeartion = n;
    c.gate_text = &w.create_object("label", &o).add<eng::TextMesh>();
    eng::MeshRenderer& mesh = w.create_object("panel", &o).add<eng::MeshRenderer>();
    mesh.set_materials({{"addition", {0, 0, 1, 0.5f}, {}}});
    c.gate_model = &mesh;
    gate.childs.emplace_back(&c);
    return &c;
  };
  GateChild* l = panel("left", -1, left_op, left_n);
  GateChild* r = panel("right", 1, right_op, right_n);
  return {&gate, l, r};
}

// Puts the player's collider across the panels at local x, for the next physics step.
void touch(GateScene& s, float x) { s.player().transform().set_position({40 + x, 0, -0.5f}); }

const std::string& material_of(GateChild& c) { return c.gate_model->material()->name; }

TEST(Gate, AnAdditionAddsItsNumberOnceWithOneSoundAndOnePulse) {
  GateScene s;
  Pair g = make_gate(s.world(), operation_type::addition, 3, operation_type::subtraction, 2);
  s.run().frames(1);
  touch(s, -1.5f);  // the left panel only
  s.run().frames(1);
  EXPECT_EQ(s.player().count_stickman, 4);
  EXPECT_EQ(s.player().current_gun()->count_active_stickman, 3) << "gun 0 holds 3, gun 1 needs a skin";
  EXPECT_FALSE(g.gate->active);
  EXPECT_EQ(material_of(*g.left), "used");
  EXPECT_EQ(material_of(*g.right), "addition");
  ASSERT_EQ(s.sounds().plays().size(), 1u);
  EXPECT_EQ(s.sounds().plays()[0].clip, "gate_gain");
  EXPECT_EQ(s.pulses().pulses().size(), 1u);
  // The other panel stays inert.
  touch(s, 1.5f);
  s.run().frames(2);
  EXPECT_EQ(s.player().count_stickman, 4);
  EXPECT_EQ(material_of(*g.right), "addition");
}

TEST(Gate, AGainAndALossEachPlayTheirOwnChimeNotABlocksSound) {
  for (const auto& [op, clip] : {std::pair{operation_type::addition, "gate_gain"},
                                 std::pair{operation_type::subtraction, "gate_loss"}}) {
    SCOPED_TRACE(clip);
    GateScene s(4);
    make_gate(s.world(), op, 1, op, 1);
    s.run().frames(1);
    touch(s, -1.5f);
    s.run().frames(1);
    ASSERT_EQ(s.sounds().plays().size(), 1u) << "no \"breakable\" or \"crunch\" beside the chime";
    EXPECT_EQ(s.sounds().plays()[0].clip, clip);
  }
}

TEST(Gate, StraddlingBothPanelsAppliesOnlyTheFirstTouched) {
  GateScene s(4);  // 5 on the rack
  Pair g = make_gate(s.world(), operation_type::subtraction, 1, operation_type::addition, 3);
  s.run().frames(1);
  touch(s, 0.0f);  // across both: the left panel joined the physics world first
  s.run().frames(1);
  EXPECT_EQ(s.player().count_stickman, 4);
  EXPECT_EQ(material_of(*g.left), "used");
  EXPECT_EQ(material_of(*g.right), "addition");
  EXPECT_EQ(s.sounds().plays().size(), 1u);
}

TEST(Gate, ASubtractionBeyondTheCrewLosesTheRunAndStillCountsDown) {
  GateScene s(4);  // 5 on the rack, gun 0 showing 3
  s.player().game_run = true;
  make_gate(s.world(), operation_type::subtraction, 6, operation_type::addition, 1);
  s.run().frames(1);
  touch(s, -1.5f);
  s.run().frames(1);
  EXPECT_EQ(s.player().count_stickman, -1);
  EXPECT_FALSE(s.player().game_run);
  EXPECT_TRUE(s.player().is_finish);
  EXPECT_EQ(s.pulses().pulses().size(), 1u) << "one pulse for the pass, however large";
}

TEST(Gate, ZeroOrLessChangesNoCrewButThePanelIsUsed) {
  for (int n : {0, -2}) {
    GateScene s;
    Pair g = make_gate(s.world(), operation_type::addition, n, operation_type::addition, 1);
    s.run().frames(1);
    touch(s, -1.5f);
    s.run().frames(1);
    EXPECT_EQ(s.player().count_stickman, 1) << n;
    EXPECT_EQ(material_of(*g.left), "used");
    EXPECT_FALSE(g.gate->active);
  }
}

TEST(Gate, OnlyThePlayersColliderOpensIt) {
  GateScene s;
  Pair g = make_gate(s.world(), operation_type::addition, 2, operation_type::addition, 1);
  eng::GameObject& crate = s.world().create_object("crate");
  crate.transform.set_position({39, 1, 0});
  crate.add<eng::BoxCollider>();
  s.run().frames(2);
  EXPECT_TRUE(g.gate->active);
  EXPECT_EQ(s.player().count_stickman, 1);
}

TEST(Gate, TheLabelShowsTheSignAndTheNumber) {
  GateScene s;
  Pair g = make_gate(s.world(), operation_type::addition, 0, operation_type::subtraction, 0);
  g.left->set_operation_gate_start(5);
  g.right->set_operation_gate_start(12);
  EXPECT_EQ(g.left->gate_text->text, "+5");
  EXPECT_EQ(g.right->gate_text->text, "-12");
  EXPECT_EQ(g.left->nbr_opeartion, 0) << "the number is not stored";
}

TEST(Gate, TheTracksFirstGateGivesTheRunnerItsCrew) {
  GateScene s;
  eng::GameObject* first = s.world().find_path("level_1/TrackObjects/gate_0");
  ASSERT_NE(first, nullptr);
  GateOperation& gate = *first->get<GateOperation>();
  GateChild& taken = *gate.childs[0].get();
  ASSERT_EQ(taken.op_type, operation_type::addition);
  const int n = taken.nbr_opeartion;
  EXPECT_EQ(taken.gate_text->text, "+" + std::to_string(n));
  s.player().game_run = true;  // straight down the middle, across both panels
  s.run().seconds(first->transform.position().z / s.player().speed_player + 0.5);
  EXPECT_FALSE(gate.active);
  EXPECT_EQ(s.player().count_stickman, 1 + n);
  EXPECT_EQ(taken.gate_model->material()->name, gate.material.name);
}

// Every gate side of the second level: its number stands on an opaque plate of the side's own
// colour, darker, between the label and the glass, so it reads from afar whatever lies beyond.
TEST(Gate, EachNumberStandsOnAnOpaquePlateOfItsSidesColour) {
  test_support::StoredScene s([](GameManager& gm) { gm.setLevel(1); });
  s.run().frames(1);  // the level's own first frame
  std::vector<GateChild*> sides;
  s.world().find_path("level_2/TrackObjects")->get_in_children(sides);
  ASSERT_GE(sides.size(), 8u);
  int subtractions = 0;
  for (const GateChild* side : sides) {
    SCOPED_TRACE(side->object().path() + " " + side->gate_text->text);
    const eng::MeshRenderer& plate = *side->gate_backing.get();
    const eng::MeshRenderer& panel = *side->gate_model.get();
    const glm::vec4 glass = panel.colour * panel.material()->colour;
    const glm::vec4 c = plate.colour * (plate.material() ? plate.material()->colour : glm::vec4(1.0f));
    EXPECT_EQ(c.a, 1.0f) << "opaque";
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], glass[i] * 0.7f, 1e-5f) << "the side's colour, darker";
    const bool adds = side->op_type == operation_type::addition;
    subtractions += !adds;
    EXPECT_EQ(c.b > c.r, adds) << "blue adds, red subtracts";
    // Nearer the camera (lower z) than the glass, farther than the label.
    const float front = plate.transform().position().z - plate.transform().lossy_scale().z / 2;
    EXPECT_LT(side->gate_text->transform().position().z, front);
    EXPECT_LT(front, panel.transform().position().z - panel.transform().lossy_scale().z / 2);
  }
  EXPECT_GE(subtractions, 1);
}

// A gate's number enters from content, from a script's set and through the label's message; the
// game binary refuses each one past what a label holds (0 to 999), naming it, so that no pass
// runs billions of crew changes in one frame.
TEST(GateNumber, PastWhatALabelHoldsIsRefusedFromContentASetAndAMessage) {
  test_support::TempDir dir;
  int runs = 0;
  auto game = [&](const std::string& content, std::vector<std::string> args) {
    args.insert(args.begin(), {"--headless", "--content", content, "--prefs",
                               (dir.path() / ("p" + std::to_string(++runs) + ".db")).string()});
    return test_support::spawn_game(args, dir.path());
  };

  for (const char* n : {"2147483647", "-1"}) {
    SCOPED_TRACE(n);
    test_support::ContentDir content;
    content.write({{"project.json", R"({"scenes": ["gate"]})"},
                   {"scenes/gate.json", std::string(R"({"objects": [{"name": "gate", "children": [{"name": "left",
                      "components": [{"type": "GateChild", "fields": {"nbr_opeartion": )") + n + "}}]}]}]}"}});
    const auto e = game(content.content().string(), {"--frames", "1"});
    EXPECT_EQ(e.code, 1);
    EXPECT_NE(e.err.find(std::string(R"(scenes/gate.json: object "gate/left": component "GateChild": )") +
                         R"(field "nbr_opeartion": out of range: expected 0 to 999, got )" + n),
              std::string::npos)
        << e.err;
  }

  // At run time, on the real first level: a set and a label message each, past the bound and at it.
  const std::string at = "level_1/TrackObjects/";
  std::ofstream(dir.path() / "script.json") << nlohmann::json{
      {"steps",
       {{{"at", 0.05}, {"set", {{"object", at + "gate_0/left"}, {"component", "GateChild"}, {"field", "nbr_opeartion"}, {"value", 2147483647}}}},
        {{"at", 0.05}, {"set", {{"object", at + "gate_0/right"}, {"component", "GateChild"}, {"field", "nbr_opeartion"}, {"value", 999}}}},
        {{"at", 0.05}, {"message", {{"object", at + "gate_1/left"}, {"handler", "set_operation_gate_start"}, {"arg", "2147483647"}}}},
        {{"at", 0.05}, {"message", {{"object", at + "gate_1/right"}, {"handler", "set_operation_gate_start"}, {"arg", "999"}}}}}}};
  const auto dump_file = dir.path() / "dump.json";
  const auto e = game(CREWGUN_CONTENT_DIR, {"--scene", "levels", "--frames", "6", "--script", (dir.path() / "script.json").string(),
                                            "--dump", dump_file.string()});
  ASSERT_EQ(e.code, 0) << e.err;
  const auto dump = nlohmann::json::parse(test_support::read_file(dump_file));
  const struct {
    std::string side;
    int nbr;
    std::string label;
    std::string logged;  ///< the refusal; empty: taken
  } cases[] = {
      {"gate_0/left", 3, "+3", "set: " + at + "gate_0/left: GateChild: field \"nbr_opeartion\": out of range: expected 0 to 999, got 2147483647"},
      {"gate_0/right", 999, "+2", ""},
      {"gate_1/left", 4, "+4", "GateChild \"" + at + "gate_1/left\": set_operation_gate_start(2147483647) refused"},
      {"gate_1/right", 1, "+999", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    const auto* side = test_support::dumped_fields(dump, at + c.side, "GateChild");
    const auto* label = test_support::dumped_fields(dump, at + c.side + "/label", "TextMesh");
    ASSERT_TRUE(side && label);
    EXPECT_EQ((*side)["nbr_opeartion"], c.nbr);
    EXPECT_EQ((*label)["text"], c.label);
    if (!c.logged.empty()) {
      EXPECT_NE(e.err.find(c.logged), std::string::npos) << e.err;
    }
  }
}

}  // namespace
}  // namespace crewgun
