// World: the live object tree and one frame of the engine.
// Owns every scene object in generational slots, runs the component lifecycle, delivers named
// messages, runs timed routines, and advances the frame in this order:
//   1 time  2 input  3 queued external (Java side) messages  4 first-frame hooks
//   5 physics  6 per-frame hooks (creation order)  7 routines  8 tweens
//   9 end of frame: destroys, the pending scene load, the end-of-frame hooks (render, prefs)
// Platform modules plug into steps 2, 3, 5, 8 and 9 through phase hooks; core knows none of them.
// Traps: lifecycle hooks may create, destroy and (de)activate objects while the world walks the
// tree, so walks keep handles and re-check them; all of it runs on the main thread, except
// queue_external(), which any thread may call.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/layers.h"
#include "engine/core/tags.h"
#include "engine/core/log.h"
#include "engine/core/message.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"
#include "engine/core/services.h"
#include "engine/core/time.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class Phase { input, external_messages, physics, tweens, end_of_frame, count };

class World {
 public:
  explicit World(Log& log, std::uint32_t seed = Random::default_seed);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- objects
  /// Most objects the world holds: content builds stop there (a template, a pool or a scene that
  /// asks for more is refused, logged), so that no content can exhaust the memory. A run of the
  /// shipped game holds about 4500.
  static constexpr std::size_t max_objects = 50'000;
  /// A new active object at the root (or under `parent`), without components.
  GameObject& create_object(std::string name, GameObject* parent = nullptr);
  GameObject* resolve(ObjectId id) const;
  bool alive(ObjectId id) const { return resolve(id) != nullptr; }
  /// Marks the object and its subtree; they are removed at the end of the frame.
  void destroy(GameObject& obj);
  /// Keeps a root object (moved to the root if it is not one) alive across scene loads.
  void keep_across_loads(GameObject& obj);
  const std::vector<ObjectId>& roots() const { return roots_; }
  /// Changes whenever an object is created, destroyed or moved to another parent, or gains a
  /// component: a lookup up or down the tree that found nothing need not run again until then.
  std::uint64_t hierarchy_version() const { return hierarchy_version_; }
  std::size_t object_count() const { return live_objects_; }
  /// Changes whenever an object moves to another parent: the one change that reorders, in
  /// hierarchy order, objects that stay (creation appends, destruction removes).
  std::uint64_t order_version() const { return order_version_; }

  /// Build scope: objects created meanwhile run no hooks until end_build, which runs the creation
  /// and enable hooks of each root's subtree in hierarchy order. Nests.
  void begin_build();
  void end_build(const std::vector<GameObject*>& roots);

