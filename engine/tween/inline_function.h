// InlineFunction: a move-only callable with a fixed inline buffer and no heap allocation, for
// tween setters and completion callbacks. A callable that does not fit the buffer (or that may
// throw on move) is refused at compile time, so holding one never allocates.
// Capture handles and small values ([this, i], a Ref<T> and an index, an ObjectId); do not
// capture a std::string or a container by value (it fits the bytes but copies allocate).
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace eng {

template <class Signature, std::size_t Capacity>
class InlineFunction;

template <class R, class... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
 public:
  static constexpr std::size_t capacity = Capacity;

  InlineFunction() = default;
  InlineFunction(std::nullptr_t) {}  // NOLINT: implicit from nullptr

  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, Args...>>>
  InlineFunction(F&& f) {  // NOLINT: implicit from any small callable
    static_assert(sizeof(D) <= Capacity, "callable too large for InlineFunction: capture less (handles, indexes)");
    static_assert(alignof(D) <= alignof(std::max_align_t), "callable over-aligned for InlineFunction");
    static_assert(std::is_nothrow_move_constructible_v<D>, "callable must be nothrow movable");
    ::new (static_cast<void*>(buf_)) D(std::forward<F>(f));
    invoke_ = [](void* p, Args... a) -> R { return (*static_cast<D*>(p))(std::forward<Args>(a)...); };
    manage_ = [](void* dst, void* src) noexcept {
      if (dst) ::new (dst) D(std::move(*static_cast<D*>(src)));
      static_cast<D*>(src)->~D();
    };
  }

  InlineFunction(InlineFunction&& o) noexcept { take(o); }
  InlineFunction& operator=(InlineFunction&& o) noexcept {
    if (this != &o) {
      reset();
      take(o);
    }
    return *this;
  }
  InlineFunction(const InlineFunction&) = delete;
  InlineFunction& operator=(const InlineFunction&) = delete;
  ~InlineFunction() { reset(); }

  explicit operator bool() const { return invoke_ != nullptr; }
  R operator()(Args... a) const { return invoke_(const_cast<unsigned char*>(buf_), std::forward<Args>(a)...); }

  void reset() noexcept {
    if (manage_) manage_(nullptr, buf_);
    invoke_ = nullptr;
    manage_ = nullptr;
  }

 private:
  void take(InlineFunction& o) noexcept {
    if (!o.invoke_) return;
    o.manage_(buf_, o.buf_);
    invoke_ = o.invoke_;
    manage_ = o.manage_;
    o.invoke_ = nullptr;
    o.manage_ = nullptr;
  }

  alignas(std::max_align_t) unsigned char buf_[Capacity];
  R (*invoke_)(void*, Args...) = nullptr;
  void (*manage_)(void* dst, void* src) noexcept = nullptr;  // move into dst (if any), destroy src
};

/// A completion callback: up to 48 bytes of captures, e.g. [this, i] or a Ref<T> and an int.
using TweenCallback = InlineFunction<void(), 48>;

}  // namespace eng
