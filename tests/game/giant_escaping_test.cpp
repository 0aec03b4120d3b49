// The escaping giant and the pick-ups on the real templates, beside the game scene's player:
// the giant's hits, throws, death, running and look-ahead; collectable stickmen and coins, placed
// or spilled by blocks, picked up once per touch.
#include "engine/content/content.h"
#include "engine/core/services.h"
#include "engine/gui/text_mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/animator.h"
#include "engine/render/mesh_renderer.h"
#include "game/breakable_obstacle.h"
#include "game/collect_money.h"
#include "game/collectable_stickman.h"
#include "game/game_manager.h"
#include "game/giant_escaping.h"
#include "game/player_controller.h"
#include "support/game_fixture.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace crewgun {
namespace {

// The game scene on the first level, its player standing still; templates placed by the test
// far beside the track (x 40), away from the level's own objects.
class Field : public test_support::StoredScene {
 public:
  // The tests never compare with this 4; they read the player's own crew count and check how far
  // it moves from there.
  Field() : StoredScene([](GameManager& gm) { gm.set_count_stickman(4); }) {}

  // The expectation names a path that gives no object but does not stop the test, and the object
  // is used right after, so the path must be that of an existing template.
  eng::GameObject& place(const std::string& path, glm::vec3 at) {
    eng::GameObject* o = world().services().get<eng::Content>()->instantiate(path, world());
    EXPECT_NE(o, nullptr) << path;
    o->transform.set_position(at);
    return *o;
  }
  int coins() { return GameManager::instance->getcoin(); }
  // Counts whole lines that equal the text exactly, so a line that merely contains it is not
  // counted.
  int count(const std::string& line) const {
    auto& lines = const_cast<Field*>(this)->run().lines;
    return int(std::count(lines.begin(), lines.end(), line));
  }
  /// The player's trigger collider.
  eng::Collider& player_collider() { return *world().find_path("Player/collider")->get<eng::Collider>(); }
};

struct Giant {
  // A negative `carried` keeps the template's own number, while 0 is a real value meaning none. It
  // has to be set before the frame below, because that frame makes the stickmen from it.
  Giant(Field& f, glm::vec3 at, int carried = -1) : object(&f.place("track/giant", at)) {
    g = object->get<GiantEscaping>();
    if (carried >= 0) g->total_stickman = carried;
    f.run().frames(1);  // its first frame: the carried stickmen are made
  }
  eng::GameObject* object;
  GiantEscaping* g;
  eng::GameObject& model() const { return *g->giant.get(); }
  // Counts how often "run" was started over the giant's whole life, which tells one start from a
  // restart on every hit.
  int runs() const {
    const auto& played = g->anim->played();
    return int(std::count_if(played.begin(), played.end(), [](const auto& p) { return p.state == "run"; }));
  }
};

TEST(EscapingGiant, EachHitShrinksItAndThrowsAStickmanAndTheFirstSetsItRunning) {
  Field f;
  Giant giant(f, {40, 0, 0});
  GiantEscaping& g = *giant.g;
  ASSERT_EQ(g.health_max, 8);
  ASSERT_EQ(g.stickman_list.size(), 4u) << "carried";
  for (const auto& s : g.stickman_list) EXPECT_FALSE(s.get()->object().active_self()) << "hidden";
  std::vector<CollectableStickman*> carried;
  // Each throw takes its stickman out of the list, so the pointers are kept here to look at the
  // same objects afterwards.
  for (const auto& s : g.stickman_list) carried.push_back(s.get());
  g.decrease_count(1);
  // Taken after the first hit, which turns the model; comparing with it later shows that the next
  // three hits leave the turn alone.
  const glm::quat turned = giant.model().transform.rotation();
  f.run().frames(1);
  g.decrease_count(1);
  g.decrease_count(1);  // two in one frame: both count for the shrinking
  g.decrease_count(1);
  // Four hits of 1 from a health of 8 leave 4.
  EXPECT_EQ(g.healt, 4);
  EXPECT_EQ(g.cnt_percent, 4);
  EXPECT_FLOAT_EQ(giant.model().transform.local_scale.x, 0.75f);
  EXPECT_TRUE(g.stickman_list.empty()) << "4 thrown";
  EXPECT_TRUE(g.is_escaping);
  EXPECT_EQ(giant.runs(), 1) << "\"run\" starts once";
  // A quaternion and its negative are the same rotation, so the size of the dot product is
  // compared: 1 means the same facing.
  EXPECT_NEAR(std::abs(glm::dot(turned, eng::euler_to_quat({0, 180, 0}))), 1.0f, 1e-5f);
  EXPECT_NEAR(std::abs(glm::dot(giant.model().transform.rotation(), turned)), 1.0f, 1e-5f) << "keeps its turn";
  EXPECT_EQ(g.healt_text->text, "4");
  const glm::vec3 from = g.effect_point->transform.position();
  for (CollectableStickman* s : carried) {
    EXPECT_TRUE(s->object().active_self());
    EXPECT_EQ(s->object().parent(), nullptr) << "detached";
    EXPECT_FALSE(s->rb->is_kinematic);
  }
  f.run().frames(6);
  for (CollectableStickman* s : carried) {
    EXPECT_GT(s->rb->velocity.z, 0.0f) << "thrown forward";
    EXPECT_GT(s->transform().position().z, from.z - 0.5f);
  }
  // Running: forward at 10 units a second.
  const float z = giant.object->transform.position().z;
  f.run().seconds(1.0);
  EXPECT_NEAR(giant.object->transform.position().z - z, 10.0f, 0.2f);
}

TEST(EscapingGiant, DiesWhenItsHealthRunsOutAndStillThrowsOnTheKillingHit) {
  struct Case {
    int health, carried, hits, damage;
    std::size_t left;
    bool dead;
  };
  // First case: 3 - 5 is below zero, so one hit kills and one of 4 is thrown, leaving 3. Second:
  // 20 - 5 = 15 survives, and the last three hits find nobody left to throw. Third: 5 - 5 = 0, so
  // reaching exactly zero is already death.
  for (const Case c : {Case{3, 4, 1, 5, 3, true}, Case{20, 2, 5, 1, 0, false}, Case{5, 2, 5, 1, 0, true}}) {
    SCOPED_TRACE(testing::Message() << "health " << c.health << ", " << c.hits << " hits of " << c.damage);
    Field f;
    Giant giant(f, {40, 0, 0}, c.carried);
    GiantEscaping& g = *giant.g;
    // Set after the giant's first frame, so these values replace whatever health it began with.
    g.healt = g.health_max = c.health;
    for (int i = 0; i < c.hits; ++i) g.decrease_count(c.damage);
    EXPECT_EQ(g.stickman_list.size(), c.left);
    EXPECT_EQ(g.current_animation, c.dead ? "die" : "run");
    EXPECT_EQ(g.is_escaping, !c.dead);
    EXPECT_EQ(g.object().get<eng::CapsuleCollider>()->enabled(), !c.dead);
    EXPECT_EQ(g.healt_text->object().active_self(), !c.dead);
    EXPECT_EQ(g.giant_skin->material()->name, c.dead ? "dead" : "giant");
    if (c.dead) {
      const float z = giant.object->transform.position().z;
      f.run().seconds(0.5);
      // A running giant would have covered about 5 units in this half second.
      EXPECT_FLOAT_EQ(giant.object->transform.position().z, z) << "a dead giant stands still";
    }
  }
}

TEST(EscapingGiant, VanishesWhenAHazardOrABlockLiesWithinThreeUnitsAhead) {
  struct Case {
    const char* what;
    float z;  ///< where it stands; its near face is a block's 0.75 or a hazard's 0.3 nearer
    bool gone;
  };
  // Near faces: the block at 3.6 begins at 2.85 and the hazard at 3.2 begins at 2.9, both under 3.
  // The block at 3.9 begins at 3.15 and is out of reach. The coin is well within reach but is not
  // an obstacle, so the giant stays.
  for (const Case c : {Case{"track/block", 3.6f, true}, Case{"track/hazard", 3.2f, true}, Case{"track/block", 3.9f, false},
                       Case{"track/coin", 2.0f, false}}) {
    SCOPED_TRACE(testing::Message() << c.what << " at " << c.z);
    Field f;
    Giant giant(f, {40, 0, 0});
    // Saved while the giant exists, since it may be gone after the frames below; an id can still
    // be looked up then, and gives null.
    const eng::ObjectId id = giant.object->id();
    f.place(c.what, {40, 0, c.z});
    f.run().frames(2);
    EXPECT_EQ(f.world().resolve(id) == nullptr, c.gone);
  }
}

TEST(EscapingGiant, SetHealthDrawsFromTheBaseToTwiceItLessOne) {
  Field f;
  Giant giant(f, {40, 0, 0});
  // The health is drawn at random, so the bounds are checked over many draws: for a base of 6 they
  // are 6 and 2 * 6 - 1 = 11.
  for (int i = 0; i < 50; ++i) {
    giant.g->set_healt_giant(6);
    EXPECT_GE(giant.g->healt, 6);
    EXPECT_LE(giant.g->healt, 11);
    EXPECT_EQ(giant.g->health_max, giant.g->healt);
  }
}

// ---------------------------------------------------------------- pick-ups

TEST(PickUps, ATouchedStickmanJoinsTheCrewAndATouchedCoinPaysTwoEachOncePerTouch) {
  Field f;
  PlayerController& p = f.player();
  eng::GameObject& man = f.place("track/collectable_stickman", {40, 0, 0});
  man.set_active(true);
  eng::GameObject& coin = f.place("track/coin", {42, 0, 0});
  f.run().frames(1);
  const int crew = p.count_stickman, coins = f.coins();
  f.sounds().clear();
  // The player's collider meets each twice in one frame.
  for (int i = 0; i < 2; ++i) {
    // The touch is delivered by hand, so the player need not be near. Both rounds come before the
    // next frame, while the touched objects still exist, so each pick-up itself has to ignore the
    // second touch.
    f.world().deliver_trigger(*man.get<CollectableStickman>(), f.player_collider());
    f.world().deliver_trigger(*coin.get<CollectMoney>(), f.player_collider());
  }
  EXPECT_EQ(p.count_stickman, crew + 1);
  // One coin pays 2; counting both touches would give 4.
  EXPECT_EQ(f.coins(), coins + 2);
  EXPECT_EQ(f.count("animate_coin_game"), 1) << "one coin flies to the counter";
  EXPECT_EQ(f.count("collectable_stickman"), 1) << "the stickman's name";
  const eng::ObjectId man_id = man.id(), coin_id = coin.id();
  f.run().frames(1);
  EXPECT_EQ(f.world().resolve(man_id), nullptr);
  EXPECT_EQ(f.world().resolve(coin_id), nullptr);
}

TEST(PickUps, OnlyThePlayerPicksUpAndNotWhileTheSpillIsStillInsideItsBlock) {
  Field f;
  PlayerController& p = f.player();
  const int crew = p.count_stickman, coins = f.coins();
  eng::GameObject& block = f.place("track/block_money", {40, 0, 0});
  eng::GameObject& men = f.place("track/block_stickman", {44, 0, 0});
  f.run().frames(1);
  BreakableObstacle& money = *block.get<BreakableObstacle>();
  BreakableObstacle& crew_block = *men.get<BreakableObstacle>();
  // These references are taken while the blocks are whole and used again after the break, so the
  // spilled pick-ups are the very objects that refused the touch before.
  CollectMoney& inside = *money.rb_money.front()->object().get<CollectMoney>();
  CollectableStickman& man = *crew_block.rb_stickman.front()->object().get<CollectableStickman>();
  eng::Collider& other = *block.get<eng::Collider>();
  f.world().deliver_trigger(inside, f.player_collider());
  f.world().deliver_trigger(man, f.player_collider());
  f.world().deliver_trigger(inside, other);
  EXPECT_EQ(f.coins(), coins) << "still in the whole block";
  EXPECT_EQ(p.count_stickman, crew);
  // A hit of the full count is enough to break the block, which frees what it holds.
  money.decrease_count(money.total_count);
  crew_block.decrease_count(crew_block.total_count);
  // Comes before the player's touch, so a wrongly accepted collider would show in the crew count
  // at once. The player's touch below then shows that the refused one did not use up the pick-up.
  f.world().deliver_trigger(man, other);
  EXPECT_EQ(p.count_stickman, crew) << "a block's collider is not the player";
  f.world().deliver_trigger(inside, f.player_collider());
  f.world().deliver_trigger(man, f.player_collider());
  EXPECT_EQ(f.coins(), coins + 2) << "spilled, it is a pick-up";
  EXPECT_EQ(p.count_stickman, crew + 1);
}

TEST(PickUps, AThrownStickmanIsPickedUpWhenThePlayerRunsIntoIt) {
  Field f;
  PlayerController& p = f.player();
  p.transform().set_position({40, 0, 0});  // beside the track, clear of the level's gates, on ground of its own
  eng::GameObject& ground = f.world().create_object("ground");
  ground.transform.set_position({40, -0.5f, 20});
  // One unit high and centred at -0.5, the box has its top at y 0; it reaches from z -10 to 50,
  // under the player's start, the giant and the run between them.
  ground.add<eng::BoxCollider>().size = {10, 1, 60};
  Giant giant(f, {40, 0, 12.0f}, 1);
  // Read before the throw, which empties the list.
  const eng::ObjectId thrown_id = giant.g->stickman_list.front().get()->object().id();
  giant.g->healt = 1;
  // The kill also keeps the giant from running ahead and switches its collider off.
  giant.g->decrease_count(5);  // dies, throws its one stickman
  const int crew = p.count_stickman;
  f.run().seconds(1.5);  // it lands
  p.breakable_layer = 0;
  // Held back until the stickman has landed; from here the player moves by itself and the touch
  // comes from the physics, not from a delivered trigger.
  p.game_run = true;
  f.run().seconds(2.5);
  EXPECT_EQ(p.count_stickman, crew + 1);
  EXPECT_EQ(f.world().resolve(thrown_id), nullptr) << "picked up";
}

}  // namespace
}  // namespace crewgun
