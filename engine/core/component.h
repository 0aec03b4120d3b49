// Component: the base of every behaviour attached to a scene object.
// Hooks, each optional (override what you need):
//   on_create   once, when the object is first active in the hierarchy
//   on_enable   each time it becomes active and enabled;  on_disable  when it stops being so
//   on_start    once, before its first on_update, in the first frame pass after creation
//   on_update   once per frame while active and enabled, in creation order (a type that does not
//               override it costs the frame nothing after its first frame)
//   on_trigger_enter  a trigger contact began (the other side's collider component)
//   on_destroy  once, when its object is removed at the end of a frame (only if it was created)
// Components are owned by their object and live exactly as long as it does; across frames, refer
// to other objects' components through Ref<T>, never raw pointers.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/routine.h"

#include <cstddef>
#include <cstdint>

namespace eng {

class GameObject;
class Transform;
class World;
class Services;
struct Time;
class Log;
class Random;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& object() const { return *object_; }
  // Read in nearly every per-frame step, so kept here rather than found through the object.
  Transform& transform() const { return *transform_; }
  World& world() const { return *world_; }
  const Time& time() const { return *time_; }
  Log& log() const;
  Random& random() const;
  Services& services() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  /// Active in the hierarchy and enabled, with its hooks running.
  bool is_live() const { return live_; }
  bool is_created() const { return created_; }

  RoutineId start_routine(Routine routine);
  void stop_routine(RoutineId id);
  void stop_all_routines();

 protected:
  virtual void on_create() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void on_start() {}
  virtual void on_update();
  virtual void on_trigger_enter(Component& /*other_collider*/) {}
  virtual void on_destroy() {}

 private:
  friend class World;
  friend class GameObject;
  GameObject* object_ = nullptr;
  Transform* transform_ = nullptr;  // the object's, set with object_
  World* world_ = nullptr;          // the object's world
  const Time* time_ = nullptr;      // the world's clock
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool live_ = false;
  bool no_step_ = false;       // its type has no per-frame step: the base on_update ran
  bool stepping_ = false;      // listed in the world's per-frame steppers
  bool start_queued_ = false;  // waiting in the world's first-frame list
  std::uint64_t serial_ = 0;   // creation order
  std::size_t update_slot_ = SIZE_MAX;  // index in the world's per-frame list (full frame path)
};

}  // namespace eng
