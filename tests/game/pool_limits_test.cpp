// Pool sizes and pool templates come from content: sizes beyond the pools' bound, and a pool whose
// template leads back to itself, are refused when the content loads, before anything is made; pools
// of a heavy template stop where the world would pass its most objects.
#include "engine/content/content.h"
#include "engine/host/runtime.h"
#include "game/free_list.h"
#include "game/game_hooks.h"
#include "support/content_fixture.h"
#include "support/spawn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace crewgun {
namespace {

// The log is declared before the registry because members are built in declaration order and the
// registry takes the log. The constructor body then registers the engine's types first and the
// game's after them.
struct PoolLimits : testing::Test {
  PoolLimits() {
    eng::register_engine_types(registry);
    game_hooks().register_types(registry);
  }
  eng::Log log{false};
  eng::Registry registry{log};
};

// Wraps one component, given as JSON text, in a child named Pool under a root named Gun, which is
// why errors give the path as Gun/Pool. The text is inserted unchecked, so it must be a complete
// JSON object.
std::string pool(const std::string& component) {
  return R"({"name": "Gun", "active": false, "children": [{"name": "Pool", "components": [)" + component + "]}]}";
}

TEST_F(PoolLimits, PoolSizesAndSelfInstantiatingPoolsAreRefusedAtLoad) {
  const std::string most = std::to_string(max_pool_size);
  struct Case {
    std::string what;
    std::string gun;                 ///< resources/gun.json
    std::vector<std::string> parts;  ///< in one error; none: the template loads
  };
  // The bound itself is allowed and one more is refused; 2147483647 still fits an int, so it is
  // the bound that stops it. In the last case the gun's pool makes splash, whose child is the gun
  // again, so the cycle is reported as splash -> splash.
  const Case cases[] = {
      {"bullets at the bound",
       pool(R"({"type": "Bullets_Controller", "fields": {"total_bullets": )" + most +
            R"(, "bullet_pref": {"template": "shot"}}})"),
       {}},
      {"bullets beyond int",
       pool(R"({"type": "Bullets_Controller", "fields": {"total_bullets": 2147483647, "bullet_pref": {"template": "shot"}}})"),
       {"resources/gun.json", "\"Gun/Pool\"", "\"Bullets_Controller\"", "field \"total_bullets\"",
        "expected 0 to " + most, "2147483647"}},
      {"bullets one past the bound",
       pool(R"({"type": "Bullets_Controller", "fields": {"total_bullets": )" + std::to_string(max_pool_size + 1) + "}}"),
       {"field \"total_bullets\"", "out of range"}},
      {"negative bullets", pool(R"({"type": "Bullets_Controller", "fields": {"total_bullets": -5}})"),
       {"field \"total_bullets\"", "out of range"}},
      {"debris effects", pool(R"({"type": "EffectsController", "fields": {"total_breakable_effects": 100000000}})"),
       {"\"EffectsController\"", "field \"total_breakable_effects\"", "out of range"}},
      {"blood effects", pool(R"({"type": "EffectsController", "fields": {"total_blood_effects": 2147483647}})"),
       {"\"EffectsController\"", "field \"total_blood_effects\"", "out of range"}},
      {"stickmen a giant throws", pool(R"({"type": "GiantEscaping", "fields": {"total_stickman": 2147483647}})"),
       {"\"GiantEscaping\"", "field \"total_stickman\"", "out of range"}},
      {"a bullet pool whose bullet is the gun itself",
       pool(R"({"type": "Bullets_Controller", "fields": {"total_bullets": 6, "bullet_pref": {"template": "gun"}}})"),
       {"resources/gun.json", "\"Gun/Pool\"", "field \"bullet_pref\"", "template \"gun\" instantiates itself at run time"}},
      {"an effect pool whose effect holds the pool",
       pool(R"({"type": "EffectsController", "fields": {"total_blood_effects": 4, "blood_effect_pref": {"template": "splash"}}})"),
       {"field \"blood_effect_pref\"", "template \"splash\" instantiates itself at run time (splash -> splash)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::test::ContentDir dir;
    // All three templates are written for each case, but only what the gun refers to matters:
    // splash leads back to the gun, yet the size cases never name it.
    dir.write({{"resources/gun.json", c.gun},
               {"resources/shot.json", R"({"name": "Shot", "active": false})"},
               {"resources/splash.json", R"({"name": "Splash", "children": [{"template": "gun"}]})"}});
    eng::Content content(dir.content(), registry, log);
    const auto errors = content.check_template("gun");
    // An empty list of parts means the template must load, so any error at all fails the case, and
    // each one is reported.
    if (c.parts.empty()) {
      for (const auto& e : errors) ADD_FAILURE() << e;
      continue;
    }
    // One single error has to contain all the parts. Parts scattered over several errors do not
    // count, so the message must name the place and the fault together.
    bool found = false;
    for (const auto& e : errors) {
      bool all = true;
      for (const auto& p : c.parts) all = all && e.find(p) != std::string::npos;
      found = found || all;
    }
    EXPECT_TRUE(found) << (errors.empty() ? std::string("no error") : errors.front());
  }
}

// Each pool's template passes the limit of one build, but the pools together would fill the world
// past its most (four bullets of 15001 objects in two pools): the game binary refuses the bullet
// that would pass it, naming the template's file, and the pools stop there instead of exhausting
// the memory.
TEST(PoolWorldLimit, PoolsOfAHeavyTemplateStopWhereTheWorldWouldPassItsMost) {
  static_assert(eng::World::max_objects == 50'000, "the fixture fills the world to just past its most");
  eng::test::ContentDir dir;
  nlohmann::json heavy = {{"name", "heavy"}, {"active", false}, {"components", {{{"type", "Bullet"}}}}};
  heavy["children"] = nlohmann::json::array();
  for (int i = 0; i < 15'000; ++i) heavy["children"].push_back({{"name", "c"}});
  auto pool_object = [](const char* name) {
    return nlohmann::json{{"name", name},
                          {"components", {{{"type", "Bullets_Controller"},
                                           {"fields", {{"total_bullets", 2}, {"bullet_pref", {{"template", "heavy"}}}}}}}}};
  };
  dir.write({{"project.json", R"({"scenes": ["pools"]})"},
             {"scenes/pools.json", nlohmann::json{{"objects", {pool_object("pool_0"), pool_object("pool_1")}}}.dump()},
             {"resources/heavy.json", heavy.dump()}});
  const auto e = test_support::spawn_game(
      {"--headless", "--content", dir.content().string(), "--prefs", (dir.content().parent_path() / "p.db").string(),
       "--frames", "2"},
      dir.content().parent_path());
  EXPECT_EQ(e.code, 0) << e.err;
  EXPECT_THAT(e.err, testing::HasSubstr("template \"heavy\" (resources/heavy.json) not instantiated: it makes 15001 "
                                        "objects and the world holds"));
  EXPECT_THAT(e.err, testing::HasSubstr("past its most of 50000"));
  EXPECT_THAT(e.err, testing::HasSubstr("pool \"pool_1\" stops at 1"));
}

}  // namespace
}  // namespace crewgun
