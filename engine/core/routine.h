// Routine: a timed routine, written as a C++20 coroutine that returns Routine and waits with
//   co_await wait_seconds(s)   // scaled game time: stands still at time scale 0
//   co_await wait_realtime(s)  // unscaled real time
//   co_await next_frame()      // the next frame's routine pass
// Start it with Component::start_routine; it runs at once up to its first wait and is resumed in
// step 7 of a later frame once its wait is over (a wait of 0 resumes next frame). It ends when
// it returns, when its object is destroyed or deactivated, or when stopped. The coroutine frame
// is destroyed with it, so locals are cleaned up; never keep raw pointers to other objects
// across a wait: keep handles.
#pragma once

#include "engine/core/coroutine.h"

#include <cstdint>
#include <exception>
#include <utility>

namespace eng {

enum class WaitKind { next_frame, game_seconds, real_seconds };

struct WaitRequest {
  WaitKind kind = WaitKind::next_frame;
  double seconds = 0.0;
};

class Routine {
 public:
  struct promise_type {
    WaitRequest wait;
    Routine get_return_object() {
      return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
    }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

  Handle release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

struct WaitAwaiter {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = request; }
  void await_resume() const noexcept {}
};

inline WaitAwaiter wait_seconds(double s) { return {{WaitKind::game_seconds, s}}; }
inline WaitAwaiter wait_realtime(double s) { return {{WaitKind::real_seconds, s}}; }
inline WaitAwaiter next_frame() { return {{WaitKind::next_frame, 0.0}}; }

/// Identifies a started routine, for stopping it; 0 = none.
using RoutineId = std::uint64_t;

}  // namespace eng
