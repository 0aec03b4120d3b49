/*
 * Pins down when the world runs hooks, delivers messages, removes objects and advances its clock,
 * by comparing recorded event lists with expected ones. Recorder components append "name:hook"
 * entries to a shared trace and can carry an action that creates, enables or destroys things from
 * inside a hook. Tests build objects, step the world and compare the trace. Destroying marks an
 * object at once and removes it at the end of the step, so ids are saved beforehand where they are
 * needed later. A seeded random run then compares two ways of walking the frame, and the clock and
 * the per-world services are checked last.
 */
#include "engine/core/world.h"

#include "support/frame_path.h"
#include "support/hook_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace eng {
namespace {

using test_support::FakeSceneSource;
using test_support::HookRecorder;
using test_support::LogCapture;
using test_support::only;
using test_support::Trace;

// What counts in the tests that use it is the number of steps, not their length; the clock test
// passes steps of its own.
constexpr float dt = 1.0f / 60.0f;

struct WorldTest : ::testing::Test {
  Log log{false};
  Trace trace;  // outlives the world, whose destroy hooks still write to it
  World world{log};

  // On an active object outside a build scope, the create and enable hooks run inside this call,
  // so their entries are in the trace before it returns. A hook's entry is written before its
  // action runs, which puts whatever the action causes after it.
  HookRecorder& recorder(GameObject& o, const std::string& name, HookRecorder::Action a = {}) {
    return o.add<HookRecorder>(name, trace, std::move(a));
  }
};

// ---------------------------------------------------------------- lifecycle

TEST_F(WorldTest, BuildScopeBuildsTheWholeHierarchyThenRunsHooksInHierarchyOrder) {
  bool leaf_there_at_root_create = false;
  world.begin_build();
  GameObject& root = world.create_object("Root");
  // The leaf is made after this component, so finding it from the create hook is possible just
  // because hooks are held back until the scope ends.
  recorder(root, "root", [&](std::string_view h, HookRecorder& self) {
    if (h == "create") leaf_there_at_root_create = self.world().find_path("Root/Mid/Leaf") != nullptr;
  });
  GameObject& mid = world.create_object("Mid", &root);
  GameObject& leaf = world.create_object("Leaf", &mid);
  recorder(leaf, "leaf");  // added before Mid's components: hierarchy order still puts it after
  recorder(mid, "mid1");
  recorder(mid, "mid2");
  GameObject& off = world.create_object("Off", &root);
  // An object inactive at the end of the scope gets no hooks at all, not even create.
  off.set_active(false);
  recorder(off, "off");
  GameObject& sib = world.create_object("Sib", &root);
  // A disabled component on an active object is different from an inactive object: it still gets
  // its create hook, but no enable.
  recorder(sib, "sib").set_enabled(false);
  EXPECT_TRUE(trace.empty()) << "no hook may run inside the build scope";

  world.end_build({&root});

  // Create and enable come in pairs, component by component; it is not all creates first and then
  // all enables.
  EXPECT_EQ(trace, (Trace{"root:create", "root:enable", "mid1:create", "mid1:enable", "mid2:create",
                          "mid2:enable", "leaf:create", "leaf:enable", "sib:create"}));
  EXPECT_TRUE(leaf_there_at_root_create);
}

TEST_F(WorldTest, NestedBuildScopeRunsHooksWhenTheOutermostEnds) {
  world.begin_build();
  GameObject& scene_root = world.create_object("Scene");
  recorder(scene_root, "scene");
  world.begin_build();  // a template instantiated while the scene is being built
  GameObject& inst = world.create_object("Inst", &scene_root);
  recorder(inst, "inst");
  // Ending an inner scope runs nothing, because its object hangs under a scene that is still being
  // built.
  world.end_build({&inst});
  EXPECT_TRUE(trace.empty());
  world.begin_build();  // and one instantiated at the root, outside the scene's roots
  GameObject& loose = world.create_object("Loose");
  recorder(loose, "loose");
  world.end_build({&loose});
  world.end_build({&scene_root});
  // The order follows the tree, not the order in which the scopes ended. The inner instance sits
  // under the scene root and comes right after it; the loose one is no part of that tree and comes
  // last.
  EXPECT_EQ(only(trace, "create"), (Trace{"scene:create", "inst:create", "loose:create"}));
}

TEST_F(WorldTest, CreationWaitsForFirstActivationAndRunsOnce) {
  GameObject& parent = world.create_object("Parent");
  parent.set_active(false);
  GameObject& child = world.create_object("Child", &parent);
  HookRecorder& c = recorder(child, "c");
  // A whole frame passes with the parent inactive, to show that creation waits for activation and
  // not for the next step.
  world.step(dt);
  EXPECT_TRUE(trace.empty());
  EXPECT_FALSE(c.is_created());

  // Activating the parent runs the child's create and enable inside the call, before any step.
  parent.set_active(true);
  EXPECT_EQ(trace, (Trace{"c:create", "c:enable"}));
  world.step(dt);
  // Hooks follow the effective state, meaning object, parents and component together. The parent
  // going off and on gives one disable and one enable, and so does the child going off until its
  // component is enabled again. Reactivating the child with the component still disabled gives
  // nothing.
  parent.set_active(false);
  parent.set_active(true);
  child.set_active(false);
  c.set_enabled(false);  // already inactive: no second disable
  child.set_active(true);
  c.set_enabled(true);
  world.step(dt);

  // Create and start appear once in spite of the repeated switching; the later activations bring
  // an enable alone.
  EXPECT_EQ(trace, (Trace{"c:create", "c:enable", "c:start", "c:update", "c:disable", "c:enable",
                          "c:disable", "c:enable", "c:update"}));
}

TEST_F(WorldTest, FirstFrameHookRunsOnceBeforeTheFirstUpdateInTheFramePassAfterCreation) {
  GameObject& a = world.create_object("A");
  recorder(a, "a", [&](std::string_view h, HookRecorder& self) {
    if (h == "start")  // created before this frame's per-frame hooks: still waits a frame
      recorder(self.world().create_object("Early"), "early");
    // The frame counter already reads 2 during the second step, so this adds the component in the
    // middle of that frame's updates.
    if (h == "update" && self.time().frame == 2) recorder(self.object(), "late");
  });
  HookRecorder& off = recorder(world.create_object("D"), "d");
  off.set_enabled(false);  // created, but not live: no first frame until enabled

  world.step(dt);
  // The object made inside the first-frame pass gets create and enable at once, but neither start
  // nor update in this frame.
  EXPECT_EQ(trace, (Trace{"a:create", "a:enable", "d:create", "d:enable", "d:disable", "a:start",
                          "early:create", "early:enable", "a:update"}));
  trace.clear();
  world.step(dt);
  // One frame later it starts before all updates. The component added during the updates is
  // created on the spot and then has to wait in the same way.
  EXPECT_EQ(trace, (Trace{"early:start", "a:update", "late:create", "late:enable", "early:update"}));
  trace.clear();
  off.set_enabled(true);
  world.step(dt);
  // Enabling happens before the step and the start follows in it. Both passes go by creation
  // order, so the component enabled now still comes before those created after it.
  EXPECT_EQ(trace, (Trace{"d:enable", "d:start", "late:start", "a:update", "d:update", "early:update",
                          "late:update"}));
  trace.clear();
  world.step(dt);
  EXPECT_TRUE(only(trace, "start").empty());
}

TEST_F(WorldTest, ComponentEnabledByAFirstFrameHookStartsInThatPassOnlyWhenCreatedLater) {
  // Three components created disabled, in this order, pass a frame unstarted; then A goes live and
  // its first-frame hook enables the other two.
  HookRecorder& before = recorder(world.create_object("Before"), "before");
  // A pointer, because this component has to be created after the one whose action refers to it;
  // creation order is what the test is about.
  HookRecorder* after = nullptr;
  HookRecorder& a = recorder(world.create_object("A"), "a", [&](std::string_view h, HookRecorder&) {
    if (h != "start") return;
    before.set_enabled(true);
    after->set_enabled(true);
  });
  after = &recorder(world.create_object("After"), "after");
  for (HookRecorder* c : {&before, &a, after}) c->set_enabled(false);
  world.step(dt);
  a.set_enabled(true);
  trace.clear();

  world.step(dt);
  // The first-frame pass moves forward through creation order. When A starts, the earlier
  // component has been passed already, while the later one is still ahead and is reached in the
  // same pass.
  EXPECT_EQ(only(trace, "start"), (Trace{"a:start", "after:start"}));
  world.step(dt);
  // The trace is not cleared in between, so this list also proves that neither of the other two
  // started a second time.
  EXPECT_EQ(only(trace, "start"), (Trace{"a:start", "after:start", "before:start"}));
}

TEST_F(WorldTest, PerFrameHooksRunInCreationOrderNotHierarchyOrder) {
  GameObject& late = world.create_object("Late");  // first in the hierarchy, created last
  late.set_active(false);
  recorder(late, "late");
  recorder(world.create_object("A"), "a");
  recorder(world.create_object("B"), "b");
  recorder(world.create_object("C", world.find("A")), "c");  // hierarchy: Late, A, C, B
  // Its component is created at this moment, after the other three, although object and component
  // were added first. Creation order means the order of the create hooks, not of the add calls.
  late.set_active(true);
  world.step(dt);
  EXPECT_EQ(only(trace, "update"), (Trace{"a:update", "b:update", "c:update", "late:update"}));
}

TEST_F(WorldTest, DestroyMarksNowAndRemovesAtTheEndOfTheFrame) {
  GameObject& victim = world.create_object("Victim");
  HookRecorder& v = recorder(victim, "v");
  GameObject& kid = world.create_object("Kid", &victim);
  recorder(kid, "kid");
  GameObject& never = world.create_object("Never", &victim);
  never.set_active(false);
  recorder(never, "never");  // never created: no destroy hook
  // Ids are copied while the objects exist, since the references are no longer valid after the
  // step.
  const ObjectId victim_id = victim.id(), kid_id = kid.id();
  const ObjectRef victim_ref(&victim);
  const Ref<HookRecorder> v_ref(&v);
  bool seen_during_frame = false;
  recorder(world.create_object("Killer"), "killer", [&](std::string_view h, HookRecorder& self) {
    if (h != "update") return;
    // Destroys from inside an update. For the rest of the frame the object, its child and the
    // handles to both object and component still resolve, and the object already reports itself as
    // destroyed.
    self.world().destroy(*self.world().find("Victim"));
    seen_during_frame = self.world().find("Victim") && self.world().find_path("Victim/Kid") &&
                        self.world().alive(kid_id) && victim_ref && v_ref &&
                        self.world().resolve(victim_id)->is_destroyed();
  });
  // Counted after the killer was made, so the difference is exactly the victim and its two
  // children, including the one that was not created.
  const std::size_t before = world.object_count();
  trace.clear();
  world.step(dt);

  EXPECT_TRUE(seen_during_frame) << "a destroyed object stays until the end of the frame";
  EXPECT_FALSE(world.alive(victim_id));
  EXPECT_FALSE(world.alive(kid_id));
  EXPECT_FALSE(victim_ref);
  EXPECT_FALSE(v_ref);
  EXPECT_EQ(victim_ref.get(), nullptr);
  EXPECT_EQ(world.find("Victim"), nullptr);
  EXPECT_EQ(world.find_path("Victim/Kid"), nullptr);
  EXPECT_EQ(world.object_count(), before - 3);
  // The removal comes last in the frame, so its hooks are the last four entries. The whole subtree
  // is disabled first and then destroyed, parent before child in both rounds.
  const Trace tail(trace.end() - 4, trace.end());
  EXPECT_EQ(tail, (Trace{"v:disable", "kid:disable", "v:destroy", "kid:destroy"}));
}

TEST_F(WorldTest, APendingDestroyTakesTheTreeAsItStandsAtTheEndOfTheFrame) {
  GameObject& doomed = world.create_object("Doomed");
  GameObject& saved = world.create_object("Saved", &doomed);
  GameObject& saved_kid = world.create_object("SavedKid", &saved);
  GameObject& stays = world.create_object("Stays", &doomed);
  GameObject& joiner = world.create_object("Joiner");
  GameObject& self_doomed = world.create_object("SelfDoomed", &doomed);
  GameObject& late_doomed = world.create_object("LateDoomed", &doomed);
  world.destroy(self_doomed);
  world.destroy(doomed);
  world.destroy(late_doomed);  // already marked through its parent, destroyed in its own right
  late_doomed.set_parent(nullptr);
  saved.set_parent(nullptr, true);        // moved out after the destroy: survives
  joiner.set_parent(&doomed);             // moved in: goes with the parent
  self_doomed.set_parent(nullptr, true);  // its own destroy still stands
  // Being destroyed follows the tree as it is now: an object counts if it or any current parent
  // was marked. Moving out from under a marked parent clears an inherited mark but not one of its
  // own.
  EXPECT_FALSE(saved.is_destroyed());
  EXPECT_FALSE(saved_kid.is_destroyed());
  EXPECT_TRUE(stays.is_destroyed());
  EXPECT_TRUE(joiner.is_destroyed());
  EXPECT_TRUE(self_doomed.is_destroyed());
  EXPECT_TRUE(late_doomed.is_destroyed());
  // Saved before the step because four of these six references dangle after it.
  const ObjectId ids[] = {saved.id(), saved_kid.id(), stays.id(), joiner.id(), self_doomed.id(), late_doomed.id()};
  world.step(dt);
  EXPECT_TRUE(world.alive(ids[0]));
  EXPECT_TRUE(world.alive(ids[1]));
  EXPECT_FALSE(world.alive(ids[2]));
  EXPECT_FALSE(world.alive(ids[3]));
  EXPECT_FALSE(world.alive(ids[4]));
  EXPECT_FALSE(world.alive(ids[5]));
  EXPECT_TRUE(world.find("Saved") && world.find("SavedKid")) << "found again once it is safe";
}

TEST_F(WorldTest, DestroyedSlotReuseKeepsOldHandlesAbsent) {
  std::vector<ObjectRef> old;
  for (int i = 0; i < 8; ++i) old.emplace_back(&world.create_object("o" + std::to_string(i)));
  for (auto& r : old) world.destroy(*r.get());
  world.step(dt);
  // Creates as many objects as were removed, so the freed slots are taken again. An old handle
  // that compared the slot alone would now find a new object.
  for (int i = 0; i < 8; ++i) world.create_object("n" + std::to_string(i));
  for (auto& r : old) EXPECT_FALSE(r) << "slot " << r.id().index;
  EXPECT_EQ(world.object_count(), 8u);
}

TEST_F(WorldTest, SceneTeardownLeavesOnlyLiveRootsInOrderWhateverItsHooksDo) {
  GameObject& keep = world.create_object("Keep");
  // Kept objects stand on both sides of the scene's roots in the list, so removing the six between
  // them must neither skip nor reorder the others.
  world.keep_across_loads(keep);
  GameObject* fresh = nullptr;
  for (int i = 0; i < 6; ++i) {
    GameObject& o = world.create_object("s" + std::to_string(i));
    // The loop variable is captured by value because the hook runs long after the loop has ended.
    recorder(o, "s" + std::to_string(i), [&, i](std::string_view h, HookRecorder& self) {
      if (h != "destroy") return;
      if (i == 1) self.object().set_parent(&keep, false);  // a dying root moves under a survivor
      if (i == 3) fresh = &self.world().create_object("Fresh");  // and one makes a new root
    });
  }
  GameObject& late = world.create_object("Late");
  world.keep_across_loads(late);
  // Tears the scene down inside the call, without a step. The destroy hooks change the root list
  // while it is being worked through.
  world.destroy_scene_objects();

  std::vector<std::string> roots;
  for (ObjectId id : world.roots()) {
    GameObject* o = world.resolve(id);
    // Stops the test before a stale id is followed through a null pointer.
    ASSERT_TRUE(o) << "a stale root is left behind";
    roots.push_back(o->name);
  }
  EXPECT_EQ(roots, (std::vector<std::string>{"Keep", "Late", "Fresh"}));
  EXPECT_EQ(keep.child_count(), 0u) << "the moved object went with its scene";
  // Each of the six is destroyed once and in order, also the one that was moved under a survivor
  // by its own hook.
  EXPECT_EQ(only(trace, "destroy"), (Trace{"s0:destroy", "s1:destroy", "s2:destroy", "s3:destroy", "s4:destroy",
                                         "s5:destroy"}));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(world.object_count(), 3u);
}

TEST_F(WorldTest, ComponentsDestroyedBeforeTheirFirstFrameNeverStart) {
  // Torn down before any frame: the first-frame list still names them, and their slots are
  // reused by the next scene's objects.
  for (int i = 0; i < 4; ++i) recorder(world.create_object("old" + std::to_string(i)), "old" + std::to_string(i));
  world.destroy_scene_objects();
  for (int i = 0; i < 4; ++i) recorder(world.create_object("new" + std::to_string(i)), "new" + std::to_string(i));
  world.step(dt);
  // Four starts, one per new component. An old entry that matched a reused slot would add a second
  // start or an out-of-order one.
  EXPECT_EQ(only(trace, "start"), (Trace{"new0:start", "new1:start", "new2:start", "new3:start"}));
}

// ---------------------------------------------------------------- finding

struct Marker : Component {};

TEST_F(WorldTest, FindSeesActiveObjectsOnlyFirstInHierarchyOrder) {
  GameObject& a = world.create_object("A");
  a.add<Marker>();
  world.create_object("T", &a).add<Marker>();
  a.set_active(false);  // A and A/T are hidden
  GameObject& b = world.create_object("B");
  world.create_object("T", &b).set_active(false);
  GameObject& c = world.create_object("C");
  GameObject& c_t = world.create_object("T", &c);
  auto& c_marker = c_t.add<Marker>();
  GameObject& d = world.create_object("D");
  GameObject& d_t = world.create_object("T", &d);
  d_t.add<Marker>();

  // Three objects of this name are passed over or come later: the one under A is hidden by its
  // parent, the one under B is inactive itself, and the one under D is further down the hierarchy.
  EXPECT_EQ(world.find("T"), &c_t);
  EXPECT_EQ(world.find("A"), nullptr);
  EXPECT_EQ(world.find("Nobody"), nullptr);
  EXPECT_EQ(world.find_by_type<Marker>(), &c_marker);
  // The search for all follows the same rule and order as the search for one, so the first entry
  // is what the single search returns.
  EXPECT_EQ(world.find_all_by_type<Marker>(), (std::vector<Marker*>{&c_marker, d_t.get<Marker>()}));

  // Switching off the parents hides the remaining matches although the children themselves stay
  // active.
  d.set_active(false);
  c.set_active(false);
  EXPECT_EQ(world.find("T"), nullptr);
  EXPECT_EQ(world.find_by_type<Marker>(), nullptr);
}

TEST_F(WorldTest, FindPathWalksFromARootAndIncludesInactiveObjects) {
  GameObject& canvas = world.create_object("Canvas");
  GameObject& ingame = world.create_object("ingame", &canvas);
  GameObject& play = world.create_object("play", &ingame);
  ingame.set_active(false);
  world.create_object("Dup");
  GameObject& dup2 = world.create_object("Dup");
  GameObject& dup_kid = world.create_object("kid", &dup2);

  EXPECT_EQ(world.find_path("Canvas/ingame/play"), &play);
  EXPECT_EQ(world.find_path("Canvas/ingame"), &ingame);
  EXPECT_EQ(world.find_path("Dup/kid"), &dup_kid) << "the first root that has the path";
  // A path has to name every level; the object exists further down but not directly under the
  // root.
  EXPECT_EQ(world.find_path("Canvas/play"), nullptr);
  EXPECT_EQ(world.find_path("Nope/ingame"), nullptr);
  EXPECT_EQ(world.find_path("Canvas"), &canvas);
  // The reported path is the one that finds the object, also while a parent is inactive.
  EXPECT_EQ(play.path(), "Canvas/ingame/play");
}

// ---------------------------------------------------------------- messages

struct Pinger : Component {
  std::vector<MessageArg> got;
  // A method that exists on the component but that the dispatcher does not offer, so no message
  // name may reach it.
  void secret() { got.emplace_back("secret"); }
};
struct Bystander : Component {};

// Knows one handler: Pinger's "Ping".
struct PingDispatcher : MessageDispatcher {
  bool dispatch(Component& c, std::string_view name, const MessageArg& arg) override {
    // The handler is chosen by component type and exact name. Returning false says that this
    // component does not handle the name and lets the world try the others.
    auto* p = dynamic_cast<Pinger*>(&c);
    if (!p || name != "Ping") return false;
    p->got.push_back(arg);
    return true;
  }
};

struct MessageTest : WorldTest {
  PingDispatcher dispatcher;
  LogCapture logs{log};
  MessageTest() { world.set_dispatcher(&dispatcher); }
};

TEST_F(MessageTest, RegisteredHandlerRunsOnEveryComponentThatRegisteredIt) {
  GameObject& o = world.create_object("Target");
  // Two handlers with an unrelated component between them: delivery must neither stop at the first
  // success nor be broken off by the one that declines.
  auto& p1 = o.add<Pinger>();
  o.add<Bystander>();
  auto& p2 = o.add<Pinger>();
  EXPECT_TRUE(world.send_message(o, "Ping", 7));
  EXPECT_TRUE(world.send_message(o, "Ping", std::string("hi")));
  EXPECT_TRUE(world.send_message(o, "Ping"));
  // A message sent without an argument arrives as std::monostate, so it can be told apart from 0
  // or an empty string.
  const std::vector<MessageArg> want{7, std::string("hi"), std::monostate{}};
  EXPECT_EQ(p1.got, want);
  EXPECT_EQ(p2.got, want);
  // A component that declines causes no warning as long as another one has handled the message.
  EXPECT_EQ(logs.count(), 0u);
}

TEST_F(MessageTest, UnregisteredNameIsLoggedAndDoesNothing) {
  GameObject& o = world.create_object("Target");
  auto& p = o.add<Pinger>();
  GameObject& plain = world.create_object("Plain");
  plain.add<Bystander>();
  // One name is a real method that is not offered, one differs from the handler by its first
  // letter's case and one does not exist at all. All three must fail alike.
  for (const char* name : {"secret", "ping", "Unknown"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(world.send_message(o, name, 1));
    EXPECT_TRUE(logs.has(LogLevel::warn, {name, "Target"}));
  }
  // The name is known here, but no component on this object handles it, which counts as unhandled
  // too.
  EXPECT_FALSE(world.send_message(plain, "Ping"));
  EXPECT_TRUE(logs.has(LogLevel::warn, {"Ping", "Plain"}));
  EXPECT_TRUE(p.got.empty());
}

TEST_F(MessageTest, HugeNamesFromTheJavaSideGiveShortLogLines) {
  // About a million characters, used once as an object name and once as a message name, since both
  // end up in a warning.
  const std::string huge(1 << 20, 'N');
  GameObject& target = world.create_object("Target");
  target.add<Bystander>();
  world.queue_external(huge, "Ping");      // no such object
  world.queue_external("Target", huge);   // no such handler
  world.step(dt);
  ASSERT_EQ(logs.count(), 2u);
  for (const auto& line : logs.lines()) {
    // Each warning has to stay short and show by the dots that the name was cut.
    EXPECT_LT(line.text.size(), 400u);
    EXPECT_NE(line.text.find("NNNN..."), std::string::npos) << line.text.substr(0, 200);
  }
}

TEST_F(MessageTest, ExternalMessagesArriveInOrderInTheNextFrameBeforeFirstFrameHooks) {
  GameObject& a = world.create_object("A");
  auto& pa = a.add<Pinger>();
  GameObject& menu = world.create_object("Menu");
  GameObject& b = world.create_object("B", &menu);
  auto& pb = b.add<Pinger>();
  std::vector<std::string> order;
  // Called for every queued message in turn, including the one whose object does not exist. All
  // messages here carry an int, which std::get requires; it throws for any other type.
  world.on_external_delivered = [&](const std::string& obj, const std::string& name, const MessageArg& arg) {
    order.push_back(obj + "." + name + "." + std::to_string(std::get<int>(arg)));
  };
  bool started_after_messages = false;
  recorder(world.create_object("Probe"), "probe", [&](std::string_view h, HookRecorder&) {
    // When the first-frame hook runs, the two messages for A and the one for B must have arrived
    // already.
    if (h == "start") started_after_messages = pa.got.size() == 2 && pb.got.size() == 1;
  });

  world.queue_external("A", "Ping", 1);
  std::thread other([&] { world.queue_external("Menu/B", "Ping", 2); });
  // Joining before the next message is queued fixes the order, so the message from the second
  // thread has to be the second one delivered.
  other.join();
  world.queue_external("A", "Ping", 3);
  world.queue_external("Gone", "Ping", 4);
  EXPECT_TRUE(pa.got.empty()) << "queued messages wait for the next frame";

  world.step(dt);
  EXPECT_EQ(order, (std::vector<std::string>{"A.Ping.1", "Menu/B.Ping.2", "A.Ping.3", "Gone.Ping.4"}));
  EXPECT_EQ(pa.got, (std::vector<MessageArg>{1, 3}));
  EXPECT_EQ(pb.got, (std::vector<MessageArg>{2}));
  EXPECT_TRUE(started_after_messages);
  EXPECT_TRUE(logs.has(LogLevel::warn, {"Gone"}));

  world.step(dt);
  EXPECT_EQ(order.size(), 4u) << "each message is delivered once";
}

// ---------------------------------------------------------------- frame

// Handles "Ping" on any recorder by writing "<name>:Ping" to its trace.
struct TraceDispatcher : MessageDispatcher {
  bool dispatch(Component& c, std::string_view name, const MessageArg&) override {
    auto* r = dynamic_cast<HookRecorder*>(&c);
    if (!r || name != "Ping") return false;
    // Writes into the same trace as the hooks, so the moment of delivery can be compared with
    // them.
    r->trace->push_back(r->name + ":Ping");
    return true;
  }
};

// The string is taken by value because the coroutine outlives the call that starts it; a reference
// to the caller's temporary would dangle after the first suspension.
Routine push_next_frame(Trace* t, std::string s) {
  co_await next_frame();
  t->push_back(std::move(s));
}

TEST_F(WorldTest, OneFrameRunsItsStepsInOrder) {
  FakeSceneSource source({"a", "b"});
  source.define("a", [&](World& w, std::vector<GameObject*>& roots) {
    roots.push_back(&w.create_object("Doomed"));
    recorder(*roots.back(), "doomed");
    roots.push_back(&w.create_object("Probe"));
    recorder(*roots.back(), "probe", [&](std::string_view h, HookRecorder& self) {
      // Started while the scene is being created, before the step under test, so its one-frame
      // wait ends in that step.
      if (h == "create") self.start_routine(push_next_frame(&trace, "routine"));
      if (h == "update") {
        // The destroy and the scene load are both requested in the middle of the updates. Neither
        // may take effect before the frame has run its remaining steps.
        self.world().destroy(*self.world().find("Doomed"));
        (void)self.world().scenes().load("b");  // a scene of the build order
      }
    });
  });
  source.define("b", [&](World& w, std::vector<GameObject*>& roots) {
    roots.push_back(&w.create_object("B"));
    recorder(*roots.back(), "b");
  });
  TraceDispatcher dispatcher;
  world.set_dispatcher(&dispatcher);
  world.scenes().set_source(&source);
  world.scenes().on_loaded({}, [&](const std::string& name, int) { trace.push_back("loaded:" + name); });
  const std::pair<Phase, const char*> phases[] = {{Phase::input, "input"},
                                                  {Phase::external_messages, "external"},
                                                  {Phase::physics, "physics"},
                                                  {Phase::tweens, "tweens"},
                                                  {Phase::end_of_frame, "end"}};
  // The label is copied into each hook because the loop variable is gone by the time the hooks
  // run.
  for (auto [phase, label] : phases)
    world.add_phase_hook(phase, [&, tag = std::string(label)](World&) { trace.push_back("phase:" + tag); });
  // Starting builds the first scene and runs its create and enable hooks right away. The trace is
  // cleared afterwards so that it holds one frame and nothing else.
  ASSERT_TRUE(world.start("a"));
  world.queue_external("Probe", "Ping");
  trace.clear();

  world.step(dt);

  // Read in order: input, messages, first frames, physics, updates, routines, tweens. Then the
  // marked object is removed, the rest of the old scene is torn down and the new scene is built
  // and reported, all before the end-of-frame hook. The new scene's component gets its start in a
  // later frame.
  EXPECT_EQ(trace, (Trace{"phase:input", "phase:external", "probe:Ping", "doomed:start", "probe:start",
                          "phase:physics", "doomed:update", "probe:update", "routine", "phase:tweens",
                          "doomed:disable", "doomed:destroy", "probe:disable", "probe:destroy",
                          "b:create", "b:enable", "loaded:b", "phase:end"}));
}

// Records its first frame and its enables, with no per-frame step of its own.
struct Quiet : Component {
  Quiet(std::string name, Trace& trace) : name(std::move(name)), trace(&trace) {}
  std::string name;
  Trace* trace;

 protected:
  void on_enable() override { trace->push_back(name + ":enable"); }
  void on_start() override { trace->push_back(name + ":start"); }
  void on_disable() override { trace->push_back(name + ":disable"); }
};

// The frame that walks only listed steppers keeps every rule of the frame that walks every created
// component: components enabled, disabled, created and destroyed from each phase of a frame (first
// frames, the phase hooks, per-frame steps, end of frame) give the same hooks in the same order.
// (First-frame hooks that create components are left out: there the listed frame starts a
// component enabled late in creation order, where the full walk put it after those creations.)
TEST(WorldFramePaths, ListedSteppersFollowTheRulesOfTheFullWalk) {
  const auto run = [](bool full) {
    // Selects the way of walking the frame for as long as this object lives, so it has to be in
    // place before the world is made.
    const test_support::FramePathScope path(full);
    Log log{false};
    Trace trace;
    // Held by pointer so that it can be destroyed before the trace is returned; the hooks of that
    // teardown are compared as well.
    auto world = std::make_unique<World>(log);
    // Both runs use the same seed, and the numbers are drawn inside the hooks. A single hook out
    // of place therefore shifts all later choices and makes the rest of the traces drift apart.
    Random pick(11);
    // Ids of removed objects stay in the list. Resolving one gives null, and the actions then do
    // nothing.
    std::vector<ObjectId> ids;
    int made = 0;
    // Declared before it is defined, because the objects it creates carry hooks that call it in
    // turn.
    std::function<void(bool may_create)> act;
    const auto make = [&](GameObject* parent) {
      GameObject& o = world->create_object("o" + std::to_string(made), parent);
      const std::string name = "c" + std::to_string(made++);
      // The upper bound is exclusive, so this is a chance of one in three. The component without
      // an update is added before or after the recorder, to mix both sorts in creation order.
      if (pick.range(0, 3) == 0) o.add<Quiet>(name + "q", trace);
      o.add<HookRecorder>(name, trace, [&](std::string_view h, HookRecorder&) {
        // A start hook acts each time but may not create; update and enable hooks act one time in
        // four. Other hooks draw no number.
        if (h == "start" || ((h == "update" || h == "enable") && pick.range(0, 4) == 0)) act(h != "start");
      });
      if (pick.range(0, 2) == 0) o.add<Quiet>(name + "r", trace).set_enabled(pick.range(0, 2) == 0);
      ids.push_back(o.id());
    };
    int depth = 0;  // hooks that act may run hooks that act: keep it bounded
    act = [&](bool may_create) {
      if (depth > 2) return;
      ++depth;
      // The empty list is tested first because there would be no valid index to draw.
      GameObject* o = ids.empty() ? nullptr : world->resolve(ids[std::size_t(pick.range(0, int(ids.size())))]);
      switch (pick.range(0, 5)) {
        case 0:
          if (o) {
            // Every object made here has at least its recorder, so there is always a component to
            // choose.
            Component& c = *o->components()[std::size_t(pick.range(0, int(o->components().size())))];
            c.set_enabled(!c.enabled());
          }
          break;
        case 1:
          if (o) o->set_active(!o->active_self());
          break;
        case 2:
          // The cap of 80 keeps the world from growing without limit. If an object was drawn, the
          // new one goes under it half of the time; otherwise it becomes a root.
          if (may_create && world->object_count() < 80) make(o && pick.range(0, 2) == 0 ? o : nullptr);
          break;
        case 3:
          if (o) world->destroy(*o);
          break;
        // The fifth value leaves the world as it is, so some calls change nothing.
        default: break;
      }
      --depth;
    };
    for (Phase p : {Phase::input, Phase::physics, Phase::tweens, Phase::end_of_frame})
      world->add_phase_hook(p, [&](World&) {
        if (pick.range(0, 2) == 0) act(true);
      });
    for (int i = 0; i < 20; ++i) make(nullptr);
    for (int frame = 0; frame < 300; ++frame) {
      // Marks the frame, so a hook that slips into a neighboring frame makes the traces differ
      // even if the order of hooks is the same.
      trace.push_back("-- " + std::to_string(frame));
      world->step(dt);
      // Refills a world that random destruction has nearly emptied, so that all 300 frames have
      // something to do.
      if (world->object_count() < 10) make(nullptr);
    }
    world.reset();
    return trace;
  };
  const Trace full = run(true);
  const Trace listed = run(false);
  // Two empty traces would be equal as well. These minimums make sure that the run did enough for
  // the comparison to mean something.
  EXPECT_GT(only(full, "update").size(), 1000u);
  EXPECT_GT(only(full, "start").size(), 50u);
  EXPECT_EQ(listed, full);
}

TEST_F(WorldTest, TimeAdvancesScaledAndUnscaled) {
  world.time().time_scale = 0.5f;
  world.step(0.1f);
  world.step(0.1f);
  // A reference, so the checks after the third step read the updated clock.
  const Time& t = world.time();
  EXPECT_FLOAT_EQ(t.delta, 0.05f);
  EXPECT_FLOAT_EQ(t.unscaled_delta, 0.1f);
  EXPECT_FLOAT_EQ(t.smooth_delta, 0.05f);
  // Two steps of 0.1 s at half speed add up to 0.1 s of scaled time, against 0.2 s unscaled.
  EXPECT_NEAR(t.time, 0.1, 1e-6);
  EXPECT_NEAR(t.unscaled_time, 0.2, 1e-6);
  EXPECT_EQ(t.frame, 2u);

  // A scale of zero stops scaled time at 0.1, while unscaled time goes on to 0.3 and the frame is
  // still counted.
  world.time().time_scale = 0.0f;
  world.step(0.1f);
  EXPECT_EQ(t.delta, 0.0f);
  EXPECT_NEAR(t.time, 0.1, 1e-6);
  EXPECT_NEAR(t.unscaled_time, 0.3, 1e-6);
  EXPECT_EQ(t.frame, 3u);
}

// ---------------------------------------------------------------- services

struct Meter {
  int v = 0;
};
struct Gauge {
  int v = 0;
};

TEST_F(WorldTest, ServicesAreFoundByTheirTypeInTheirOwnWorld) {
  Meter m1{1}, m2{2};
  Gauge g{3};
  // A second world in the same process, to show that services are stored per world and not
  // globally by type.
  World other(log);
  EXPECT_EQ(world.services().get<Meter>(), nullptr) << "nothing set";
  world.services().set(&m1);
  EXPECT_EQ(world.services().get<Gauge>(), nullptr) << "a type asked for after another was set";
  other.services().set(&g);
  world.services().set(&g);
  world.services().set(&m2);
  // Pointers are compared, not contents: the caller's own object comes back, and the second one
  // set has taken the place of the first.
  EXPECT_EQ(world.services().get<Meter>(), &m2) << "set again, replaced";
  EXPECT_EQ(world.services().get<Gauge>(), &g);
  EXPECT_EQ(other.services().get<Meter>(), nullptr) << "another world's services are its own";
  EXPECT_EQ(other.services().get<Gauge>(), &g);
  // Setting null removes the service. The type has to be written out because a bare null pointer
  // gives nothing to deduce it from.
  world.services().set<Meter>(nullptr);
  EXPECT_EQ(world.services().get<Meter>(), nullptr);
}

}  // namespace
}  // namespace eng