  // ---- finding (active objects only, first in hierarchy order)
  GameObject* find(std::string_view name) const;
  /// "Canvas/ingame/play" from a root, inactive objects included; a bare name is find(name).
  GameObject* find_path(std::string_view path) const;
  template <class T>
  T* find_by_type() const {
    T* found = nullptr;
    walk_active([&](GameObject& o) {
      found = o.get<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> find_all_by_type() const {
    std::vector<T*> out;
    for (ObjectId r : roots_)
      if (auto* o = resolve(r)) o->get_in_children(out);
    return out;
  }
  /// Visits active objects in hierarchy order until `fn` (GameObject&) returns false.
  template <class F>
  void walk_active(F&& fn) const {
    for (std::size_t i = 0; i < roots_.size(); ++i)
      if (auto* r = resolve(roots_[i]); r && !walk_from(*r, fn)) return;
  }

  // ---- messages
  void set_dispatcher(MessageDispatcher* d) { dispatcher_ = d; }
  /// Runs handler `name` on every component of `target` that registered it. A name no component
  /// registered is logged and does nothing. Returns whether any handler ran.
  bool send_message(GameObject& target, std::string_view name, const MessageArg& arg = {});
  /// From any thread: delivered in arrival order in step 3 of the next frame to the first active
  /// object named `object` (or at that path).
  void queue_external(std::string object, std::string name, MessageArg arg = {});
  /// Observes each external message as it is delivered (the headless trace).
  std::function<void(const std::string& object, const std::string& name, const MessageArg&)>
      on_external_delivered;

  // ---- routines
  RoutineId start_routine(Component& owner, Routine routine);
  void stop_routine(RoutineId id);
  void stop_routines_of(const Component& owner);
  std::size_t routine_count() const;

  // ---- frame
  using PhaseHook = std::function<void(World&)>;
  void add_phase_hook(Phase phase, PhaseHook hook);
  /// Runs once, before the first scene (see start()).
  void add_startup_hook(std::function<void(World&)> hook);
  /// Runs the start-up hooks, then builds the first scene.
  [[nodiscard]] bool start(const std::string& first_scene);
  void step(double unscaled_dt);
  /// Runs trigger-enter hooks on both sides; the physics module calls it after each step.
  void deliver_trigger(Component& self, Component& other);

  // ---- state and services
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Log& log() const { return log_; }
  Services& services() { return services_; }
  const Services& services() const { return services_; }
  Layers& layers() { return layers_; }
  const Layers& layers() const { return layers_; }
  Tags& tags() { return tags_; }
  const Tags& tags() const { return tags_; }
  SceneManager& scenes() { return scenes_; }
  const SceneManager& scenes() const { return scenes_; }
  bool started() const { return started_; }

  // ---- faults
  /// The game cannot go on as meant: content it needs could not be built (its level). The game
  /// shows its own error screen; the hosts report the first `why` and end with status 1 (the
  /// headless one at once).
  void report_fault(std::string why);
  /// The first fault reported, or empty.
  const std::string& fault() const { return fault_; }

  /// Destroys every non-persistent root now (scene switch). Internal to SceneManager.
  void destroy_scene_objects();

 private:
  friend class GameObject;
  friend class Component;
  struct Slot {
    std::unique_ptr<GameObject> object;
    std::uint32_t generation = 1;
  };
  struct RoutineEntry {
    RoutineId id;
    Routine::Handle handle;
    Component* owner;
    ObjectId object;
    WaitKind kind;
    double resume_at;
    std::uint64_t yield_frame;
  };

  void refresh(GameObject& obj);
  void refresh_component(Component& c);
  void attach_component(GameObject& obj, std::unique_ptr<Component> c);
  void set_component_enabled(Component& c, bool on);
  void flush_destroys();
  /// `detach_root` false: a root stays in roots_ (stale) for the caller to compact.
  void destroy_now(ObjectId id, bool detach_root = true);
  void detach(GameObject& obj);
  /// After `obj` moved: its subtree's destroy marks follow its new ancestors and the queue.
  void remark_destroys(GameObject& obj);
  [[nodiscard]] bool destroy_queued(ObjectId id) const;
  void kill_routines_of_object(ObjectId id);
  void end_routine(RoutineEntry& e);
  void park_routine(RoutineEntry& e);
  void run_routines();
  void run_phase(Phase p);
  void deliver_external();
  GameObject* find_in(GameObject& o, std::string_view name) const;
  template <class F>
  [[nodiscard]] bool walk_from(GameObject& o, F& fn) const {
    if (!o.active_self()) return true;
    if (!fn(o)) return false;
    for (std::size_t i = 0; i < o.child_count(); ++i)
      if (auto* c = o.child(i); c && !walk_from(*c, fn)) return false;
    return true;
  }
  void collect_subtree(GameObject& root, std::vector<ObjectId>& out);

  Log& log_;
  Time time_;
  Random random_;
  Services services_;
  Layers layers_;
  Tags tags_;
  SceneManager scenes_{*this};
  MessageDispatcher* dispatcher_ = nullptr;

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_slots_;
  std::vector<ObjectId> roots_;
  std::size_t live_objects_ = 0;
  std::uint64_t hierarchy_version_ = 1;
  std::uint64_t order_version_ = 1;
  int building_ = 0;
  std::vector<ObjectId> inner_roots_;  // roots of inner build scopes, awaiting the outermost end
  bool started_ = false;
  std::string fault_;

  void list_stepper(Component& c);
  void unlist_stepper(Component& c);
  void queue_start(Component& c);
  void run_starts();
  void run_updates();

  // The components whose per-frame step runs: live, past their first frame and of a type that
  // steps, in creation order. Leaving ones are blanked (their serial kept, so a pooled object
  // shown again takes its place back) and compacted at the end of a frame. Two parallel lists:
  // the walk reads the pointers alone, listing searches the serials alone.
  std::vector<Component*> steppers_;              // null: blank
  std::vector<std::uint64_t> stepper_serials_;    // ascending
  std::size_t blank_steppers_ = 0;
  [[nodiscard]] std::size_t stepper_position(std::uint64_t serial) const;
  std::size_t walk_index_ = SIZE_MAX;  // the stepper running, during the walk
  std::size_t start_index_ = SIZE_MAX;  // the first-frame entry running, during that pass
  std::uint64_t start_serial_ = 0;      // its component's serial
  std::uint64_t start_limit_ = 0;       // components created from here on start next frame
  std::uint64_t next_serial_ = 1;
  bool full_path_ = false;  // the older frame: walk every created component (frame_path.h)

  std::vector<Component*> updaters_;  // full path: creation order; nulled on destroy, compacted at frame end
  bool updaters_dirty_ = false;
  // Components awaiting their first frame, with their object: an entry whose object is gone is
  // skipped, so destroying never searches this list.
  struct PendingStart {
    Component* component;
    ObjectId object;
    std::uint64_t serial;  // the component's, read while it is surely alive
  };
  std::vector<PendingStart> pending_start_;
  std::vector<ObjectId> destroy_queue_;
  // Reused buffers, so steady frames do not allocate.
  std::vector<ObjectId> destroy_batch_, subtree_scratch_, mark_scratch_, walk_stack_;
  std::vector<PendingStart> starting_;

  std::vector<RoutineEntry> routines_;
  RoutineId next_routine_ = 1;
  Routine::Handle running_{};  // the routine being resumed, if any
  bool running_ended_ = false;  // it was ended meanwhile: destroy it once it suspends

  struct External {
    std::string object, name;
    MessageArg arg;
  };
  std::mutex external_mutex_;
  std::vector<External> external_;
  std::vector<External> external_swap_;

  std::vector<PhaseHook> hooks_[int(Phase::count)];
  std::vector<std::function<void(World&)>> startup_hooks_;
};

/// Weak handle to a component of another object: tests as absent once that object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* c) {  // NOLINT: implicit from a live component
    if (c) {
      world_ = &c->world();
      id_ = c->object().id();
      ptr_ = c;
    }
  }
  T* get() const { return world_ && world_->alive(id_) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectId object_id() const { return id_; }

 private:
  World* world_ = nullptr;
  ObjectId id_{};
  T* ptr_ = nullptr;
};

/// Weak handle to a scene object.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(GameObject* o) {  // NOLINT: implicit from a live object
    if (o) {
      world_ = &o->world();
      id_ = o->id();
    }
  }
  GameObject* get() const { return world_ ? world_->resolve(id_) : nullptr; }
  GameObject* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectId id() const { return id_; }

 private:
  World* world_ = nullptr;
  ObjectId id_{};
};

}  // namespace eng
