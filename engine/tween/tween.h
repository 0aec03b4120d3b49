// Tween and Sequence: generational handles to pooled tweens and sequences, with the chained
// settings the game writes after starting one:
//   tweens.local_jump(obj, end, 4.0f, 1, 0.4f).ease(Ease::linear);
//   tweens.sequence().append(a).join(b).on_complete([this, i] { reset(i); });
// A handle is a plain value (keep it in a component field). Once its tween has completed or
// been killed the handle is stale: every call on it is detected and does nothing, and queries
// answer false, even after the pool has reused the slot for another tween.
// Settings take effect when chained right after the start, in the same frame (a tween begins
// moving in the next frame's tween step). A tween handed to a sequence is driven by it: its own
// real-time setting and handle-level kill/complete no longer apply (kill the sequence).
#pragma once

#include "engine/core/handle.h"
#include "engine/tween/ease.h"
#include "engine/tween/inline_function.h"

#include <cstdint>

namespace eng {

class Tweens;

enum class LoopType {
  restart,  ///< each loop starts again from the start value
  yoyo,     ///< every second loop runs backwards, to the start value
};

/// Counted loops: loops(3); endless loops: loops(infinite_loops, LoopType::yoyo).
inline constexpr int infinite_loops = -1;

/// A tween or a sequence in its Tweens pool (each kind has its own slots).
using TweenId = Handle<struct TweenTag>;

class Tween {
 public:
  Tween() = default;
  Tween(Tweens* owner, TweenId id) : owner_(owner), id_(id) {}

  Tween& ease(Ease e);
  /// count > 0 loops (1 = play once), or infinite_loops. Endless tweens cannot join a sequence.
  Tween& loops(int count, LoopType type = LoopType::restart);
  /// Seconds before the tween starts (and reads its start value).
  Tween& delay(float seconds);
  /// Runs on unscaled frame time, so time scale 0 does not stop it.
  Tween& real_time(bool on = true);
  /// Runs once when the tween completes, unless its target (or link) is gone by then.
  Tween& on_complete(TweenCallback fn);
  /// Also ends silently when `owner` is destroyed (the object whose code the callbacks reach).
  Tween& link(ObjectId owner);
  Tween& pause();
  Tween& play();

  /// Active and not paused (a tween waiting for its delay or its first frame counts).
  [[nodiscard]] bool is_playing() const;
  /// Still in the pool (playing, paused or waiting for its delay).
  [[nodiscard]] bool is_active() const;
  /// Stops it where it is; with complete = true it first jumps to its end and runs its callback.
  void kill(bool complete = false);
  /// Jumps to the end value and runs the completion callback.
  void complete();

  TweenId id() const { return id_; }
  Tweens* owner() const { return owner_; }
  explicit operator bool() const { return is_active(); }

 private:
  Tweens* owner_ = nullptr;
  TweenId id_{};
};

class Sequence {
 public:
  Sequence() = default;
  Sequence(Tweens* owner, TweenId id) : owner_(owner), id_(id) {}

  /// After everything added so far.
  Sequence& append(Tween t);
  /// At the same time as the last appended item (tween, interval or callback).
  Sequence& join(Tween t);
  /// At `seconds` from the sequence's start.
  Sequence& insert(float seconds, Tween t);
  Sequence& append_interval(float seconds);
  /// Runs when the sequence reaches the current end.
  Sequence& append_callback(TweenCallback fn);
  Sequence& on_complete(TweenCallback fn);
  Sequence& link(ObjectId owner);
  Sequence& delay(float seconds);
  Sequence& real_time(bool on = true);
  Sequence& pause();
  Sequence& play();

  [[nodiscard]] bool is_playing() const;
  [[nodiscard]] bool is_active() const;
  /// Total length in seconds of what was added (delays of the items included).
  float duration() const;
  void kill(bool complete = false);
  void complete();

  TweenId id() const { return id_; }
  explicit operator bool() const { return is_active(); }

 private:
  Tweens* owner_ = nullptr;
  TweenId id_{};
};

}  // namespace eng
