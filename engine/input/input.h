// Input: the frame's snapshot of the primary pointer and of the keys that went down, taken in
// step 2 of each frame from an InputSource (the headless script, or the window's events with the
// script on top). Positions are screen pixels, origin top-left.
// Keys count presses: a key pressed twice between two snapshots (a quick double tap, or a slow
// frame) went down twice in that frame. key_went_down() is the yes/no view of that count, for
// keys whose effect happens once however often they are pressed; key_presses() is for keys whose
// effect is per press (a developer key that adds one stickman per press).
#pragma once

#include <glm/vec2.hpp>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace eng {

enum class Key : int {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Space, Return, Escape, Backspace, Tab, Left, Right, Up, Down,
  F9,  ///< the developer's key of the ad console
  count
};

/// "U", "7", "Space", "Escape", "Backspace", ... (case-insensitive for letters).
[[nodiscard]] std::optional<Key> key_from_name(std::string_view name);
std::string_view key_name(Key k);

/// One raw input event, as a source reports it.
struct InputEvent {
  enum class Kind { press, move, release, key } kind;
  glm::vec2 position{0.0f};  ///< pixels, for pointer events
  Key key = Key::A;
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  /// Appends the events since the last call, in order.
  virtual void poll(std::vector<InputEvent>& out) = 0;
};

/// A source fed by code: the headless script, tests.
class ScriptedInput final : public InputSource {
 public:
  void push(const InputEvent& e) {
    std::lock_guard lock(mutex_);
    queue_.push_back(e);
  }
  void press(glm::vec2 p) { push({InputEvent::Kind::press, p}); }
  void move(glm::vec2 p) { push({InputEvent::Kind::move, p}); }
  void release() { push({InputEvent::Kind::release, {}}); }
  void key(Key k) { push({InputEvent::Kind::key, {}, k}); }
  void poll(std::vector<InputEvent>& out) override {
    std::lock_guard lock(mutex_);
    out.insert(out.end(), queue_.begin(), queue_.end());
    queue_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<InputEvent> queue_;
};

class Input {
 public:
  explicit Input(InputSource* source = nullptr) : source_(source) { events_.reserve(64); }
  void set_source(InputSource* s) { source_ = s; }

  /// Step 2 of the frame: reads the source. A press and a release in the same frame both show.
  void snapshot();

  bool pointer_went_down() const { return went_down_; }
  bool pointer_held() const { return held_; }
  bool pointer_went_up() const { return went_up_; }
  glm::vec2 pointer_position() const { return position_; }
  /// The key went down at least once since the last snapshot.
  bool key_went_down(Key k) const { return key_presses(k) > 0; }
  /// Times the key went down since the last snapshot (0 for an unknown key; stops at 255).
  int key_presses(Key k) const { return k >= Key::A && k < Key::count ? presses_[std::size_t(k)] : 0; }

 private:
  InputSource* source_;
  std::vector<InputEvent> events_;
  bool went_down_ = false, held_ = false, went_up_ = false;
  glm::vec2 position_{0.0f};
  std::array<std::uint8_t, std::size_t(Key::count)> presses_{};
};

}  // namespace eng
