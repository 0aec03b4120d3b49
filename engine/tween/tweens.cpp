/*
 * Keeps tweens and sequences in pooled slots, advances them once per frame from the World's tween
 * phase and runs their completion callbacks. Starting one takes a slot from a free list and queues
 * an entry in fresh_; a later frame's update moves the entry to running_, adds the frame time to
 * its clock, and drive turns that clock into a progress for the slot's driver. Sequence members
 * are ordinary tween slots chained by `next`, driven by the sequence's clock and released with it.
 * Releasing a slot changes its generation, so leftover handles and list entries are recognised as
 * stale instead of being hunted down. Callbacks may start or end tweens, so ids are looked up
 * again after them.
 */
#include "engine/tween/tweens.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/tween/shake.h"
#include "engine/tween/transform_drivers.h"
#include "engine/tween/tween_slots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace eng {

using namespace tween_detail;

namespace {

// Frame times are summed in double; an end this close counts as reached, so a 0.4 s tween at
// 0.1 s frames ends on the fourth frame whatever the rounding of the sum.
constexpr double time_epsilon = 1e-6;

}  // namespace

// ------------------------------------------------------------------ pool

Tweens::Tweens(World& world) : world_(world), log_(world.log()) {
  grow_tweens(std::size_t(settings_.tween_capacity));
  grow_sequences(std::size_t(settings_.sequence_capacity));
  world.services().set<Tweens>(this);
  // The hook keeps a raw `this`, so this object has to exist for as long as the World runs its
  // tween phase.
  world.add_phase_hook(Phase::tweens, [this](World& w) { update(w.time().delta, w.time().unscaled_delta); });
}

Tweens::~Tweens() {
  // Touches no object: the World may be gone already.
  if (const std::size_t lost = leaks())
    log_.error("tweens: " + std::to_string(lost) + " pool slots in use but unreachable at shutdown (leaked)");
  if (settings_.log_level == TweenLogLevel::verbose && (active_tweens_ || active_sequences_))
    log_.write(LogLevel::debug, "tweens: " + std::to_string(active_tweens_) + " tweens and " +
                                    std::to_string(active_sequences_) + " sequences still active at shutdown");
  // A driver lives in raw bytes, so the slot's own destructor would not destroy it. Slots without
  // ops hold no driver: they are free or are timers.
  for (TweenSlot* s : tweens_)
    if (s->ops) s->ops->destroy(s->driver);
}

Tweens* Tweens::of(World& world) { return world.services().get<Tweens>(); }

// Can be called again: pools only grow, and the stored capacities are then set to the real sizes.
// With 200 slots, asking for 100 keeps 200 and records 200. Negative capacities count as 0.
void Tweens::init(const TweenSettings& s) {
  const std::size_t want_tweens = std::size_t(std::max(s.tween_capacity, 0));
  const std::size_t want_sequences = std::size_t(std::max(s.sequence_capacity, 0));
  settings_ = s;
  if (tweens_.size() < want_tweens) grow_tweens(want_tweens);
  if (sequences_.size() < want_sequences) grow_sequences(want_sequences);
  settings_.tween_capacity = int(tweens_.size());
  settings_.sequence_capacity = int(sequences_.size());
  if (!initialised_ && s.log_level == TweenLogLevel::verbose)
    log_.info("tweens: init, recycling " + std::string(s.recycle ? "on" : "off") + ", safe mode " +
              (s.safe_mode ? "on" : "off") + ", capacity " + std::to_string(tweens_.size()) + " tweens and " +
              std::to_string(sequences_.size()) + " sequences");
  initialised_ = true;
}

