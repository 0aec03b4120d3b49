/*
 * Guards a Java backend behind generational handles and connects it to a World. Lookups store the
 * backend's token in a slot and hand out its index and generation; each call checks for a Java
 * side, turns the handle back into a token, then forwards to the backend. open_java() picks the
 * backend, and attach_java() then routes messages to the World and, with an activity installed,
 * adds its clock to the frame.
 */
#include "engine/java/java.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/java/jni_backend.h"

#include <cmath>

namespace eng {

// One int argument with a text result gives "(I)Ljava/lang/String;".
std::string java_signature(JavaArgs args, bool text_result) {
  std::string sig = "(";
  for (const JavaArg& a : args) sig += std::holds_alternative<std::string>(a) ? "Ljava/lang/String;" : "I";
  sig += text_result ? ")Ljava/lang/String;" : ")V";
  return sig;
}

namespace {

class NoJava final : public JavaBackend {
 public:
  bool present() const override { return false; }
  Token find_class(std::string_view) override { return 0; }
  Token static_object(Token, std::string_view) override { return 0; }
  bool call(Token, bool, std::string_view, JavaArgs, std::string*) override { return false; }
  void release(Token) override {}
  void set_inbox(Inbox) override {}
};

}  // namespace

std::unique_ptr<JavaBackend> no_java_backend() { return std::make_unique<NoJava>(); }

Java::Java(Log& log, std::unique_ptr<JavaBackend> backend)
    : log_(log), backend_(backend ? std::move(backend) : no_java_backend()) {}

Java::~Java() {
  // The inbox goes first, so no Java thread can still queue a message while the handles are
  // released.
  backend_->set_inbox({});
  if (const std::size_t n = live_handles())
    log_.warn("java: " + std::to_string(n) + " handle(s) still held at shutdown; released now");
  for (Slot& s : slots_)
    if (s.token) backend_->release(s.token);
}

bool Java::present() const { return backend_->present(); }

std::size_t Java::live_handles() const {
  std::size_t n = 0;
  for (const Slot& s : slots_) n += s.token != 0;
  return n;
}

// Reuses the most recently freed slot before growing the table. Slot 0 is never handed out: the
// table starts with it, and it is not in the free list.
std::uint32_t Java::add(JavaBackend::Token token, std::uint32_t& generation) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = std::uint32_t(slots_.size());
    slots_.emplace_back();
  }
  slots_[index].token = token;
  generation = slots_[index].generation;
  return index;
}

template <class Tag>
JavaBackend::Token Java::token_of(Handle<Tag> handle, std::string_view what) const {
  // A null handle is skipped without a log line; only a stale one is worth a warning.
  if (!handle) return 0;
  const std::uint32_t index = handle.index;
  if (index >= slots_.size() || slots_[index].generation != handle.generation || !slots_[index].token) {
    log_.warn("java: " + std::string(what) + ": the handle was released (stale); skipped");
    return 0;
  }
  return slots_[index].token;
}

template <class Tag>
void Java::drop(Handle<Tag> handle) {
  const JavaBackend::Token t = token_of(handle, "release");
  if (!t) return;
  backend_->release(t);
  slots_[handle.index].token = 0;
  // Without the new generation, an old copy of this handle would match again once add() reuses the
  // slot, and would reach another object.
  next_generation(slots_[handle.index].generation);
  free_.push_back(handle.index);
}

bool Java::skipped(std::string_view method) const {
  if (backend_->present()) return false;
  if (!skip_logged_) {
    skip_logged_ = true;
    log_.info("java: no Java side; calls are skipped (first: " + std::string(method) + ")");
  }
  return true;
}

JavaClass Java::find_class(std::string_view name) {
  if (skipped(name)) return {};
  const JavaBackend::Token t = backend_->find_class(name);
  if (!t) return {};
  JavaClass c;
  c.index = add(t, c.generation);
  return c;
}

JavaObject Java::static_field(JavaClass cls, std::string_view field) {
  if (skipped(field)) return {};
  const JavaBackend::Token c = token_of(cls, field);
  if (!c) return {};
  const JavaBackend::Token t = backend_->static_object(c, field);
  if (!t) return {};
  JavaObject o;
  o.index = add(t, o.generation);
  return o;
}

