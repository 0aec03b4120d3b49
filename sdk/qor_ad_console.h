// QorAdConsole: the ad console, a developer's overlay over the game. Opened and closed with
// F9 in the desktop player, or on a phone by holding a finger still in the top-right corner
// (a square of `corner` of the screen's width) for `hold_seconds`. Open, it shows the channel,
// each placement key with its record (kind, placement number, gate flags and values) and its
// live gate state (first lock done, skips left, cool-down left, refresh timer; the pause held
// and the banner switch), rewarded-video readiness, and the bridge's last calls and messages
// with their times. Its controls pick a key and request it through the facade, as game code does.
// It only reads the manager (QorAdManager::GateState and its fields) and the bridge's journals.
// Closed, nothing of it is built and nothing is walked: a frame checks one key and the pointer.
// Open, a frame rewrites the panel's text in buffers it keeps, allocating nothing.
// Made at start-up in builds with the console (CMake CREWGUN_AD_CONSOLE, on by default; a
// store build turns it off, and then no key or gesture opens anything).
// Depends on: the ad manager and bridge, the facade (sdk/qor_global.h), gui (Text, Button), Input.
// Traps: the panel is the template "QorAdConsolePanel"; its buttons send the handlers
// "PrevKey", "NextKey", "RequestKey" and "Close" to the object "QorAdConsole". Only they take
// the pointer: the game plays on under the panel. The corner hold does not hide the pointer from
// the game, so a button under the corner still gets its click when the finger lifts.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <cstddef>
#include <string>

namespace eng {
class Registry;
class Text;
}  // namespace eng

namespace crewgun {

class QorAdManager;

class QorAdConsole : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);
  /// Whether this build carries the console (CREWGUN_AD_CONSOLE).
  [[nodiscard]] static bool InBuild();
  /// Start-up: makes the persistent object "QorAdConsole" (its template) in a build that
  /// carries it.
  static void Create(eng::World& world);

  float hold_seconds = 2.0f;  ///< the phone gesture's hold, seconds of real time
  float corner = 0.12f;       ///< the gesture's corner square, fraction of the screen width

  [[nodiscard]] bool IsOpen() const { return panel_.get() != nullptr; }
  void Open();
  void Close();
  void Toggle() { IsOpen() ? Close() : Open(); }
  /// The key the request control asks for; empty when the manager has no placement record.
  [[nodiscard]] const std::string& SelectedKey() const;
  void NextKey();
  void PrevKey();
  /// Requests the selected key through the facade (StartAds().CallAds).
  void RequestKey();
  /// The panel's text as last written (empty while closed).
  [[nodiscard]] const std::string& Body() const { return body_; }

 protected:
  void on_create() override;
  void on_update() override;

 private:
  void Refresh();
  void WriteKey(const QorAdManager& m, std::size_t index);
  void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));

  eng::ObjectRef panel_;
  eng::Ref<eng::Text> text_;
  std::string body_;
  std::size_t selected_ = 0;
  double held_since_ = -1;  ///< unscaled time the corner hold began; -1: none
  bool hold_done_ = false;  ///< the hold has toggled already; wait for the release
};

}  // namespace crewgun