// Adds one new block for the missing slots and leaves the existing blocks where they are, so slot
// pointers and references stay valid when a callback makes the pool grow.
void Tweens::grow_tweens(std::size_t to) {
  if (to <= tweens_.size()) return;
  const std::size_t n = to - tweens_.size();
  tween_blocks_.push_back(std::make_unique<TweenSlot[]>(n));
  TweenSlot* block = tween_blocks_.back().get();
  tweens_.reserve(to);
  free_tweens_.reserve(to);
  // Lowest index first out of the free list.
  for (std::size_t i = 0; i < n; ++i) tweens_.push_back(block + i);
  // Growing from 4 to 6 pushes 5 and then 4, so 4 is at the back and is taken next.
  for (std::size_t i = to; i-- > to - n;) free_tweens_.push_back(std::uint32_t(i));
  const std::size_t entries = tweens_.size() + sequences_.size();
  // Room for one entry per slot of both pools, so that the per-frame pushes rarely need to
  // allocate. This may move the lists' storage, even from a callback during update.
  running_.reserve(entries);
  fresh_.reserve(entries);
  swap_.reserve(entries);
}

// Works as grow_tweens does: earlier sequence slots keep their addresses, and the shared entry
// lists are sized for both pools together.
void Tweens::grow_sequences(std::size_t to) {
  if (to <= sequences_.size()) return;
  const std::size_t n = to - sequences_.size();
  sequence_blocks_.push_back(std::make_unique<SequenceSlot[]>(n));
  SequenceSlot* block = sequence_blocks_.back().get();
  sequences_.reserve(to);
  free_sequences_.reserve(to);
  for (std::size_t i = 0; i < n; ++i) sequences_.push_back(block + i);
  for (std::size_t i = to; i-- > to - n;) free_sequences_.push_back(std::uint32_t(i));
  const std::size_t entries = tweens_.size() + sequences_.size();
  running_.reserve(entries);
  fresh_.reserve(entries);
  swap_.reserve(entries);
}

void Tweens::warn(const char* text) const {
  if (settings_.log_level != TweenLogLevel::errors_only) log_.warn(std::string("tweens: ") + text);
}

// Null for an empty id, an index outside the pool, a free slot or one reused since under a newer
// generation. A finished sequence member is still found, because its slot stays in use until the
// sequence is released.
Tweens::TweenSlot* Tweens::tween(TweenId id) {
  if (!id || id.index >= tweens_.size()) return nullptr;
  TweenSlot* s = tweens_[id.index];
  return s->generation == id.generation && s->state != State::free ? s : nullptr;
}
const Tweens::TweenSlot* Tweens::tween(TweenId id) const { return const_cast<Tweens*>(this)->tween(id); }

// Sequences have their own index range but share the TweenId type with tweens, so the caller must
// know which kind an id is; Entry::is_sequence records that for the lists.
Tweens::SequenceSlot* Tweens::seq(TweenId id) {
  if (!id || id.index >= sequences_.size()) return nullptr;
  SequenceSlot* q = sequences_[id.index];
  return q->generation == id.generation && q->state != State::free ? q : nullptr;
}
const Tweens::SequenceSlot* Tweens::seq(TweenId id) const { return const_cast<Tweens*>(this)->seq(id); }

TweenId Tweens::new_tween(ObjectId target, float duration) {
  if (free_tweens_.empty()) {
    const std::size_t from = tweens_.size();
    // Grows by half, but by at least 64: a full pool of 100 becomes 164, one of 200 becomes 300.
    grow_tweens(from + std::max<std::size_t>(64, from / 2));
    warn(("tween pool full at " + std::to_string(from) + ": grown to " + std::to_string(tweens_.size()) +
          " (raise the capacity in init)").c_str());
  }
  const std::uint32_t index = free_tweens_.back();
  free_tweens_.pop_back();
  // Every setting from the slot's previous use is overwritten here, except the driver and the
  // callback, which release_tween has already cleared.
  TweenSlot& s = *tweens_[index];
  s.state = State::waiting;
  s.real_time = s.paused = s.started = false;
  s.loop_type = LoopType::restart;
  s.ease = default_ease;
  s.loops = 1;
  s.duration = duration > 0.0f ? duration : 0.0f;  // NaN and negatives: 0
  s.delay = 0.0f;
  s.elapsed = 0.0;
  s.created_frame = world_.time().frame;
  s.target = target;
  s.link = {};
  s.parent = s.next = 0;
  s.at = 0.0;
  ++active_tweens_;
  const TweenId id{index, s.generation};
  fresh_.push_back({false, id});
  return id;
}

