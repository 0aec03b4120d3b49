/*
 * Answers lookups and calls from plain vectors. A lookup appends to refs_ and returns the index as
 * token, a call turns that index back into a class name and appends to the record, and messages go
 * straight to the stored inbox. The mutex guards the inbox alone, so lookups and calls need one
 * thread at a time.
 */
#include "engine/java/recording_java.h"

namespace eng {

void RecordingJava::send(std::string object, std::string handler, MessageArg arg) {
  // Held through the delivery, so the inbox must not call send or set_inbox on this object.
  std::lock_guard lock(inbox_mutex_);
  if (inbox_) inbox_(std::move(object), std::move(handler), std::move(arg));
}

std::vector<std::string> RecordingJava::methods() const {
  std::vector<std::string> out;
  for (const Call& c : calls) out.push_back(c.method);
  return out;
}

JavaBackend::Token RecordingJava::find_class(std::string_view name) {
  refs_.push_back({std::string(name), true});
  // Slot 0 is taken from construction, so the first lookup returns 1.
  return refs_.size() - 1;
}

JavaBackend::Token RecordingJava::static_object(Token cls, std::string_view) {
  if (cls >= refs_.size()) return 0;
  refs_.push_back({activity_class, false});
  return refs_.size() - 1;
}

bool RecordingJava::call(Token target, bool is_static, std::string_view method, JavaArgs args, std::string* text) {
  if (target == 0 || target >= refs_.size()) return false;
  // Returns before recording, so a missing method leaves no entry in calls.
  if (missing.contains(method)) return false;
  calls.push_back({refs_[target].class_name, std::string(method), {args.begin(), args.end()}, is_static});
  if (text) *text = answer ? answer(calls.back()) : std::string();
  return true;
}

// Tokens are indices, so erasing an entry would shift later ones.
void RecordingJava::release(Token) {}

void RecordingJava::set_inbox(Inbox inbox) {
  std::lock_guard lock(inbox_mutex_);
  inbox_ = std::move(inbox);
}

std::string RecordingJava::shown(const Call& call) {
  std::string s = call.method + "(";
  for (std::size_t a = 0; a < call.args.size(); ++a) {
    if (a) s += ", ";
    if (auto* t = std::get_if<std::string>(&call.args[a]))
      s += *t;
    else
      s += std::to_string(std::get<std::int32_t>(call.args[a]));
  }
  return s + ")";
}

}  // namespace eng
