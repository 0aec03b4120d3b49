// Tweens: the value-tweening service of a World — moves, jumps, rotations, scales, shakes of
// transforms, any value through a driver (tween_driver.h), and sequences of them.
// Depends on engine/core only. Constructing it registers it in world.services() and hooks its
// update into the frame's tween step (Phase::tweens): scaled tweens advance by the scaled frame
// time (time scale 0 freezes them), real-time ones by the unscaled frame time; completion
// callbacks run there, on the main thread.
//
// Pooled: tweens and sequences live in fixed slots reused through generational handles, so
// starting, chaining and completing them allocates nothing. init() sets the capacity; beyond
// it the pool grows by a block (one allocation, one log line) instead of failing.
//
// Traps:
// - A tween is bound to its target object. Once the target (or a link()ed owner) is destroyed,
//   the tween ends silently: no more writes, no completion callback. A sequence ends the same way
//   (its own callback and those of its later tweens never run) when it drives a tween whose
//   target is gone, or when its link()ed owner is.
// - A tween started in a frame begins moving in the next frame's tween step; its start value is
//   read then (after its delay), not when it is created.
// - Callbacks may start, kill or complete tweens, including their own.
// - A Tweens must outlive every step of its World (its hook points at it); one per World.
// - Sequences hold tweens, intervals and callbacks; they do not loop and do not nest.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/tween/ease.h"
#include "engine/tween/inline_function.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_driver.h"

#include <cstddef>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace eng {

class World;

enum class TweenLogLevel {
  verbose,      ///< also the init line and the shutdown report
  warnings,     ///< misuse (settings on stale handles, bad arguments, endless tweens in sequences), pool growth
  errors_only,  ///< nothing but errors
};

struct TweenSettings {
  bool recycle = true;    ///< reuse finished tweens (always on here; handles stay safe either way)
  bool safe_mode = true;  ///< end tweens whose target is gone (always on: targets are checked)
  TweenLogLevel log_level = TweenLogLevel::warnings;
  int tween_capacity = 200;     ///< tweens kept in the pool
  int sequence_capacity = 50;   ///< sequences kept in the pool
};

enum class RotateMode {
  fast,              ///< shortest path between the start and end orientation (slerp)
  fast_beyond_360,   ///< through the plain difference of the Euler angles; may turn many times
};

/// Settings of a shake; strength is in the shaken value's units (degrees for rotations).
struct ShakeDef {
  float duration = 1.0f;           ///< seconds
  glm::vec3 strength{1.0f};        ///< largest offset per axis
  int vibrato = 10;                ///< direction changes per second
  float randomness = 90.0f;        ///< degrees, 0-180: how far each swing may turn from the last
  bool snapping = false;           ///< whole units only (position shakes)
  bool fade_out = true;            ///< swings shrink to nothing by the end
  bool planar = false;             ///< swings stay in the XY plane (screen rectangles)
};

class Tweens {
 public:
  explicit Tweens(World& world);
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  /// The World's tween service, or nullptr when the host has none.
  static Tweens* of(World& world);

  /// Capacity and settings. Safe to call again (every gun of the game does): capacity only
  /// grows, running tweens are kept.
  void init(const TweenSettings& settings);
  const TweenSettings& settings() const { return settings_; }

  // ---- transforms (on an object already destroyed the tween ends at once, silently)
  Tween move(GameObject& obj, glm::vec3 end, float duration, bool snapping = false);
  Tween local_move(GameObject& obj, glm::vec3 end, float duration, bool snapping = false);
  /// One axis of the local position (0 = x, 1 = y, 2 = z); the others stay free for other tweens.
  Tween local_move_axis(GameObject& obj, int axis, float end, float duration, bool snapping = false);
  Tween local_move_x(GameObject& obj, float end, float duration, bool snapping = false) { return local_move_axis(obj, 0, end, duration, snapping); }
  Tween local_move_y(GameObject& obj, float end, float duration, bool snapping = false) { return local_move_axis(obj, 1, end, duration, snapping); }
  Tween local_move_z(GameObject& obj, float end, float duration, bool snapping = false) { return local_move_axis(obj, 2, end, duration, snapping); }
  /// Moves to `end` while y hops `jumps` times, each `power` high above the straight path.
  Tween jump(GameObject& obj, glm::vec3 end, float power, int jumps, float duration, bool snapping = false);
  Tween local_jump(GameObject& obj, glm::vec3 end, float power, int jumps, float duration, bool snapping = false);
  /// Euler angles in degrees (Z, then X, then Y).
  Tween rotate(GameObject& obj, glm::vec3 end_euler, float duration, RotateMode mode = RotateMode::fast);
  Tween local_rotate(GameObject& obj, glm::vec3 end_euler, float duration, RotateMode mode = RotateMode::fast);
  Tween scale(GameObject& obj, float end, float duration);
  Tween scale(GameObject& obj, glm::vec3 end, float duration);
  /// Shakes of the local position, local rotation (Euler offsets) and local scale. Each ends
  /// exactly at the value it started from. Random draws come from the World's seeded Random.
  Tween shake_position(GameObject& obj, const ShakeDef& def);
  Tween shake_rotation(GameObject& obj, const ShakeDef& def);
  Tween shake_scale(GameObject& obj, const ShakeDef& def);
  Tween shake_position(GameObject& obj, float duration, float strength = 1.0f, int vibrato = 10,
                       float randomness = 90.0f, bool snapping = false, bool fade_out = true);
  Tween shake_rotation(GameObject& obj, float duration, float strength = 90.0f, int vibrato = 10,
                       float randomness = 90.0f, bool fade_out = true);
  Tween shake_scale(GameObject& obj, float duration, float strength = 1.0f, int vibrato = 10,
                    float randomness = 90.0f, bool fade_out = true);