// The id must be live, as neither function checks it. The driver has to be constructed in the
// buffer before place_driver records its ops, because from then on release_tween will run its
// destructor.
void* Tweens::driver_buffer(TweenId id) { return tweens_[id.index]->driver; }
void Tweens::place_driver(TweenId id, const TweenDriverOps* ops) { tweens_[id.index]->ops = ops; }

// Returns a slot to the free list; releasing a free slot does nothing. It does not unlink a member
// from its sequence's chain, so while the sequence lives its members must be released through
// release_sequence.
void Tweens::release_tween(std::uint32_t index) {
  TweenSlot& s = *tweens_[index];
  if (s.state == State::free) return;
  if (s.ops) s.ops->destroy(s.driver);
  // A timer sets no ops of its own, so a pointer left here would make it drive the destroyed
  // driver of the slot's previous user.
  s.ops = nullptr;
  s.on_complete.reset();
  s.state = State::free;
  s.parent = s.next = 0;
  next_generation(s.generation);
  free_tweens_.push_back(index);
  --active_tweens_;
}

void Tweens::release_sequence(std::uint32_t index) {
  SequenceSlot& q = *sequences_[index];
  if (q.state == State::free) return;
  for (std::uint32_t m = q.first; m;) {
    // Read first, because release_tween zeroes the link.
    const std::uint32_t next = tweens_[m - 1]->next;
    release_tween(m - 1);
    m = next;
  }
  q.first = 0;
  q.on_complete.reset();
  q.state = State::free;
  next_generation(q.generation);
  free_sequences_.push_back(index);
  --active_sequences_;
}

// ------------------------------------------------------------------ driving

bool Tweens::target_alive(ObjectId id) const {
  // An empty id means there is no target or link to wait for, which counts as alive. Otherwise the
  // object must both resolve and not be marked destroyed.
  if (!id) return true;
  const GameObject* o = world_.resolve(id);
  return o && !o->is_destroyed();
}

bool Tweens::tween_alive(const TweenSlot& s) const { return target_alive(s.target) && target_alive(s.link); }

// The time a tween takes in a sequence: a delay of 0.5 s and three loops of 1 s give 3.5 s.
// Endless loops count as one.
double Tweens::tween_span(const TweenSlot& s) const {
  return double(s.delay) + double(s.duration) * double(std::max(s.loops, 1));
}

// Moves one tween to `local` seconds on its own clock, delay included, and reports whether it is
// dead, still running or finished. It releases nothing and runs no completion callback; the caller
// does that from the result. With to_end, `local` and the delay are ignored.
Tweens::Drive Tweens::drive(TweenSlot& s, double local, bool to_end) {
  if (!tween_alive(s)) return Drive::dead;
  if (!to_end && local + time_epsilon < double(s.delay)) return Drive::running;
  const TweenContext ctx{world_, s.target ? world_.resolve(s.target) : nullptr};
  // The start value is read only now, after the delay, so a tween sees what earlier ones left
  // behind. A tween forced to its end before it began passes here too, so its driver is always
  // started before apply.
  if (!s.started) {
    s.started = true;
    s.state = State::running;
    if (s.ops) s.ops->start(s.driver, ctx);
  }
  const double active = local - double(s.delay);
  const double d = double(s.duration);
  const bool yoyo = s.loop_type == LoopType::yoyo;
  // An endless tween does not end by time, but a zero duration ends any tween on its first drive,
  // which also keeps the division below from dividing by zero.
  const bool end = to_end || d <= 0.0 || (s.loops > 0 && active >= d * double(s.loops) - time_epsilon);
  float t;
  if (end) {
    // A yoyo with an even number of loops finishes on a backward pass: 2 loops end at 0, 3 loops
    // at 1.
    t = yoyo && s.loops > 0 && s.loops % 2 == 0 ? 0.0f : 1.0f;
  } else {
    // The whole part of x counts finished loops and the fraction is the progress in the current
    // one. With a duration of 2 s and 3.5 s active, x is 1.75: loop 1 at 0.75, which a yoyo
    // mirrors to 0.25. The max covers a time just short of the delay that the epsilon let through.
    const double x = std::max(active, 0.0) / d;
    const double k = std::floor(x);
    const float f = float(x - k);
    t = yoyo && (std::int64_t(k) & 1) ? 1.0f - f : f;
  }
  // Easing is applied after mirroring, so the way back of a yoyo retraces the same curve.
  if (s.ops) s.ops->apply(s.driver, ctx, t, evaluate(s.ease, t));
  return end ? Drive::finished : Drive::running;
}

