// What the player has passed fades out of the picture, on the real first level: the first gate
// as the crew runs through it, the finish rows' whole blocks beside the lane. Drawing only: the
// gate still acts when the crew reaches it, however early it was faded.
#include "engine/gui/text_mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/breakable_obstacle.h"
#include "game/fade_when_passed.h"
#include "game/finish_level.h"
#include "game/gate_operation.h"
#include "game/player_controller.h"
#include "support/game_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace crewgun {
namespace {

// The game scene on the first level with a stored crew of 4 (5 on the rack).
class Level : public test_support::StoredScene {
 public:
  Level() : StoredScene([](GameManager& gm) { gm.set_count_stickman(4); }) {}

  eng::GameObject& gate() { return *world().find_path("level_1/TrackObjects/gate_0"); }
  float player_z() { return player().transform().position().z; }
  void run_from(float x, float z) {
    player().transform().set_position({x, 0, z});
    player().game_run = true;
  }
};

/// Every drawn share below `o`: the meshes' and the labels' fade.
std::vector<float> fades(const eng::GameObject& o) {
  std::vector<eng::MeshRenderer*> meshes;
  std::vector<eng::TextMesh*> labels;
  o.get_in_children(meshes, true);
  o.get_in_children(labels, true);
  std::vector<float> out;
  for (const auto* m : meshes) out.push_back(m->fade);
  for (const auto* l : labels) out.push_back(l->fade);
  return out;
}

void expect_all(const eng::GameObject& o, float fade, const std::string& when) {
  const std::vector<float> all = fades(o);
  ASSERT_FALSE(all.empty());
  for (float f : all) EXPECT_FLOAT_EQ(f, fade) << o.name << " " << when;
}

TEST(FadeWhenPassed, AGateFadesAsTheCrewRunsThroughItAndStillActs) {
  Level l;
  eng::GameObject& gate = l.gate();
  const float gate_z = gate.transform.position().z;
  const int crew = l.player().count_stickman;
  l.run_from(-2.0f, gate_z - 6.0f);  // through the left side, "+3"
  float last = 1.0f;
  bool seen_between = false;
  for (int f = 0; f < 60 && l.player_z() < gate_z + 1.0f; ++f) {
    l.run().frames(1);
    const float gap = gate_z - l.player_z();
    const float shown = gate.get<FadeWhenPassed>()->shown();
    if (gap >= 1.0f) {
      EXPECT_EQ(shown, 1.0f) << "drawn whole while a metre or more ahead, gap " << gap;
    }
    if (gap <= 0.0f) {
      EXPECT_EQ(shown, 0.0f) << "gone once the crew is level with it, gap " << gap;
    }
    EXPECT_LE(shown, last) << "it only fades out";
    seen_between |= shown > 0.0f && shown < 1.0f;
    last = shown;
  }
  EXPECT_TRUE(seen_between) << "a fade, not a cut";
  expect_all(gate, 0.0f, "passed");
  EXPECT_EQ(l.player().count_stickman, crew + 3) << "the gate acted";
  EXPECT_TRUE(gate.active_self());
  for (const char* side : {"left", "right"}) {
    EXPECT_TRUE(gate.find_child(side)->get<eng::BoxCollider>()->enabled());
  }
  // The track around it is left alone.
  expect_all(*l.world().find_path("level_1/Track"), 1.0f, "the track");
}

TEST(FadeWhenPassed, AGateFadedLongBeforeTheCrewReachesItStillActs) {
  Level l;
  eng::GameObject& gate = l.gate();
  FadeWhenPassed& fade = *gate.get<FadeWhenPassed>();
  fade.fade_start = 6.0f;
  fade.fade_end = 4.0f;
  const float gate_z = gate.transform.position().z;
  const int crew = l.player().count_stickman;
  l.run_from(2.0f, gate_z - 8.0f);  // through the right side, "+2"
  while (l.player_z() < gate_z - 3.0f) l.run().frames(1);
  expect_all(gate, 0.0f, "4 m ahead");
  ASSERT_EQ(l.player().count_stickman, crew) << "not reached yet";
  l.run().seconds(0.5);
  EXPECT_FALSE(gate.get<GateOperation>()->active);
  EXPECT_EQ(l.player().count_stickman, crew + 2);
}

TEST(FadeWhenPassed, TheFinishBlocksBesideTheLaneFadeAndTheOneThatEndsTheRunStays) {
  Level l;
  const float line_z = l.world().find_by_type<FinishLevel>()->transform().position().z;
  l.run_from(-0.9f, line_z - 6.0f);  // down the second column, shooting the blocks ahead
  for (int f = 0; f < 60 * 15 && l.player().game_run; ++f) l.run().frames(1);
  ASSERT_FALSE(l.player().game_run) << "the run ended at a whole block";
  ASSERT_TRUE(l.player().is_finish);
  std::vector<BreakableObstacle*> all, finish;
  l.world().find_path("level_1")->get_in_children(all, true);
  for (BreakableObstacle* b : all)
    if (b->in_end) finish.push_back(b);
  ASSERT_GE(finish.size(), 8u);
  int passed = 0;
  for (BreakableObstacle* b : finish) {
    const float gap = b->transform().position().z - l.player_z();
    if (gap <= 0.0f && b->total_count > 0) {
      ++passed;
      expect_all(b->object(), 0.0f, "passed beside the lane");
    } else if (gap > 0.0f && b->total_count > 0) {
      expect_all(b->object(), 1.0f, "ahead, the block that ended the run among them");
    }
  }
  EXPECT_GE(passed, 2) << "whole blocks beside the lane were passed";
}

}  // namespace
}  // namespace crewgun
