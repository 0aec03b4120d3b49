// The crew count over the gun, on the real first level through real frames: hidden on the main
// screen, shown once a drag starts the run, equal to the player's crew after each gate with the
// gate's own label flying up from it, following a crew that shrinks, hidden once the run is lost.
#include "engine/gui/canvas.h"
#include "engine/gui/rect.h"
#include "engine/gui/text.h"
#include "engine/gui/text_mesh.h"
#include "engine/render/camera.h"
#include "game/crew_count.h"
#include "game/game_manager.h"
#include "game/gate_child.h"
#include "game/gate_operation.h"
#include "game/player_controller.h"
#include "support/game_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace crewgun {
namespace {

// What a label shows: its text without the bold tags.
std::string shown(const eng::Text& t) {
  std::string s = t.text;
  for (const std::string tag : {"<b>", "</b>"})
    for (std::size_t at; (at = s.find(tag)) != std::string::npos;) s.erase(at, tag.size());
  return s;
}

// The level's gates, nearest the start first.
std::vector<GateOperation*> gates_in_order(eng::World& w) {
  std::vector<GateOperation*> gates;
  w.find_path("level_1")->get_in_children(gates);
  std::sort(gates.begin(), gates.end(), [](const GateOperation* a, const GateOperation* b) {
    return a->transform().position().z < b->transform().position().z;
  });
  return gates;
}

// The side a player would take: the larger addition.
GateChild& better_side(GateOperation& gate) {
  GateChild* best = nullptr;
  for (const auto& c : gate.childs) {
    GateChild* side = c.get();
    const auto gain = [](const GateChild* s) {
      return s->op_type == operation_type::addition ? s->nbr_opeartion : -s->nbr_opeartion;
    };
    if (!best || gain(side) > gain(best)) best = side;
  }
  return *best;
}

// The flyer showing `text`, still on screen, or nullptr.
eng::Text* flyer_showing(const CrewCount& count, const std::string& text) {
  for (const auto& f : count.flyers)
    if (eng::Text* t = f.get(); t && t->object().active_in_hierarchy() && shown(*t) == text) return t;
  return nullptr;
}

TEST(CrewCount, ShowsTheCrewOverTheGunAtEachGateAndHidesWhenTheRunEnds) {
  // Guns 1 and 2 owned, so the crew moves up the rack and a loss of two leaves the run on.
  test_support::StoredScene s([](GameManager& gm) {
    gm.setskin(1, 1);
    gm.setskin(2, 1);
  });
  test_support::GameRun& run = s.run();
  PlayerController& p = s.player();
  ASSERT_NE(CrewCount::instance, nullptr);
  CrewCount& count = *CrewCount::instance;
  eng::GameObject& badge = *count.badge.get();
  const eng::Text& number = *count.count_txt.get();
  EXPECT_FALSE(badge.active_in_hierarchy()) << "not on the main screen";

  // A drag on the play area starts the run; the count shows at once.
  auto& input = run.rt().scripted_input();
  input.press({540, 1200});
  run.frames(1);
  input.move({560, 1200});
  run.frames(1);
  input.release();
  run.frames(1);
  ASSERT_TRUE(p.game_run);
  EXPECT_TRUE(badge.active_in_hierarchy());
  EXPECT_EQ(shown(number), std::to_string(p.count_stickman));

  // The first two gates as the level has them, then the third turned into a loss.
  std::vector<GateOperation*> gates = gates_in_order(s.world());
  ASSERT_GE(gates.size(), 3u);
  GateChild& loss = *gates[2]->childs[0].get();
  set_gate_side(loss, {operation_type::subtraction, 2}, gates[2]->red_mat, gates[2]->blue_mat);
  struct Pass {
    GateChild& side;
    glm::vec4 colour;
  };
  for (const Pass pass : {Pass{better_side(*gates[0]), count.gain_colour}, Pass{better_side(*gates[1]), count.gain_colour},
                          Pass{loss, count.loss_colour}}) {
    const std::string label = pass.side.gate_text->text;
    SCOPED_TRACE(label);
    GateOperation& gate = *pass.side.gate_parent_script.get();
    const glm::vec3 at = pass.side.transform().position();
    const int crew = p.count_stickman;
    p.transform().set_position({std::clamp(at.x, p.min_x, p.max_x), 0, at.z - 2.0f});
    for (int f = 0; f < 60 && gate.active; ++f) run.frames(1);
    ASSERT_FALSE(gate.active) << "passed";
    const int sign = pass.side.op_type == operation_type::addition ? 1 : -1;
    EXPECT_EQ(p.count_stickman, crew + sign * pass.side.nbr_opeartion);
    EXPECT_EQ(shown(number), std::to_string(p.count_stickman));
    EXPECT_GT(badge.transform.local_scale.x, 1.2f) << "popped";

    eng::Text* flyer = flyer_showing(count, label);
    ASSERT_NE(flyer, nullptr) << "the gate's label flies up";
    EXPECT_EQ(glm::vec3(flyer->color), glm::vec3(pass.colour));
    const float y = flyer->object().get<eng::Rect>()->anchored_position.y;
    run.seconds(0.4);
    EXPECT_GT(flyer->object().get<eng::Rect>()->anchored_position.y, y + 50.0f) << "rising";
    EXPECT_LT(flyer->color.a, 1.0f) << "fading";
    EXPECT_NEAR(badge.transform.local_scale.x, 1.0f, 0.01f) << "the pop is over";
    run.seconds(0.7);
    EXPECT_FALSE(flyer->object().active_in_hierarchy()) << "gone once faded";
  }

  // Over the gun: centred on it, just above it on the screen.
  const eng::Camera& cam = *count.camera.get();
  const glm::vec3 gun = cam.world_to_screen(p.actual_fire_point->transform.position(), eng::Canvas::root_of(badge)->screen());
  const eng::Box box = *badge.get<eng::Rect>()->screen_box();
  EXPECT_NEAR(box.centre().x, gun.x, 2.0f);
  EXPECT_LT(box.max.y, gun.y);
  EXPECT_GT(box.max.y, gun.y - 200.0f);

  // A crew that shrinks otherwise (the developer key does what a hazard does) shows it too.
  const int crew = p.count_stickman;
  run.key(eng::Key::C);
  run.frames(1);
  EXPECT_EQ(p.count_stickman, crew - 1);
  EXPECT_EQ(shown(number), std::to_string(crew - 1));

  // Losing the run hides it.
  for (int i = 0; i < 40 && p.game_run; ++i) run.key(eng::Key::C);
  ASSERT_FALSE(p.game_run);
  run.frames(1);
  EXPECT_FALSE(badge.active_in_hierarchy());
}

}  // namespace
}  // namespace crewgun