void Tweens::finish_tween(std::uint32_t index) {
  TweenSlot& s = *tweens_[index];
  // The callback is moved out and the target checked while the slot is still this tween's. The
  // callback runs last, since it may start a tween that takes the same slot.
  TweenCallback fn = std::move(s.on_complete);
  const bool call = tween_alive(s);
  if (s.parent) {
    // Marked before the callback runs, so a callback that completes the same sequence skips this
    // member instead of finishing it again.
    s.state = State::done;  // its sequence releases it
  } else {
    release_tween(index);
  }
  if (call && fn) fn();
}

// Drives the members that are due at `local` seconds on the sequence's clock. True means it goes
// on; false means it has been released, so the caller must drop its entry.
bool Tweens::drive_sequence(TweenId id, double local, bool to_end) {
  SequenceSlot* q = seq(id);
  if (!q) return false;
  if (!target_alive(q->link)) {
    release_sequence(id.index);
    return false;
  }
  if (!to_end && local + time_epsilon < double(q->delay)) return true;
  q->started = true;
  q->state = State::running;
  // At infinite time every member has begun and passed the end of its counted loops, so forcing
  // the end uses the same loop as normal play and runs member callbacks in start order.
  const double t = to_end ? std::numeric_limits<double>::infinity() : local - double(q->delay);
  bool all_done = true;
  for (std::uint32_t m = q->first; m;) {
    TweenSlot& s = *tweens_[m - 1];
    // Taken before driving, because a callback may release the whole chain. If the sequence
    // survives, the link still holds: seq_add refuses a sequence that has started.
    const std::uint32_t next = s.next;
    if (s.state != State::done) {
      const double ml = t - s.at;
      if (ml + time_epsilon < 0.0) {
        all_done = false;
        break;  // members are sorted by start
      }
      // A member's time comes from the sequence's clock, so long frames lose nothing: when the
      // clock steps from 0.3 to 0.5, a member starting at 0.4 is driven at 0.1.
      switch (drive(s, std::max(ml, 0.0), false)) {
        case Drive::dead:
          release_sequence(id.index);  // no callbacks into objects that are gone
          return false;
        case Drive::running:
          all_done = false;
          break;
        case Drive::finished:
          finish_tween(m - 1);
          // The callback may have ended or completed this sequence.
          q = seq(id);
          if (!q) return false;
          break;
      }
    }
    m = next;
  }
  // Finished members are not enough: a sequence without members has nothing left to drive, yet
  // still lasts for its duration. With no members and no duration it completes on its first drive
  // after the delay.
  if (!all_done || t + time_epsilon < q->duration) return true;
  TweenCallback fn = std::move(q->on_complete);
  const bool call = target_alive(q->link);
  release_sequence(id.index);
  if (call && fn) fn();
  return false;
}

