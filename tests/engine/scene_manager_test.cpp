/*
 * Checks how a World's scene manager replaces one scene by another, when each step happens within
 * a frame, and what a refused or failed load leaves behind. The fixture supplies scenes from a
 * fake source, and their HookRecorder components write each hook into one shared trace, so the
 * tests can compare the exact order of events. A load is requested at any time but carried out at
 * the end of a world step: the old scene's objects go, the new ones are built, their create and
 * enable hooks run and then the loaded listeners are called. Tests call start() first to have the
 * menu running.
 */
#include "engine/core/scene_manager.h"

#include "engine/core/world.h"
#include "support/hook_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {
namespace {

using test_support::FakeSceneSource;
using test_support::HookRecorder;
using test_support::LogCapture;
using test_support::only;
using test_support::spin_until;
using test_support::Trace;

constexpr float dt = 1.0f / 60.0f;

struct SceneTest : ::testing::Test {
  // The world goes first: its objects' destroy hooks write to the trace and call menu_action.
  Log log{false};
  // Shared by the recorders and the load listeners, so hooks and load events appear in one order.
  Trace trace;
  std::vector<std::pair<std::string, int>> loaded;
  std::vector<std::string> failed;  // "name: error" of each failed load heard
  // Looked up each time a menu hook runs, so a test can set it after the menu is built. To catch
  // the menu's create hook it must be set before start().
  HookRecorder::Action menu_action;
  // The list is the build order, and load(int) counts in it from 0: menu 0, level 1, shop 2,
  // broken 3.
  FakeSceneSource source{{"menu", "level", "shop", "broken"}};  // "broken" cannot be read
  LogCapture logs{log};
  World world{log};

  SceneTest() {
    source.define("menu", [this](World& w, std::vector<GameObject*>& roots) {
      roots.push_back(&w.create_object("Menu"));
      roots.back()->add<HookRecorder>("menu", trace, [this](std::string_view h, HookRecorder& self) {
        if (menu_action) menu_action(h, self);
      });
    });
    // Level builds three objects; each creation hook checks that all of them exist already.
    source.define("level", [this](World& w, std::vector<GameObject*>& roots) {
      // Level's recorder is added before Enemy and Spawner exist. If its create hook ran inside
      // add(), the look-ups would fail and the trace would gain a saw-partial-scene entry; so
      // hooks have to wait until the whole scene is built.
      auto check = [this](std::string_view h, HookRecorder& self) {
        if (h == "create" && !(self.world().find("Level") && self.world().find("Enemy") &&
                               self.world().find("Spawner")))
          trace.push_back(self.name + ":saw-partial-scene");
      };
      GameObject& level = w.create_object("Level");
      level.add<HookRecorder>("level", trace, check);
      w.create_object("Enemy", &level).add<HookRecorder>("enemy", trace, check);
      GameObject& spawner = w.create_object("Spawner");
      spawner.add<HookRecorder>("spawner", trace, check);
      // Enemy is not listed, as it belongs to the scene through its parent Level.
      roots.push_back(&level);
      roots.push_back(&spawner);
    });
    source.define("shop", [this](World& w, std::vector<GameObject*>& roots) {
      roots.push_back(&w.create_object("Shop"));
      roots.back()->add<HookRecorder>("shop", trace);
    });
    world.scenes().set_source(&source);
    // The empty id gives this listener no owner object, so it goes on hearing loads after the
    // scene it was registered in has gone.
    world.scenes().on_loaded({}, [this](const std::string& name, int index) {
      loaded.emplace_back(name, index);
      trace.push_back("loaded:" + name);
    });
    world.scenes().on_load_failed(
        [this](const std::string& name, const std::string& error) { failed.push_back(name + ": " + error); });
  }

