/*
 * Implements the tween and sequence handles, which hold an owner and an id but no tween data. Each
 * call looks the id up again in the owner, so a handle may outlive what it names. Without an owner
 * a call does nothing; with a stale id, setters warn and queries report inactive or zero. Adding
 * to a sequence and killing are passed on to the owner, which does the actual work.
 */
#include "engine/tween/tween.h"

#include "engine/tween/tween_slots.h"
#include "engine/tween/tweens.h"

#include <algorithm>
#include <utility>

namespace eng {

// Expands to the whole function body, including the return that allows chaining. `body` can use
// the slot as `s`, and must have no comma outside parentheses, or the preprocessor would split it
// into two arguments.
#define TWEEN_SETTER(body)                                   \
  if (!owner_) return *this;                                 \
  if (auto* s = owner_->tween(id_)) {                        \
    body;                                                    \
  } else {                                                   \
    owner_->warn("tween handle is stale: setting ignored");  \
  }                                                          \
  return *this

Tween& Tween::ease(Ease e) { TWEEN_SETTER(s->ease = e); }
Tween& Tween::loops(int count, LoopType type) {
  // Any negative count means endless, and 0 becomes 1: -5 gives infinite_loops, 0 gives 1, 3 stays
  // 3.
  TWEEN_SETTER(s->loops = count < 0 ? infinite_loops : std::max(count, 1); s->loop_type = type);
}
// Written as a comparison so that NaN, like a negative delay, becomes 0.
Tween& Tween::delay(float seconds) { TWEEN_SETTER(s->delay = seconds > 0.0f ? seconds : 0.0f); }
Tween& Tween::real_time(bool on) { TWEEN_SETTER(s->real_time = on); }
Tween& Tween::on_complete(TweenCallback fn) { TWEEN_SETTER(s->on_complete = std::move(fn)); }
Tween& Tween::link(ObjectId o) { TWEEN_SETTER(s->link = o); }
Tween& Tween::pause() { TWEEN_SETTER(s->paused = true); }
Tween& Tween::play() { TWEEN_SETTER(s->paused = false); }
#undef TWEEN_SETTER

bool Tween::is_active() const {
  const auto* s = owner_ ? owner_->tween(id_) : nullptr;
  // A finished tween can still occupy its slot, so finding it is not enough.
  return s && s->state != Tweens::State::done;
}

bool Tween::is_playing() const {
  const auto* s = owner_ ? owner_->tween(id_) : nullptr;
  if (!s || s->state == Tweens::State::done || s->paused) return false;
  if (!s->parent) return true;
  // `parent` is the sequence's index plus one, with 0 for none, so parent 1 is sequences_[0]. A
  // paused sequence stops its tweens from counting as playing even when their own flag is clear.
  const auto* q = owner_->sequences_[s->parent - 1];
  return !q->paused;
}

void Tween::kill(bool complete) {
  if (owner_) owner_->end_tween(id_, complete);
}
void Tween::complete() { kill(true); }

#define SEQUENCE_SETTER(body)                                   \
  if (!owner_) return *this;                                    \
  if (auto* q = owner_->seq(id_)) {                             \
    body;                                                       \
  } else {                                                      \
    owner_->warn("sequence handle is stale: setting ignored");  \
  }                                                             \
  return *this

Sequence& Sequence::append(Tween t) {
  // An id means something only within its own Tweens, so a tween from another owner is passed as
  // an empty id; its number could otherwise match an unrelated tween here.
  if (owner_) owner_->seq_add(id_, t.owner() == owner_ ? t.id() : TweenId{}, 0.0, Tweens::AddMode::append);
  return *this;
}
Sequence& Sequence::join(Tween t) {
  if (owner_) owner_->seq_add(id_, t.owner() == owner_ ? t.id() : TweenId{}, 0.0, Tweens::AddMode::join);
  return *this;
}
Sequence& Sequence::insert(float seconds, Tween t) {
  if (owner_) owner_->seq_add(id_, t.owner() == owner_ ? t.id() : TweenId{}, double(seconds), Tweens::AddMode::insert);
  return *this;
}
Sequence& Sequence::append_interval(float seconds) {
  SEQUENCE_SETTER(if (q->started) owner_->warn("sequence already playing: nothing added");
                  else {
                    // last_at must be taken before the duration grows: after 2 s, an interval of
                    // 0.5 leaves last_at at 2 and the duration at 2.5.
                    q->last_at = q->duration;
                    q->duration += seconds > 0.0f ? seconds : 0.0f;
                  });
}
Sequence& Sequence::append_callback(TweenCallback fn) {
  if (!owner_) return *this;
  // Checked before delay_call, so a stale sequence does not leave a new tween behind.
  if (!owner_->seq(id_)) {
    owner_->warn("sequence handle is stale: nothing added");
    return *this;
  }
  Tween t = owner_->delay_call(0.0f, std::move(fn));
  owner_->seq_add(id_, t.id(), 0.0, Tweens::AddMode::append);
  // No parent means that seq_add did not take the tween; it is released so that the callback does
  // not fire on its own outside the sequence.
  if (auto* s = owner_->tween(t.id()); s && !s->parent) owner_->release_tween(t.id().index);
  return *this;
}
Sequence& Sequence::on_complete(TweenCallback fn) { SEQUENCE_SETTER(q->on_complete = std::move(fn)); }
Sequence& Sequence::link(ObjectId o) { SEQUENCE_SETTER(q->link = o); }
Sequence& Sequence::delay(float seconds) { SEQUENCE_SETTER(q->delay = seconds > 0.0f ? seconds : 0.0f); }
Sequence& Sequence::real_time(bool on) { SEQUENCE_SETTER(q->real_time = on); }
Sequence& Sequence::pause() { SEQUENCE_SETTER(q->paused = true); }
Sequence& Sequence::play() { SEQUENCE_SETTER(q->paused = false); }
#undef SEQUENCE_SETTER

bool Sequence::is_active() const { return owner_ && owner_->seq(id_); }
bool Sequence::is_playing() const {
  const auto* q = owner_ ? owner_->seq(id_) : nullptr;
  return q && !q->paused;
}
float Sequence::duration() const {
  const auto* q = owner_ ? owner_->seq(id_) : nullptr;
  return q ? float(q->duration) : 0.0f;
}
void Sequence::kill(bool complete) {
  if (owner_) owner_->end_sequence(id_, complete);
}
// Completing also ends the sequence, since it is a kill with the completion flag set.
void Sequence::complete() { kill(true); }

}  // namespace eng