void Tweens::update(float scaled_dt, float unscaled_dt) {
  // A nested run would clear and swap the very lists that the outer one is walking.
  if (updating_) {
    warn("update called from a tween callback: ignored");
    return;
  }
  updating_ = true;
  const std::uint64_t frame = world_.time().frame;
  // Tweens started before this frame join the running ones; this frame's wait for the next.
  std::size_t keep = 0;
  // Compacts fresh_ in place, keeping start order. Entries that went stale, or whose tween has
  // joined a sequence, are dropped here.
  for (std::size_t i = 0; i < fresh_.size(); ++i) {
    const Entry e = fresh_[i];
    if (e.is_sequence) {
      const SequenceSlot* q = seq(e.id);
      if (!q) continue;
      if (q->created_frame < frame)
        running_.push_back(e);
      else
        fresh_[keep++] = e;
    } else {
      const TweenSlot* s = tween(e.id);
      if (!s || s->parent) continue;
      if (s->created_frame < frame)
        running_.push_back(e);
      else
        fresh_[keep++] = e;
    }
  }
  fresh_.resize(keep);

  swap_.clear();
  for (std::size_t i = 0; i < running_.size(); ++i) {
    // Copied, and walked by index, because a callback can grow a pool and so move the storage of
    // running_. New starts go to fresh_, so the list gains no entries during the walk.
    const Entry e = running_[i];
    if (e.is_sequence) {
      SequenceSlot* q = seq(e.id);
      if (!q) continue;
      // A paused entry is kept but its clock stands still, so it later resumes where it stopped.
      if (q->paused) {
        swap_.push_back(e);
        continue;
      }
      q->elapsed += double(q->real_time ? unscaled_dt : scaled_dt);
      if (drive_sequence(e.id, q->elapsed, false)) swap_.push_back(e);
    } else {
      TweenSlot* s = tween(e.id);
      // A tween that was paused from its first frame can still be handed to a sequence after
      // reaching running_; from then on the sequence drives it.
      if (!s || s->parent) continue;
      if (s->paused) {
        swap_.push_back(e);
        continue;
      }
      s->elapsed += double(s->real_time ? unscaled_dt : scaled_dt);
      switch (drive(*s, s->elapsed, false)) {
        case Drive::dead: release_tween(e.id.index); break;
        case Drive::running: swap_.push_back(e); break;
        case Drive::finished: finish_tween(e.id.index); break;
      }
    }
  }
  // The survivors become the running list, and both buffers keep their capacity. Entries ended by
  // a later callback in this pass are still among them, and the next update drops them as stale.
  running_.swap(swap_);
  swap_.clear();
  updating_ = false;
}

// Counts slots in use that no list entry leads to; update could never drive or release such a
// slot.
std::size_t Tweens::leaks() const {
  std::size_t reached_tweens = 0, reached_sequences = 0;
  for (const auto* list : {&running_, &fresh_}) {
    for (const Entry& e : *list) {
      if (!e.is_sequence) {
        const TweenSlot* s = tween(e.id);
        reached_tweens += s && !s->parent;
        continue;
      }
      if (!seq(e.id)) continue;
      ++reached_sequences;
      // Members are counted through their sequence; the branch above skips them so that none is
      // counted twice.
      for (std::uint32_t m = seq(e.id)->first; m; m = tweens_[m - 1]->next) ++reached_tweens;
    }
  }
  std::size_t used_tweens = 0, used_sequences = 0;
  for (const TweenSlot* s : tweens_) used_tweens += s->state != State::free;
  for (const SequenceSlot* q : sequences_) used_sequences += q->state != State::free;
  // An entry can sit in both lists for a moment (never outside update), so count from below.
  return (used_tweens > reached_tweens ? used_tweens - reached_tweens : 0) +
         (used_sequences > reached_sequences ? used_sequences - reached_sequences : 0);
}

// ------------------------------------------------------------------ ending early

