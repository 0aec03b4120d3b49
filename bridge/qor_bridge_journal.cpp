/*
 * Formats each record piece by piece straight into a ring slot, every piece going through put(),
 * which cuts it to the room left.
 */
#include "bridge/qor_bridge_journal.h"

#include <charconv>
#include <cstring>

namespace crewgun {
namespace {

/// Copies `s` into `out` from `at`, keeping the last byte for the terminator; the new end.
std::size_t put(std::array<char, QorBridgeJournal::text_size>& out, std::size_t at, std::string_view s) {
  const std::size_t room = out.size() - 1 - at;
  const std::size_t n = s.size() < room ? s.size() : room;
  std::memcpy(out.data() + at, s.data(), n);
  return at + n;
}

}  // namespace

void QorBridgeJournal::add(double time, std::string_view head, std::string_view tail, bool sent, bool bare) {
  Entry& e = ring_[count_ % capacity];
  ++count_;
  e.time = time;
  e.sent = sent;
  std::size_t at = put(e.text, 0, head);
  at = put(e.text, at, bare ? " " : "(");
  at = put(e.text, at, tail);
  if (!bare) at = put(e.text, at, ")");
  // Needed because the slot may still hold an older, longer text and Entry::view() reads up to the
  // first null byte; put() keeps the index at 71 or below, so this write stays inside the array.
  e.text[at] = '\0';
}

void QorBridgeJournal::add(double time, std::string_view head, std::int64_t n, bool sent) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  add(time, head, std::string_view(digits, std::size_t(r.ptr - digits)), sent);
}

}  // namespace crewgun