  // Brings up the menu, then forgets the events of doing so, so a test sees just what it causes
  // itself. The menu has been created and enabled by now, but its start hook waits for the first
  // step.
  void start() {
    ASSERT_TRUE(world.start("menu"));
    trace.clear();
    loaded.clear();
  }
};

TEST_F(SceneTest, StartupHooksRunOnceBeforeTheFirstScene) {
  int runs = 0;
  world.add_startup_hook([&](World& w) {
    ++runs;
    trace.push_back("startup");
    GameObject& services = w.create_object("Services");
    w.keep_across_loads(services);
  });
  EXPECT_FALSE(world.started());
  ASSERT_TRUE(world.start("menu"));
  EXPECT_TRUE(world.started());
  EXPECT_EQ(trace, (Trace{"startup", "menu:create", "menu:enable", "loaded:menu"}));
  EXPECT_EQ(world.scenes().active_name(), "menu");
  EXPECT_EQ(world.scenes().active_index(), 0);
  EXPECT_NE(world.find("Services"), nullptr);

  // A second start is refused and must not run the start-up hooks again, which runs confirms
  // below.
  EXPECT_FALSE(world.start("menu"));
  world.step(dt);
  EXPECT_EQ(runs, 1);
}

TEST_F(SceneTest, LoadHappensAtTheEndOfTheFrameAndBuildsBeforeAnyFirstFrameHook) {
  start();
  std::string active_in_update;
  menu_action = [&](std::string_view h, HookRecorder& self) {
    if (h != "update") return;
    EXPECT_TRUE(self.world().scenes().load("level"));
    // Read straight after the request was accepted: the menu must still be the active scene for
    // the rest of this frame.
    active_in_update = self.world().scenes().active_name();
  };
  world.step(dt);
  EXPECT_EQ(active_in_update, "menu");
  EXPECT_EQ(world.scenes().active_name(), "level");
  EXPECT_EQ(world.scenes().active_index(), 1);
  EXPECT_EQ(world.find("Menu"), nullptr);
  // The menu finishes its frame and is destroyed before any level hook runs. Each level object is
  // enabled right after its own create hook, and no start hook appears, since those belong to the
  // next frame.
  EXPECT_EQ(trace, (Trace{"menu:start", "menu:update", "menu:disable", "menu:destroy", "level:create",
                          "level:enable", "enemy:create", "enemy:enable", "spawner:create",
                          "spawner:enable", "loaded:level"}));
  EXPECT_EQ(loaded, (std::vector<std::pair<std::string, int>>{{"level", 1}}));

  trace.clear();
  world.step(dt);
  EXPECT_EQ(only(trace, "start"), (Trace{"level:start", "enemy:start", "spawner:start"}));
}

TEST_F(SceneTest, LoadByBuildIndexAndReloadActive) {
  start();
  ASSERT_TRUE(world.scenes().load(2));
  world.step(dt);
  EXPECT_EQ(world.scenes().active_name(), "shop");
  // The id is kept rather than a reference, because the reload destroys this object and builds
  // another one with the same name; the id tells the two apart.
  const ObjectId first_shop = world.find("Shop")->id();

  ASSERT_TRUE(world.scenes().reload_active());
  world.step(dt);
  EXPECT_FALSE(world.alive(first_shop)) << "reloading rebuilds the scene from scratch";
  ASSERT_NE(world.find("Shop"), nullptr);
  EXPECT_EQ(only(trace, "create"), (Trace{"shop:create", "shop:create"}));
  EXPECT_EQ(only(trace, "destroy"), (Trace{"menu:destroy", "shop:destroy"}));
  EXPECT_EQ(loaded, (std::vector<std::pair<std::string, int>>{{"shop", 2}, {"shop", 2}}));
  EXPECT_EQ(world.scenes().index_of("level"), 1);
  EXPECT_EQ(world.scenes().scene_count(), 4);
}

TEST_F(SceneTest, PersistentObjectsSurviveALoadWhileTheRestGoes) {
  // Set before start() so that it runs in the menu's create hook, while the first scene is still
  // coming up.
  menu_action = [&](std::string_view h, HookRecorder& self) {
    if (h != "create") return;
    World& w = self.world();
    GameObject& keeper = w.create_object("Keeper");
    keeper.add<HookRecorder>("keeper", trace);
    w.create_object("KeeperKid", &keeper);
    w.keep_across_loads(keeper);
    w.scenes().on_loaded(keeper.id(), [this](const std::string& n, int) { trace.push_back("keeper-heard:" + n); });
    // Owned by the menu object, which the next load destroys, so this listener must go with it.
    w.scenes().on_loaded(self.object().id(), [this](const std::string& n, int) { trace.push_back("menu-heard:" + n); });
  };
  start();
  GameObject& holder = world.create_object("Holder");
  holder.transform.local_position = {10, 0, 0};
  GameObject& carried = world.create_object("Carried", &holder);
  carried.transform.local_position = {1, 2, 3};
  world.keep_across_loads(carried);  // a child: moved to the root, where it is
  EXPECT_EQ(carried.parent(), nullptr);
  // Taken now, since Holder will be destroyed and neither object has a recorder to report it in
  // the trace.
  const ObjectId holder_id = holder.id(), carried_id = carried.id();

  (void)world.scenes().load("level");  // a scene of the build order
  world.step(dt);

  EXPECT_EQ(world.find("Menu"), nullptr);
  EXPECT_FALSE(world.alive(holder_id));
  ASSERT_NE(world.find("Keeper"), nullptr);
  EXPECT_NE(world.find_path("Keeper/KeeperKid"), nullptr);
  ASSERT_TRUE(world.alive(carried_id));
  // Holder's 10 plus the local 1 gives x = 11. Keeping just the local position on the move to the
  // root would have left Carried at (1, 2, 3).
  EXPECT_EQ(world.resolve(carried_id)->transform.position(), glm::vec3(11, 2, 3));
  EXPECT_NE(world.find("Level"), nullptr);
  EXPECT_TRUE(only(trace, "destroy") == Trace{"menu:destroy"}) << "the keeper is not destroyed";
  // The menu's listener was registered after the keeper's, so if it were still called its entry
  // would be expected here instead.
  EXPECT_EQ(trace.back(), "keeper-heard:level") << "a gone owner's listener is dropped";
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "menu-heard:level"), 0);
}

