// The pool slots of Tweens, shared by its implementation files. Internal to the tween module.
#pragma once

#include "engine/tween/tweens.h"

#include <cstdint>

namespace eng {

struct Tweens::TweenSlot {
  alignas(std::max_align_t) unsigned char driver[tween_driver_capacity];
  const TweenDriverOps* ops = nullptr;  // null: a timer or a sequence callback
  TweenCallback on_complete;
  std::uint32_t generation = 1;
  State state = State::free;
  bool real_time = false, paused = false, started = false;
  LoopType loop_type = LoopType::restart;
  Ease ease = default_ease;
  int loops = 1;
  float duration = 0.0f, delay = 0.0f;
  double elapsed = 0.0;  // standalone: seconds since it began moving, its delay included
  std::uint64_t created_frame = 0;
  ObjectId target, link;
  std::uint32_t parent = 0;  // sequence index + 1; 0 = standalone
  std::uint32_t next = 0;    // next member of the sequence, index + 1
  double at = 0.0;           // start in the sequence, seconds
};

struct Tweens::SequenceSlot {
  TweenCallback on_complete;
  std::uint32_t generation = 1;
  State state = State::free;
  bool real_time = false, paused = false, started = false;
  float delay = 0.0f;
  double elapsed = 0.0, duration = 0.0, last_at = 0.0;
  std::uint64_t created_frame = 0;
  ObjectId link;
  std::uint32_t first = 0;  // first member, index + 1; members sorted by start
};

}  // namespace eng
