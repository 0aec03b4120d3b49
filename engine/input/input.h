// Input: the frame's snapshot of the primary pointer and of the keys that went down, taken in
// step 2 of each frame from an InputSource (the scripted source of the headless host now; the
// window's events later). Positions are screen pixels, origin top-left.
#pragma once

#include <glm/vec2.hpp>

#include <bitset>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace eng {

enum class Key : int {
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Space, Return, Escape, Backspace, Tab, Left, Right, Up, Down,
  count
};

/// "U", "7", "Space", "Escape", "Backspace", ... (case-insensitive for letters).
std::optional<Key> key_from_name(std::string_view name);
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
  bool key_went_down(Key k) const { return keys_.test(std::size_t(k)); }

 private:
  InputSource* source_;
  std::vector<InputEvent> events_;
  bool went_down_ = false, held_ = false, went_up_ = false;
  glm::vec2 position_{0.0f};
  std::bitset<std::size_t(Key::count)> keys_;
};

}  // namespace eng