void Tweens::end_tween(TweenId id, bool complete) {
  TweenSlot* s = tween(id);
  if (!s) return;
  if (s->parent) {
    warn("a tween inside a sequence ends with its sequence: kill or complete the sequence");
    return;
  }
  // A tween still waiting for its delay is started and jumps straight to its end. If its target or
  // link is gone, drive reports dead and the tween is released below without its callback.
  if (complete && drive(*s, 0.0, true) == Drive::finished) {
    finish_tween(id.index);
    return;
  }
  release_tween(id.index);
}

void Tweens::end_sequence(TweenId id, bool complete) {
  if (!seq(id)) return;
  if (complete)
    (void)drive_sequence(id, 0.0, true);  // driven to its end: it is over either way
  else
    release_sequence(id.index);
}

bool Tweens::touches(const Entry& e, ObjectId target) const {
  // A member is not matched through its own entry: the sequence's entry answers for it, so that it
  // ends as a whole.
  if (!e.is_sequence) {
    const TweenSlot* s = tween(e.id);
    return s && !s->parent && s->state != State::done && (s->target == target || s->link == target);
  }
  const SequenceSlot* q = seq(e.id);
  if (!q) return false;
  if (q->link == target) return true;
  // Finished members no longer count, so a sequence that is done with an object is not killed on
  // that object's account.
  for (std::uint32_t m = q->first; m; m = tweens_[m - 1]->next)
    if (tweens_[m - 1]->target == target && tweens_[m - 1]->state != State::done) return true;
  return false;
}

// Returns how many entries were ended, a sequence counting as one. One matching member ends the
// entire sequence, including members on other objects.
int Tweens::kill(ObjectId target, bool complete) {
  // An empty id would otherwise match every tween that has no target or no link.
  if (!target) return 0;
  int n = 0;
  // By index, up to the sizes now: completing runs callbacks, which may start tweens (appended
  // to these lists, possibly on the same target; those are not killed).
  const std::size_t sizes[] = {running_.size(), fresh_.size(), swap_.size()};
  std::vector<Entry>* lists[] = {&running_, &fresh_, &swap_};
  for (int l = 0; l < 3; ++l) {
    std::vector<Entry>* list = lists[l];
    for (std::size_t i = 0; i < sizes[l]; ++i) {
      const Entry e = (*list)[i];
      // During update an entry can be in both running_ and swap_. Once ended it is stale, so it is
      // neither ended nor counted a second time.
      if (!touches(e, target)) continue;
      ++n;
      if (e.is_sequence)
        end_sequence(e.id, complete);
      else
        end_tween(e.id, complete);
    }
  }
  return n;
}

// Runs no callbacks. Members go with their sequences, and the second loop passes over slots
// already free. The list entries stay behind until update finds them stale.
void Tweens::kill_all() {
  for (std::size_t i = 0; i < sequences_.size(); ++i) release_sequence(std::uint32_t(i));
  for (std::size_t i = 0; i < tweens_.size(); ++i) release_tween(std::uint32_t(i));
}

// Waiting and paused tweens count too, as do sequences with an unfinished member on the target.
bool Tweens::is_tweening(ObjectId target) const {
  if (!target) return false;
  for (const auto* list : {&running_, &fresh_, &swap_})
    for (const Entry& e : *list)
      if (touches(e, target)) return true;
  return false;
}

// ------------------------------------------------------------------ starting

Tween Tweens::move(GameObject& obj, glm::vec3 end, float duration, bool snapping) {
  // The object is handed over by id and resolved again at each drive, so destroying it ends the
  // tween without a dangling pointer.
  return start(obj.id(), duration, MoveDriver{.to = end, .local = false, .snapping = snapping});
}

Tween Tweens::local_move(GameObject& obj, glm::vec3 end, float duration, bool snapping) {
  return start(obj.id(), duration, MoveDriver{.to = end, .local = true, .snapping = snapping});
}

Tween Tweens::local_move_axis(GameObject& obj, int axis, float end, float duration, bool snapping) {
  // Nothing is started for a bad axis, and the caller gets an empty handle.
  if (axis < 0 || axis > 2) {
    warn(("local_move_axis: no axis " + std::to_string(axis) + " (0 = x, 1 = y, 2 = z)").c_str());
    return {};
  }
  return start(obj.id(), duration, AxisMoveDriver{.to = end, .axis = axis, .snapping = snapping});
}

