// QorBridgeJournal: the last calls the bridge made towards the Java side and the last messages it
// received, each with the unscaled time it happened at, for the ad console. A fixed ring of
// short texts: recording allocates nothing and costs a bounded copy.
// Depends on: nothing but the standard library.
// Traps: texts longer than an entry are cut (a message record's JSON often is); entries are
// overwritten oldest first, so `count()` (ever recorded) may exceed `size()`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace crewgun {

class QorBridgeJournal {
 public:
  static constexpr std::size_t capacity = 8;
  static constexpr std::size_t text_size = 72;

  struct Entry {
    double time = 0;    ///< unscaled seconds since start
    bool sent = false;  ///< a call reached the Java side (false: none present, skipped)
    std::array<char, text_size> text{};
    std::string_view view() const { return text.data(); }
  };

  /// Appends "head(tail)" (tail empty: "head()") or, with `bare`, "head tail".
  void add(double time, std::string_view head, std::string_view tail, bool sent, bool bare = false);
  /// Appends `head(n)`.
  void add(double time, std::string_view head, std::int64_t n, bool sent);

  std::size_t size() const { return count_ < capacity ? std::size_t(count_) : capacity; }
  std::uint64_t count() const { return count_; }
  /// The i-th newest entry (0 the newest), i < size().
  const Entry& newest(std::size_t i) const { return ring_[(count_ - 1 - i) % capacity]; }

 private:
  std::array<Entry, capacity> ring_{};
  std::uint64_t count_ = 0;
};

}  // namespace crewgun
