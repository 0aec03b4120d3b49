/*
 * Runs a click in two passes, content targets first and code listeners second, while letting
 * handlers edit the listener list. For the length of a click listeners_ neither grows nor shrinks:
 * additions wait in added_during_click_ and removals only zero an entry's id. The outermost
 * click() then erases the zeroed entries and appends the waiting ones.
 */
#include "engine/gui/button.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"

#include <algorithm>

namespace eng {

Button::ListenerId Button::add_listener(Listener fn) {
  // Ids count up from 1, which leaves 0 free to mark a removed entry.
  const ListenerId id = next_id_++;
  // During a click the running listener lives in listeners_, which must not move.
  (clicking_ ? added_during_click_ : listeners_).push_back({id, std::move(fn)});
  return id;
}

void Button::remove_listener(ListenerId id) {
  // A waiting listener has not run yet, so it can be erased outright even in the middle of a
  // click.
  if (std::erase_if(added_during_click_, [id](const Entry& e) { return e.id == id; })) return;
  for (auto& e : listeners_)
    if (e.id == id) {
      if (clicking_) {
        e.id = 0;  // the callable may be the one running: drop it once the click is over
        removed_during_click_ = true;
      } else {
        listeners_.erase(listeners_.begin() + (&e - listeners_.data()));
      }
      return;
    }
}

void Button::remove_all_listeners() {
  added_during_click_.clear();
  if (!clicking_) {
    listeners_.clear();
    return;
  }
  for (auto& e : listeners_) e.id = 0;
  removed_during_click_ = true;
}

std::size_t Button::listener_count() const {
  std::size_t n = added_during_click_.size();
  // Zeroed entries no longer count: three listeners, one of them removed during the click, give 2.
  for (const auto& e : listeners_) n += e.id != 0;
  return n;
}

bool Button::click() {
  if (!clickable()) return false;
  ++clicking_;
  for (std::size_t i = 0; i < on_click.size(); ++i) {
    const ClickTarget t = on_click[i];  // a handler may edit on_click
    GameObject* target = nullptr;
    // A target that was set but has since been destroyed ends in the warning below; it does not
    // fall back to the path or to the button's own object.
    if (t.target.id())
      target = t.target.get();
    else if (!t.path.empty())
      target = world().find_path(t.path);
    else
      target = &object();
    if (!target) {
      log().warn("button '" + object().path() + "': click handler '" + t.handler + "' not sent: " +
                 (t.target.id() ? std::string("its target object is gone") : "no object \"" + t.path + "\""));
      continue;
    }
    if (t.handler.empty()) {
      log().warn("button '" + object().path() + "': a click target names no handler");
      continue;
    }
    world().send_message(*target, t.handler, t.arg.empty() ? MessageArg{} : MessageArg{t.arg});
  }
  // The id is tested at each turn, so a listener removed by an earlier one in this click is
  // skipped.
  for (std::size_t i = 0; i < listeners_.size(); ++i)
    if (listeners_[i].id != 0 && listeners_[i].fn) listeners_[i].fn();
  if (--clicking_ == 0) {
    if (removed_during_click_) std::erase_if(listeners_, [](const Entry& e) { return e.id == 0; });
    removed_during_click_ = false;
    for (auto& e : added_during_click_) listeners_.push_back(std::move(e));
    added_during_click_.clear();
  }
  return true;
}

void Button::reflect(Registry& r) {
  r.record<ClickTarget>("ClickTarget")
      .field("target", &ClickTarget::target)
      .field("path", &ClickTarget::path)
      .field("handler", &ClickTarget::handler)
      .field("arg", &ClickTarget::arg);
  r.component<Button>("Button").field("interactable", &Button::interactable).field("on_click", &Button::on_click);
}

}  // namespace eng