// Jump counts below 1 are raised to 1, here and in local_jump.
Tween Tweens::jump(GameObject& obj, glm::vec3 end, float power, int jumps, float duration, bool snapping) {
  return start(obj.id(), duration,
               JumpDriver{.to = end, .power = power, .jumps = std::max(jumps, 1), .local = false, .snapping = snapping});
}

Tween Tweens::local_jump(GameObject& obj, glm::vec3 end, float power, int jumps, float duration, bool snapping) {
  return start(obj.id(), duration,
               JumpDriver{.to = end, .power = power, .jumps = std::max(jumps, 1), .local = true, .snapping = snapping});
}

// The end is passed both as a quaternion and as the angles it came from, because a quaternion
// cannot hold extra full turns.
Tween Tweens::rotate(GameObject& obj, glm::vec3 end_euler, float duration, RotateMode mode) {
  return start(obj.id(), duration,
               RotateDriver{.to = euler_to_quat(end_euler), .to_euler = end_euler, .mode = mode, .local = false});
}

Tween Tweens::local_rotate(GameObject& obj, glm::vec3 end_euler, float duration, RotateMode mode) {
  return start(obj.id(), duration,
               RotateDriver{.to = euler_to_quat(end_euler), .to_euler = end_euler, .mode = mode, .local = true});
}

Tween Tweens::scale(GameObject& obj, float end, float duration) { return scale(obj, glm::vec3(end), duration); }

Tween Tweens::scale(GameObject& obj, glm::vec3 end, float duration) {
  return start(obj.id(), duration, ScaleDriver{.to = end});
}

namespace {
// The path, with its random seed, is made when the shake is started and not when it begins to
// play, so the order of the start calls decides which seed each one gets.
ShakeDriver shake_driver(Random& random, const ShakeDef& def, ShakeKind kind) {
  return ShakeDriver{.path = make_shake_path(random, def), .kind = kind, .snapping = def.snapping};
}
}  // namespace

// Shakes build their timing into their swings, so they run linear unless told otherwise.
Tween Tweens::shake_position(GameObject& obj, const ShakeDef& def) {
  return start(obj.id(), def.duration, shake_driver(world_.random(), def, ShakeKind::position)).ease(Ease::linear);
}

Tween Tweens::shake_rotation(GameObject& obj, const ShakeDef& def) {
  return start(obj.id(), def.duration, shake_driver(world_.random(), def, ShakeKind::rotation)).ease(Ease::linear);
}

Tween Tweens::shake_scale(GameObject& obj, const ShakeDef& def) {
  return start(obj.id(), def.duration, shake_driver(world_.random(), def, ShakeKind::scale)).ease(Ease::linear);
}

// Applies one strength to all three axes and forwards to the ShakeDef overload.
Tween Tweens::shake_position(GameObject& obj, float duration, float strength, int vibrato, float randomness,
                             bool snapping, bool fade_out) {
  return shake_position(obj, ShakeDef{.duration = duration, .strength = glm::vec3(strength), .vibrato = vibrato,
                                      .randomness = randomness, .snapping = snapping, .fade_out = fade_out});
}

Tween Tweens::shake_rotation(GameObject& obj, float duration, float strength, int vibrato, float randomness,
                             bool fade_out) {
  return shake_rotation(obj, ShakeDef{.duration = duration, .strength = glm::vec3(strength), .vibrato = vibrato,
                                      .randomness = randomness, .fade_out = fade_out});
}

Tween Tweens::shake_scale(GameObject& obj, float duration, float strength, int vibrato, float randomness,
                          bool fade_out) {
  return shake_scale(obj, ShakeDef{.duration = duration, .strength = glm::vec3(strength), .vibrato = vibrato,
                                   .randomness = randomness, .fade_out = fade_out});
}

