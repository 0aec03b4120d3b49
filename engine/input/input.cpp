/*
 * Turns the events a source has gathered into one frame's pointer and key state, and maps keys to
 * names and back. snapshot() clears the per-frame values, then replays the events in order; the
 * held flag and the position carry over between frames.
 */
#include "engine/input/input.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <string>

namespace eng {
namespace {

// The order must match enum Key, since the index is cast to the key: index 26 is "0", Key::Num0.
constexpr std::array<std::string_view, std::size_t(Key::count)> names = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Space", "Return", "Escape", "Backspace", "Tab", "Left", "Right", "Up", "Down", "F9"};

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::optional<Key> key_from_name(std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (same_ignoring_case(names[i], name)) return Key(int(i));
  return std::nullopt;
}

std::string_view key_name(Key k) { return k < Key::count ? names[std::size_t(k)] : "?"; }

void Input::snapshot() {
  went_down_ = went_up_ = false;
  presses_.fill(0);
  events_.clear();
  if (source_) source_->poll(events_);
  for (const InputEvent& e : events_) {
    switch (e.kind) {
      case InputEvent::Kind::press:
        went_down_ = held_ = true;
        position_ = e.position;
        break;
      case InputEvent::Kind::move:
        position_ = e.position;
        break;
      case InputEvent::Kind::release:
        // A release without a held press reports nothing; a press earlier in the same batch counts
        // as held.
        if (held_) went_up_ = true;
        held_ = false;
        break;
      case InputEvent::Kind::key:
        if (e.key >= Key::A && e.key < Key::count) {
          std::uint8_t& n = presses_[std::size_t(e.key)];
          // Wrapping past 255 would give 0, which reads as not pressed.
          if (n < UINT8_MAX) ++n;
        }
        break;
    }
  }
}

}  // namespace eng
