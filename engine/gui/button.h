// Button: runs its click handlers when the Gui sees a click on it — a press and a release both
// inside its Rect, with nothing above it taking the pointer (see Gui). The handlers are the
// content's targets (named handlers of other components, sent as named messages, so only
// registered handlers are reachable) followed by the callbacks code added, each in order.
// Depends on: the World's message dispatch (the registry), Rect for where it is.
// Traps: a handler may destroy or hide the button; the rest of that click still runs (objects
// go at the end of the frame). Listeners added during a click run from the next click on.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {

class Registry;

/// One handler named in content: {"target": {"ref": "Canvas/panel"}, "handler": "ClosePanel"}.
struct ClickTarget {
  ObjectRef target;     ///< object whose components get the message; null: `path`, else the button's object
  std::string path;     ///< world path ("QorTools"), found at click time when `target` is null
  std::string handler;  ///< registered handler name
  std::string arg;      ///< empty: no argument; else a text (integer handlers parse it)
};

class Button : public Component {
 public:
  static void reflect(Registry& registry);

  bool interactable = true;  ///< false: still hides what lies under it, but clicks do nothing
  std::vector<ClickTarget> on_click;

  using Listener = std::function<void()>;
  using ListenerId = int;
  ListenerId add_listener(Listener fn);
  void remove_listener(ListenerId id);
  void remove_all_listeners();
  std::size_t listener_count() const;

  /// Live (active and enabled) and interactable.
  bool clickable() const { return is_live() && interactable; }
  /// Runs the targets, then the listeners; false, running nothing, unless clickable().
  [[nodiscard]] bool click();

 private:
  struct Entry {
    ListenerId id;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  std::vector<Entry> added_during_click_;
  ListenerId next_id_ = 1;
  int clicking_ = 0;  // nesting depth of click()
  bool removed_during_click_ = false;
};

}  // namespace eng