// The setter is stored inside the driver, so its limit of 48 bytes of captures, plus two function
// pointers, has to leave room within tween_driver_capacity (96 bytes).
Tween Tweens::value(ObjectId target, float from, float to, float duration, InlineFunction<void(float), 48> set) {
  return start(target, duration, ValueDriver{.from = from, .to = to, .set = std::move(set)});
}

// A timer is a tween without target or driver whose duration is the wait: drive only detects the
// end, and finish_tween runs `fn` unless `link` is gone. Zero or negative seconds fire on the
// first update after the current frame.
Tween Tweens::delay_call(float seconds, TweenCallback fn, ObjectId link) {
  const TweenId id = new_tween({}, seconds);
  TweenSlot& s = *tweens_[id.index];
  s.on_complete = std::move(fn);
  s.link = link;
  return Tween(this, id);
}

Sequence Tweens::sequence() {
  if (free_sequences_.empty()) {
    const std::size_t from = sequences_.size();
    // Grows by half, but by at least 16: 20 slots become 36, 60 become 90.
    grow_sequences(from + std::max<std::size_t>(16, from / 2));
    warn(("sequence pool full at " + std::to_string(from) + ": grown to " + std::to_string(sequences_.size()) +
          " (raise the capacity in init)").c_str());
  }
  const std::uint32_t index = free_sequences_.back();
  free_sequences_.pop_back();
  SequenceSlot& q = *sequences_[index];
  q.state = State::waiting;
  q.real_time = q.paused = q.started = false;
  q.delay = 0.0f;
  q.elapsed = q.duration = q.last_at = 0.0;
  q.created_frame = world_.time().frame;
  q.link = {};
  q.first = 0;
  ++active_sequences_;
  const TweenId id{index, q.generation};
  fresh_.push_back({true, id});
  return Sequence(this, id);
}

// Puts a tween under the sequence's clock. Refusals come before either slot is linked, so a live
// tween that is turned away simply plays on its own.
void Tweens::seq_add(TweenId seq_id, TweenId tween_id, double at, AddMode mode) {
  SequenceSlot* q = seq(seq_id);
  if (!q) {
    warn("sequence handle is stale: nothing added");
    return;
  }
  if (q->started) {
    warn("sequence already playing: nothing added");
    return;
  }
  TweenSlot* s = tween(tween_id);
  if (!s) {
    warn("null or stale tween handed to a sequence: skipped");
    return;
  }
  if (s->parent) {
    warn("tween is in a sequence already: skipped");
    return;
  }
  if (s->started || s->elapsed > 0.0) {
    warn("tween already playing: not added to the sequence");
    return;
  }
  // An endless member would keep the sequence from ever finishing.
  if (s->loops < 0) {
    warn("endless tween in a sequence: it plays once");
    s->loops = 1;
  }
  switch (mode) {
    // Appending A (0.4 s) and B (1 s) starts B at 0.4 and makes the duration 1.4; joining C then
    // also gives 0.4. An insert leaves last_at alone, so a later join still pairs with the last
    // append.
    case AddMode::append: at = q->duration; q->last_at = at; break;
    case AddMode::join: at = q->last_at; break;
    case AddMode::insert: at = std::max(at, 0.0); break;
  }
  // Indexes are stored plus one so that 0 can mean none. Setting the parent also makes update drop
  // the tween's own list entry.
  s->parent = seq_id.index + 1;
  s->at = at;
  q->duration = std::max(q->duration, at + tween_span(*s));
  // Stable insertion by start time.
  std::uint32_t* link = &q->first;
  while (*link && tweens_[*link - 1]->at <= at) link = &tweens_[*link - 1]->next;
  // `link` now points at the first link whose member starts later, or at the chain's end. With
  // starts 0, 0.4 and 0.4, a new 0.2 goes second and a new 0.4 goes last.
  s->next = *link;
  *link = tween_id.index + 1;
}

}  // namespace eng