template <class Tag>
bool Java::invoke(Handle<Tag> target, bool is_static, std::string_view method, JavaArgs args, std::string* text,
                  bool observe) {
  if (skipped(method)) return false;
  const JavaBackend::Token token = token_of(target, method);
  if (!token) return false;
  // The observer runs after the handle checks but before the call, so it also sees calls that the
  // backend then fails, and none that were skipped.
  if (observe && on_call) on_call(method, args);
  return backend_->call(token, is_static, method, args, text);
}

bool Java::call(JavaObject target, std::string_view method, JavaArgs args) {
  return invoke(target, false, method, args, nullptr, true);
}

std::optional<std::string> Java::call_text(JavaObject target, std::string_view method, JavaArgs args) {
  std::string out;
  if (!invoke(target, false, method, args, &out, true)) return std::nullopt;
  return out;
}

bool Java::call_static(JavaClass cls, std::string_view method, std::initializer_list<JavaArg> args) {
  return invoke(cls, true, method, JavaArgs(args.begin(), args.size()), nullptr, true);
}

bool Java::call_quiet(JavaObject target, std::string_view method, std::initializer_list<JavaArg> args) {
  return invoke(target, false, method, JavaArgs(args.begin(), args.size()), nullptr, false);
}

void Java::release(JavaClass cls) { drop(cls); }
void Java::release(JavaObject obj) { drop(obj); }

void Java::deliver_to(World* world) {
  if (!world) {
    backend_->set_inbox({});
    return;
  }
  // The lambda holds a bare pointer and runs on the sending thread, so deliver_to(nullptr) or
  // another World must be set before this one is destroyed.
  backend_->set_inbox([world](std::string object, std::string handler, MessageArg arg) {
    world->queue_external(std::move(object), std::move(handler), std::move(arg));
  });
}

std::unique_ptr<Java> open_java(const JavaSetup& setup, Log& log) {
  // The caller's own backend wins over the class path; if it returns null, the constructor puts
  // the none backend in its place.
  if (setup.backend) return std::make_unique<Java>(log, setup.backend(log));
  if (setup.class_path.empty()) return std::make_unique<Java>(log);
  auto backend = jni_backend(setup.class_path, log);
  if (!backend) log.error("java: no JVM (class path " + setup.class_path + "); running without a Java side");
  return std::make_unique<Java>(log, std::move(backend));
}

JavaObject attach_java(Java& java, World& world, const JavaSetup& setup) {
  // Connected before the activity is installed, so messages sent during install() are queued too.
  // The connection stays even when no activity is returned.
  java.deliver_to(&world);
  if (!java.present() || setup.class_path.empty() || setup.activity.empty()) return {};
  JavaClass cls = java.find_class(setup.activity);
  if (!cls) return {};
  const bool installed = java.call_static(cls, "install");
  // Released before the result is checked, so the early return leaves no handle behind.
  java.release(cls);
  if (!installed) return {};
  JavaClass player = java.find_class(java_player_class);
  JavaObject activity = java.static_field(player, java_current_activity);
  // A missing player class needs no check of its own: static_field() and release() both do nothing
  // with a null handle.
  java.release(player);
  if (!activity) return {};
  // The activity answers against the engine's clock, so its delays replay exactly.
  auto ticking = std::make_shared<bool>(true);
  // The hook keeps a reference to the bridge, which must outlive the hook's last run. The first
  // failed tick clears the shared flag and ends the ticking for good, so a missing method or a
  // released activity is not retried each frame.
  world.add_phase_hook(Phase::external_messages, [&java, activity, ticking](World& w) {
    if (!*ticking) return;
    // Seconds become whole milliseconds, 1.5 giving 1500. The cap is the largest 32-bit int,
    // reached after about 24.8 days; the clock then stands still instead of overflowing.
    const auto millis = std::int32_t(std::llround(std::fmin(w.time().unscaled_time * 1000.0, 2147483647.0)));
    *ticking = java.call_quiet(activity, "tick", {millis});
  });
  return activity;
}

}  // namespace eng
