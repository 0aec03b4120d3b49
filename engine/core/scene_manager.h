// SceneManager: the active scene, loads by name or build index, reload, asynchronous loads and
// the scene-loaded notification.
// A load requested during a frame happens at that frame's end: the old scene's non-persistent
// objects are destroyed, the new scene is built (all objects, then every creation hook), then
// the scene-loaded listeners run. An asynchronous load reads the scene on a worker thread; its
// progress becomes 0.9 at the end of the frame in which the read is seen finished (with
// wait_for_reads, the frame that started it) and stops there until allow_activation is set; it
// activates at the end of the first frame after that. A scene that cannot be read is logged and
// leaves the current scene running; the load-failed listeners hear of it (a host ends its run
// there: a loader waiting on a failed load would wait for ever).
#pragma once

#include "engine/core/handle.h"
#include "engine/core/scene_source.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace eng {

class World;

/// Shared state of one asynchronous load; the caller keeps it through AsyncLoad.
struct AsyncLoadState {
  std::string name;
  std::atomic<float> progress{0.0f};
  std::atomic<bool> allow_activation{true};
  std::atomic<bool> prepared{false};
  std::atomic<bool> done{false};
  std::atomic<bool> failed{false};
  std::mutex mutex;  // guards scene and error
  std::unique_ptr<PreparedScene> scene;
  std::string error;
  std::thread worker;
  ~AsyncLoadState() {
    if (worker.joinable()) worker.join();
  }
};

class AsyncLoad {
 public:
  AsyncLoad() = default;
  explicit AsyncLoad(std::shared_ptr<AsyncLoadState> s) : s_(std::move(s)) {}
  explicit operator bool() const { return bool(s_); }
  /// 0 .. 0.9 while reading and waiting for activation; 1 once the scene is active.
  float progress() const { return s_ ? s_->progress.load() : 0.0f; }
  bool is_done() const { return s_ && s_->done; }
  /// Done without a scene: not in the build order, or it could not be read.
  bool failed() const { return s_ && s_->done && s_->failed; }
  bool allow_activation() const { return s_ && s_->allow_activation; }
  void set_allow_activation(bool on) {
    if (s_) s_->allow_activation = on;
  }

 private:
  std::shared_ptr<AsyncLoadState> s_;
};

class SceneManager {
 public:
  using LoadedListener = std::function<void(const std::string& name, int index)>;
  using FailedListener = std::function<void(const std::string& name, const std::string& error)>;

  explicit SceneManager(World& world) : world_(world) {}
  ~SceneManager();

  void set_source(SceneSource* source) { source_ = source; }
  /// When set, the end of each frame waits for running background reads, so a load always
  /// finishes reading in the frame that asked for it: headless runs and tests stay reproducible.
  void set_wait_for_reads(bool on) { wait_for_reads_ = on; }
  SceneSource* source() const { return source_; }

  const std::string& active_name() const { return active_name_; }
  /// Build index of the active scene; -1 before the first scene or for a scene off the list.
  int active_index() const { return active_index_; }
  int index_of(const std::string& name) const;
  int scene_count() const;

  /// Load at the end of this frame. false (and a log line) if the name or index is unknown.
  [[nodiscard]] bool load(const std::string& name);
  [[nodiscard]] bool load(int build_index);
  [[nodiscard]] bool reload_active();
  AsyncLoad load_async(const std::string& name);

  /// Called after each scene build. `owner`'s listener is dropped once the owner is gone.
  void on_loaded(ObjectId owner, LoadedListener listener);
  /// Called when a requested load cannot happen: an asynchronous load of a scene off the build
  /// order, or a scene (asynchronous or at a frame end) that cannot be read. Not for the first
  /// scene, whose failure load_now returns.
  void on_load_failed(FailedListener listener);

  /// Loads and builds `name` now, outside any frame (the host's first scene).
  [[nodiscard]] bool load_now(const std::string& name);
  /// End of frame: the pending load, if any. Returns true if a scene was switched.
  [[nodiscard]] bool process_pending();
  [[nodiscard]] bool has_pending() const;

 private:
  [[nodiscard]] bool switch_to(const std::string& name, PreparedScene& scene);
  [[nodiscard]] bool load_now(const std::string& name, bool notify);
  void load_failed(const std::string& name, const std::string& error);
  World& world_;
  SceneSource* source_ = nullptr;
  bool wait_for_reads_ = false;
  std::string active_name_;
  int active_index_ = -1;
  std::string pending_name_;
  std::vector<std::shared_ptr<AsyncLoadState>> async_;
  struct Listener {
    ObjectId owner;
    bool owned;
    LoadedListener fn;
  };
  std::vector<Listener> listeners_;
  std::vector<FailedListener> failed_listeners_;
};

}  // namespace eng
