#include "engine/core/scene_manager.h"

#include "engine/core/world.h"

namespace eng {

namespace {
// A build without threads (the browser's, no -pthread) reads in the frame that asks, as a run
// that waits for its reads does; progress and activation work the same.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool reads_on_worker = false;
#else
constexpr bool reads_on_worker = true;
#endif
}  // namespace

SceneManager::~SceneManager() {
  // Destroying a joinable std::thread ends the program, so workers still reading are waited for.
  for (auto& s : async_)
    if (s->worker.joinable()) s->worker.join();
}

int SceneManager::index_of(const std::string& name) const {
  if (!source_) return -1;
  const auto& order = source_->build_order();
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i] == name) return int(i);
  return -1;
}

int SceneManager::scene_count() const { return source_ ? int(source_->build_order().size()) : 0; }

bool SceneManager::load(const std::string& name) {
  if (index_of(name) < 0) {
    world_.log().error("scene '" + name + "' is not in the build order");
    return false;
  }
  // Only one name is held: a second load before process_pending() replaces the first.
  pending_name_ = name;
  return true;
}

bool SceneManager::load(int build_index) {
  if (build_index < 0 || build_index >= scene_count()) {
    world_.log().error("no scene at build index " + std::to_string(build_index));
    return false;
  }
  return load(source_->build_order()[std::size_t(build_index)]);
}

bool SceneManager::reload_active() {
  if (active_index_ >= 0) return load(active_index_);
  if (!active_name_.empty()) return load(active_name_);
  world_.log().error("no active scene to reload");
  return false;
}

AsyncLoad SceneManager::load_async(const std::string& name) {
  auto state = std::make_shared<AsyncLoadState>();
  state->name = name;
  if (index_of(name) < 0) {
    state->failed = true;
    state->done = true;  // nothing will ever finish it: a caller polling is_done() must not wait
    load_failed(name, "not in the build order");
    return AsyncLoad(state);
  }
  AsyncLoadState* raw = state.get();
  SceneSource* source = source_;
  // The worker only reads and checks the files; the objects are built on the main thread.
  auto read = [raw, source] {
    auto scene = source->prepare(raw->name);
    std::lock_guard lock(raw->mutex);
    raw->failed = !scene;
    if (scene) raw->scene = std::move(*scene);
    else raw->error = scene.error();
    raw->prepared = true;
  };
  if (reads_on_worker) raw->worker = std::thread(read);
  else read();
  async_.push_back(state);
  return AsyncLoad(state);
}

void SceneManager::on_loaded(ObjectId owner, LoadedListener listener) {
  listeners_.push_back({owner, bool(owner), std::move(listener)});
}

void SceneManager::on_load_failed(FailedListener listener) { failed_listeners_.push_back(std::move(listener)); }

void SceneManager::load_failed(const std::string& name, const std::string& error) {
  world_.log().error("scene '" + name + "' not loaded: " + error);
  // The count is fixed up front, so a listener added during the loop is not called for this
  // failure.
  const std::size_t n = failed_listeners_.size();
  for (std::size_t i = 0; i < n; ++i) {
    auto fn = failed_listeners_[i];  // a listener may add listeners
    fn(name, error);
  }
}

bool SceneManager::has_pending() const { return !pending_name_.empty() || !async_.empty(); }

bool SceneManager::load_now(const std::string& name) { return load_now(name, false); }

bool SceneManager::load_now(const std::string& name, bool notify) {
  if (!source_) {
    world_.log().error("no scene source");
    return false;
  }
  auto scene = source_->prepare(name);
  if (!scene) {
    if (notify) load_failed(name, scene.error());
    else world_.log().error("scene '" + name + "' not loaded: " + scene.error());
    return false;
  }
  return switch_to(name, **scene);
}

bool SceneManager::process_pending() {
  bool switched = false;
  for (std::size_t i = 0; i < async_.size();) {
    // Must be read before the next line, whose copy raises the count. That copy keeps the state
    // alive after its entry is erased.
    const bool abandoned = async_[i].use_count() == 1;  // no AsyncLoad refers to it any more
    auto s = async_[i];
    if (!s->prepared && wait_for_reads_ && s->worker.joinable()) s->worker.join();
    if (!s->prepared) {
      ++i;
      continue;
    }
    if (s->worker.joinable()) s->worker.join();
    if (s->failed) {
      s->done = true;
      // Erased before the listeners run, as one may start another load and change async_. The
      // index stays put because the next entry has moved into this place.
      async_.erase(async_.begin() + std::ptrdiff_t(i));
      load_failed(s->name, s->error);
      continue;
    }
    // Progress reaches 0.9 only here, at the end of a frame, so what the game sees mid-frame
    // does not depend on how fast the worker thread read the files.
    if (s->progress < 0.9f) s->progress = 0.9f;
    if (!s->allow_activation) {
      // Nobody holds the load any more (its owner was destroyed): nothing can ever allow it.
      if (abandoned) async_.erase(async_.begin() + std::ptrdiff_t(i));
      else ++i;
      continue;
    }
    async_.erase(async_.begin() + std::ptrdiff_t(i));
    // The call stands left of the ||, so it runs even when an earlier load has already switched.
    switched = switch_to(s->name, *s->scene) || switched;
    s->scene.reset();
    s->progress = 1.0f;
    s->done = true;
  }
  if (!pending_name_.empty()) {
    const std::string name = std::move(pending_name_);
    // Cleared before the load, so a name that a listener requests during it survives for the next
    // pass.
    pending_name_.clear();
    switched = load_now(name, true) || switched;
  }
  return switched;
}

bool SceneManager::switch_to(const std::string& name, PreparedScene& scene) {
  world_.destroy_scene_objects();
  active_name_ = name;
  active_index_ = index_of(name);
  std::vector<GameObject*> roots;
  world_.begin_build();
  const Result<> built = source_->build(scene, world_, roots);
  world_.end_build(roots);
  if (!built) world_.log().error("scene '" + name + "' built with errors: " + built.error());
  std::erase_if(listeners_, [&](const Listener& l) { return l.owned && !world_.alive(l.owner); });
  const std::size_t n = listeners_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Listener& l = listeners_[i];
    if (l.owned && !world_.alive(l.owner)) continue;
    auto fn = l.fn;  // a listener may add listeners
    fn(active_name_, active_index_);
  }
  return built.ok();
}

}  // namespace eng
