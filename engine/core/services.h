// Services: the platform services a World runs with (prefs, input, audio, ...), set by the host
// and looked up by type. Core knows none of them; each lives in its own engine module.
// A lookup is one index: each service type takes a slot number, process-wide, the first time it
// is set or asked for; a World's table holds a pointer per slot.
// own<T>() gives the world its own instance of a module's per-world table (made on first use,
// destroyed with the world, after its objects).
// Traps: a slot is per type as written (get<const T> is not get<T>). Slots are never given back,
// so their count is the number of service types the program names.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace eng {

namespace detail {
inline std::size_t next_service_slot() {
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}
template <class T>
std::size_t service_slot() {
  static const std::size_t slot = next_service_slot();
  return slot;
}
}  // namespace detail

class Services {
 public:
  template <class T>
  void set(T* service) {
    const std::size_t slot = detail::service_slot<T>();
    if (slot >= entries_.size()) entries_.resize(slot + 1, nullptr);
    entries_[slot] = service;
  }
  /// nullptr when the host provides no such service.
  template <class T>
  T* get() const {
    const std::size_t slot = detail::service_slot<T>();
    return slot < entries_.size() ? static_cast<T*>(entries_[slot]) : nullptr;
  }
  /// The instance of T these services own, default-made the first time it is asked for.
  template <class T>
  T& own() {
    if (T* t = get<T>()) return *t;
    T* made = new T();
    owned_.emplace_back(made, [](void* p) { delete static_cast<T*>(p); });
    set<T>(made);
    return *made;
  }

 private:
  std::vector<void*> entries_;
  std::vector<std::unique_ptr<void, void (*)(void*)>> owned_;
};

}  // namespace eng
