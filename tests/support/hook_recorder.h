// Test fixtures for the object model: a component that writes its lifecycle hooks into a shared
// trace ("name:create", "name:enable", ...), and a scene source whose scenes are C++ builders,
// with a gate that can hold prepare() so asynchronous loads are deterministic.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene_source.h"
#include "engine/core/world.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

using Trace = std::vector<std::string>;

class HookRecorder : public eng::Component {
 public:
  /// Runs after the hook is recorded; `hook` is "create", "enable", ...
  using Action = std::function<void(std::string_view hook, HookRecorder& self)>;

  HookRecorder(std::string name, Trace& trace, Action action = {})
      : name(std::move(name)), trace(&trace), action(std::move(action)) {}

  std::string name;
  Trace* trace;
  Action action;

 protected:
  void on_create() override { hook("create"); }
  void on_enable() override { hook("enable"); }
  void on_disable() override { hook("disable"); }
  void on_start() override { hook("start"); }
  void on_update() override { hook("update"); }
  void on_destroy() override { hook("destroy"); }

 private:
  void hook(std::string_view h) {
    trace->push_back(name + ":" + std::string(h));
    if (action) action(h, *this);
  }
};

/// The entries of `trace` that end with ":" + hook, e.g. every "…:create".
inline Trace only(const Trace& trace, std::string_view hook) {
  Trace out;
  const std::string suffix = ":" + std::string(hook);
  for (const auto& s : trace)
    if (s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0)
      out.push_back(s);
  return out;
}

/// Keeps every log line written while it lives.
class LogCapture {
 public:
  explicit LogCapture(eng::Log& log) : log_(log) {
    id_ = log_.add_sink([this](eng::LogLevel level, std::string_view text) {
      std::lock_guard lock(mutex_);
      lines_.push_back({level, std::string(text)});
    });
  }
  ~LogCapture() { log_.remove_sink(id_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Line {
    eng::LogLevel level;
    std::string text;
  };
  std::vector<Line> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  /// Whether a line at `level` or above contains every one of `parts`.
  bool has(eng::LogLevel level, std::initializer_list<std::string_view> parts) const {
    for (const auto& l : lines()) {
      if (l.level < level) continue;
      bool all = true;
      for (auto p : parts) all = all && l.text.find(p) != std::string::npos;
      if (all) return true;
    }
    return false;
  }
  std::size_t count() const { return lines().size(); }

 private:
  eng::Log& log_;
  eng::Log::SinkId id_;
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

/// Scenes built by lambdas. A name in the build order without a builder cannot be read.
class FakeSceneSource : public eng::SceneSource {
 public:
  using Builder = std::function<void(eng::World&, std::vector<eng::GameObject*>& roots)>;

  explicit FakeSceneSource(std::vector<std::string> order) : order_(std::move(order)) {}
  ~FakeSceneSource() override { open_gate(); }

  void define(const std::string& name, Builder b) { builders_[name] = std::move(b); }

  const std::vector<std::string>& build_order() const override { return order_; }

  eng::Result<std::unique_ptr<eng::PreparedScene>> prepare(const std::string& name) override {
    {
      std::unique_lock lock(mutex_);
      ++prepares_entered_;
      entered_.notify_all();
      gate_cv_.wait(lock, [&] { return gate_open_; });
    }
    auto it = builders_.find(name);
    if (it == builders_.end()) return eng::Error{"cannot read '" + name + "'"};
    auto p = std::make_unique<Prepared>();
    p->name = name;
    return std::unique_ptr<eng::PreparedScene>(std::move(p));
  }

  eng::Result<> build(eng::PreparedScene& scene, eng::World& world, std::vector<eng::GameObject*>& roots) override {
    auto& p = static_cast<Prepared&>(scene);
    auto it = builders_.find(p.name);
    if (it == builders_.end()) return eng::Error{"no builder"};
    it->second(world, roots);
    return {};
  }

  /// While closed, prepare() blocks (on whatever thread calls it).
  void close_gate() {
    std::lock_guard lock(mutex_);
    gate_open_ = false;
  }
  void open_gate() {
    std::lock_guard lock(mutex_);
    gate_open_ = true;
    gate_cv_.notify_all();
  }
  /// Blocks until prepare() has been entered `n` times in all.
  void wait_prepare_entered(int n) {
    std::unique_lock lock(mutex_);
    entered_.wait(lock, [&] { return prepares_entered_ >= n; });
  }

 private:
  struct Prepared : eng::PreparedScene {
    std::string name;
  };
  std::vector<std::string> order_;
  std::map<std::string, Builder> builders_;
  std::mutex mutex_;
  std::condition_variable gate_cv_, entered_;
  bool gate_open_ = true;
  int prepares_entered_ = 0;
};

/// Spins (yielding) until `pred` holds, up to a generous bound; returns whether it held.
template <class Pred>
bool spin_until(Pred pred) {
  for (long i = 0; i < 200'000'000L; ++i) {
    if (pred()) return true;
    std::this_thread::yield();
  }
  return pred();
}

}  // namespace test_support