  // ---- any value
  /// A float from `from` to `to`, written through `set` (captures: see InlineFunction). With a
  /// target, it ends silently when the target is destroyed.
  Tween value(ObjectId target, float from, float to, float duration, InlineFunction<void(float), 48> set);
  /// Any driver (tween_driver.h). A null `target` is never gone: such a tween ends by time only.
  template <TweenDriver D>
  Tween start(ObjectId target, float duration, D&& driver);
  /// A tween that only waits: a timer for on_complete.
  Tween delay_call(float seconds, TweenCallback fn, ObjectId link = {});

  // ---- sequences
  Sequence sequence();

  // ---- control
  /// Kills the tweens of `target`, and the sequences that hold one or are linked to it. With
  /// complete = true they jump to their end first and run their callbacks. Returns how many.
  int kill(ObjectId target, bool complete = false);
  void kill_all();
  /// Whether `target` has a tween (or is in a sequence) that is still active.
  [[nodiscard]] bool is_tweening(ObjectId target) const;

  /// The tween step: scaled tweens advance by `scaled_dt`, real-time ones by `unscaled_dt`.
  /// The frame hook calls it once per frame, after the World's clock has advanced; tweens
  /// started in the current frame (by its frame number) wait for the next one.
  void update(float scaled_dt, float unscaled_dt);

  // ---- pool figures
  std::size_t active_tweens() const { return active_tweens_; }
  std::size_t active_sequences() const { return active_sequences_; }
  std::size_t tween_capacity() const { return tweens_.size(); }
  std::size_t sequence_capacity() const { return sequences_.size(); }
  /// Slots in use that no running tween or sequence reaches (0 unless the pool is broken);
  /// checked again at shutdown, with an error line.
  std::size_t leaks() const;

 private:
  friend class Tween;
  friend class Sequence;
  struct TweenSlot;
  struct SequenceSlot;
  enum class State : std::uint8_t { free, waiting, running, done };
  enum class Drive : std::uint8_t { running, finished, dead };
  enum class AddMode : std::uint8_t { append, join, insert };
  // Top-level entries (standalone tweens and sequences) in start order.
  struct Entry {
    bool is_sequence;
    TweenId id;
  };

  TweenId new_tween(ObjectId target, float duration);
  void* driver_buffer(TweenId id);
  void place_driver(TweenId id, const TweenDriverOps* ops);
  TweenSlot* tween(TweenId id);
  const TweenSlot* tween(TweenId id) const;
  SequenceSlot* seq(TweenId id);
  const SequenceSlot* seq(TweenId id) const;
  void grow_tweens(std::size_t to);
  void grow_sequences(std::size_t to);
  [[nodiscard]] bool target_alive(ObjectId id) const;
  [[nodiscard]] bool tween_alive(const TweenSlot& s) const;
  double tween_span(const TweenSlot& s) const;
  // Drives a tween to `local` seconds since it began moving (or to its end).
  Drive drive(TweenSlot& s, double local, bool to_end);
  // Marks it done (or releases it) and runs its callback if its target lives. Call last.
  void finish_tween(std::uint32_t index);
  // false once the sequence is over (completed or ended silently).
  [[nodiscard]] bool drive_sequence(TweenId id, double local, bool to_end);
  void release_tween(std::uint32_t index);
  void release_sequence(std::uint32_t index);
  void end_tween(TweenId id, bool complete);
  void end_sequence(TweenId id, bool complete);
  void seq_add(TweenId seq_id, TweenId tween_id, double at, AddMode mode);
  [[nodiscard]] bool touches(const Entry& e, ObjectId target) const;
  void warn(const char* text) const;

  World& world_;
  Log& log_;
  TweenSettings settings_;
  bool initialised_ = false;
  // Blocks of slots, so slot addresses stay put while callbacks start new tweens.
  std::vector<std::unique_ptr<TweenSlot[]>> tween_blocks_;
  std::vector<TweenSlot*> tweens_;
  std::vector<std::unique_ptr<SequenceSlot[]>> sequence_blocks_;
  std::vector<SequenceSlot*> sequences_;
  std::vector<std::uint32_t> free_tweens_, free_sequences_;
  std::vector<Entry> running_, fresh_, swap_;
  std::size_t active_tweens_ = 0, active_sequences_ = 0;
  bool updating_ = false;
};

// ------------------------------------------------------------------ implementation details

template <TweenDriver D>
Tween Tweens::start(ObjectId target, float duration, D&& driver) {
  using T = std::decay_t<D>;
  const TweenId id = new_tween(target, duration);
  if (!id) return {};
  ::new (driver_buffer(id)) T(std::forward<D>(driver));
  place_driver(id, &tween_driver_ops<T>);
  return Tween(this, id);
}

}  // namespace eng