TEST_F(SceneTest, SceneOffTheBuildOrderIsAnErrorAndChangesNothing) {
  start();
  const ObjectId menu = world.find("Menu")->id();
  struct Case {
    const char* what;
    // Returns whether the request was accepted, so each case here must give false.
    std::function<bool(SceneManager&)> load;
    const char* logged;
    std::vector<std::string> heard_failed;  // a refused call returns false to its caller instead
  };
  const Case cases[] = {
      {"name", [](SceneManager& s) { return s.load("nowhere"); }, "nowhere", {}},
      {"negative index", [](SceneManager& s) { return s.load(-1); }, "-1", {}},
      {"index past the end", [](SceneManager& s) { return s.load(4); }, "4", {}},
      // Refused at once: done and failed, so nobody waits on it; a loader polling it would, so
      // the load-failed listeners hear of it.
      {"async name",
       [](SceneManager& s) {
         AsyncLoad op = s.load_async("elsewhere");
         // Turns the operation's state into the same answer as load(): false when it is already
         // done and failed.
         return !(op.is_done() && op.failed());
       },
       "elsewhere",
       {"elsewhere: not in the build order"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    failed.clear();
    EXPECT_FALSE(c.load(world.scenes()));
    EXPECT_EQ(failed, c.heard_failed);
    EXPECT_TRUE(logs.has(LogLevel::error, {c.logged}));
    EXPECT_FALSE(world.scenes().has_pending());
    // A refused request must not surface later either, so a frame end is let pass before checking
    // the scene.
    world.step(dt);
    EXPECT_EQ(world.scenes().active_name(), "menu");
    EXPECT_TRUE(world.alive(menu));
  }
  EXPECT_TRUE(loaded.empty());
  EXPECT_TRUE(only(trace, "destroy").empty());
}

TEST_F(SceneTest, UnreadableSceneIsLoggedAndTheCurrentSceneRunsOn) {
  start();
  const ObjectId menu = world.find("Menu")->id();
  // Acceptance means just that the name is known; the read error comes out during the step,
  // through the log and the failed listeners.
  EXPECT_TRUE(world.scenes().load("broken")) << "in the build order; read at the end of the frame";
  world.step(dt);
  EXPECT_TRUE(logs.has(LogLevel::error, {"broken", "cannot read"}));
  EXPECT_EQ(failed, std::vector<std::string>{"broken: cannot read 'broken'"});

  AsyncLoad op = world.scenes().load_async("broken");
  // The read takes an unknown number of frames, so the world is stepped until the operation
  // reports that it is done.
  ASSERT_TRUE(spin_until([&] {
    world.step(dt);
    return op.is_done();
  }));
  EXPECT_TRUE(op.failed());
  // Progress reaches 0.9 when the scene has been read, so a failed read has to stay below it.
  EXPECT_LT(op.progress(), 0.9f);
  EXPECT_EQ(failed, (std::vector<std::string>{"broken: cannot read 'broken'", "broken: cannot read 'broken'"}));

  world.step(dt);
  EXPECT_EQ(world.scenes().active_name(), "menu");
  EXPECT_TRUE(world.alive(menu));
  EXPECT_TRUE(loaded.empty());
  // The number of steps varies with the read, so the updates are compared with the world's own
  // frame count instead of a fixed number.
  EXPECT_EQ(only(trace, "update").size(), world.time().frame) << "the menu ran every frame";
}

TEST_F(SceneTest, AsyncLoadHoldsAt09UntilActivationIsAllowedThenActivatesAtTheFrameEnd) {
  start();
  std::vector<std::string> active_in_update;
  menu_action = [&](std::string_view h, HookRecorder& self) {
    if (h == "update") active_in_update.push_back(self.world().scenes().active_name());
  };
  // With the gate closed the read cannot finish, which lets the test look at an unfinished load
  // for as long as it needs.
  source.close_gate();
  AsyncLoad op = world.scenes().load_async("level");
  // Must come before the read is published: a load allowed to activate would do so at that same
  // frame end and skip the hold at 0.9.
  op.set_allow_activation(false);
  source.wait_prepare_entered(2);  // the first was the start-up load
  EXPECT_EQ(op.progress(), 0.0f);
  EXPECT_FALSE(op.is_done());
  world.step(dt);
  EXPECT_EQ(world.scenes().active_name(), "menu");

  source.open_gate();
  // The read is published at a frame end: waiting for reads makes that the next frame's.
  world.scenes().set_wait_for_reads(true);
  world.step(dt);
  EXPECT_FLOAT_EQ(op.progress(), 0.9f);
  // Further frames must neither move the progress nor activate the scene while activation is held
  // back.
  for (int i = 0; i < 5; ++i) {
    world.step(dt);
    EXPECT_FLOAT_EQ(op.progress(), 0.9f);
    EXPECT_FALSE(op.is_done());
  }
  EXPECT_EQ(world.scenes().active_name(), "menu");
  EXPECT_EQ(world.find("Level"), nullptr);
  EXPECT_TRUE(loaded.empty());

  op.set_allow_activation(true);
  // Drops the names from earlier frames, so the check below sees just the update of the frame that
  // activates.
  active_in_update.clear();
  world.step(dt);
  EXPECT_EQ(active_in_update, std::vector<std::string>{"menu"}) << "activation waits for the frame end";
  EXPECT_EQ(world.scenes().active_name(), "level");
  EXPECT_FLOAT_EQ(op.progress(), 1.0f);
  EXPECT_TRUE(op.is_done());
  EXPECT_EQ(loaded, (std::vector<std::pair<std::string, int>>{{"level", 1}}));
  EXPECT_EQ(world.find("Menu"), nullptr);
  EXPECT_NE(world.find("Enemy"), nullptr);
  // The asynchronous path must also build the whole scene before its create hooks run.
  EXPECT_TRUE(only(trace, "saw-partial-scene").empty());
  EXPECT_FALSE(world.scenes().has_pending());
}

TEST_F(SceneTest, AsyncLoadAllowedFromTheStartActivatesAtTheEndOfTheFrameThatReadIt) {
  start();
  // Makes the step wait for the read, so a single step is certain to both read and activate the
  // scene.
  world.scenes().set_wait_for_reads(true);
  AsyncLoad op = world.scenes().load_async("shop");
  EXPECT_TRUE(op.allow_activation());
  // Holds even if the read has already finished in the background, because its result is taken
  // over at the frame end.
  EXPECT_EQ(op.progress(), 0.0f) << "progress moves only at a frame end";
  world.step(dt);
  EXPECT_TRUE(op.is_done());
  EXPECT_FALSE(op.failed());
  EXPECT_TRUE(failed.empty());
  EXPECT_EQ(world.scenes().active_name(), "shop");
  EXPECT_EQ(loaded, (std::vector<std::pair<std::string, int>>{{"shop", 2}}));
}

}  // namespace
}  // namespace eng
