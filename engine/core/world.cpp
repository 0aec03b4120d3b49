#include "engine/core/world.h"

#include "engine/core/frame_path.h"
#include "engine/core/text_clip.h"

#include <algorithm>

namespace eng {

World::World(Log& log, std::uint32_t seed) : log_(log), random_(seed), full_path_(full_frame_path_requested()) {
  slots_.reserve(1024);
  steppers_.reserve(1024);
  stepper_serials_.reserve(1024);
  // The first-frame lists swap each frame; both hold what a level shows at once for the first
  // time (its finish, a panel), so those frames do not allocate.
  pending_start_.reserve(2048);
  starting_.reserve(2048);
  if (full_path_) updaters_.reserve(1024);
  roots_.reserve(1024);
  free_slots_.reserve(1024);
  // Destroys during a run (broken blocks, picked-up coins) walk subtrees with these.
  for (auto* v : {&destroy_queue_, &destroy_batch_, &subtree_scratch_, &mark_scratch_, &walk_stack_}) v->reserve(256);
}

World::~World() {
  // Everything goes, persistent objects included, with their destroy hooks.
  for (ObjectId r : std::vector<ObjectId>(roots_)) destroy_now(r, false);
  for (auto& e : routines_)
    if (e.handle) e.handle.destroy();
}

// ---------------------------------------------------------------- objects

GameObject& World::create_object(std::string name, GameObject* parent) {
  std::uint32_t index;
  if (!free_slots_.empty()) {
    index = free_slots_.back();
    free_slots_.pop_back();
  } else {
    index = std::uint32_t(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  const ObjectId id{index, slot.generation};
  slot.object = std::make_unique<GameObject>(*this, id, std::move(name));
  ++live_objects_;
  ++hierarchy_version_;
  GameObject& obj = *slot.object;
  if (parent) {
    obj.parent_ = parent->id_;
    parent->children_.push_back(id);
  } else {
    roots_.push_back(id);
  }
  return obj;
}

void World::report_fault(std::string why) {
  if (fault_.empty()) fault_ = why.empty() ? std::string("a fault without a reason") : std::move(why);
}

GameObject* World::resolve(ObjectId id) const {
  if (!id || id.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[id.index];
  return s.generation == id.generation ? s.object.get() : nullptr;
}

void World::collect_subtree(GameObject& root, std::vector<ObjectId>& out) {
  // Pre-order without recursion, deep trees included.
  out.clear();
  walk_stack_.clear();
  walk_stack_.push_back(root.id_);
  while (!walk_stack_.empty()) {
    const ObjectId id = walk_stack_.back();
    walk_stack_.pop_back();
    const GameObject* o = resolve(id);
    if (!o) continue;
    out.push_back(id);
    walk_stack_.insert(walk_stack_.end(), o->children_.rbegin(), o->children_.rend());
  }
}

bool World::destroy_queued(ObjectId id) const {
  return std::find(destroy_queue_.begin(), destroy_queue_.end(), id) != destroy_queue_.end();
}

void World::destroy(GameObject& obj) {
  // Marked through a doomed ancestor is not enough: it may still be moved out of that tree.
  if (obj.destroy_marked_ && destroy_queued(obj.id_)) return;
  collect_subtree(obj, mark_scratch_);
  for (ObjectId id : mark_scratch_)
    if (GameObject* o = resolve(id)) o->destroy_marked_ = true;
  destroy_queue_.push_back(obj.id_);
}

void World::remark_destroys(GameObject& obj) {
  const GameObject* parent = obj.parent();
  if (!obj.destroy_marked_ && !(parent && parent->destroy_marked_)) return;
  collect_subtree(obj, mark_scratch_);
  // Parents before children: a mark comes from the (new) parent, or from a destroy queued on
  // the object itself.
  for (ObjectId id : mark_scratch_) {
    GameObject* o = resolve(id);
    if (!o) continue;
    const GameObject* up = o->parent();
    o->destroy_marked_ = (up && up->destroy_marked_) || destroy_queued(id);
  }
}

void World::keep_across_loads(GameObject& obj) {
  if (obj.parent()) obj.set_parent(nullptr, true);
  obj.persistent_ = true;
}

void World::detach(GameObject& obj) {
  ++hierarchy_version_;
  auto& list = obj.parent_ ? resolve(obj.parent_)->children_ : roots_;
  if (auto it = std::find(list.begin(), list.end(), obj.id_); it != list.end()) list.erase(it);
  obj.parent_ = {};
}

void World::begin_build() { ++building_; }

void World::end_build(const std::vector<GameObject*>& roots) {
  // An inner scope's roots wait for the outermost end: its own roots first, in hierarchy order,
  // then inner roots that lie outside them (refresh is idempotent for the rest).
  if (--building_ > 0) {
    for (auto* r : roots) inner_roots_.push_back(r->id_);
    return;
  }
  std::vector<ObjectId> ids;
  ids.reserve(roots.size() + inner_roots_.size());
  for (auto* r : roots) ids.push_back(r->id_);
  ids.insert(ids.end(), inner_roots_.begin(), inner_roots_.end());
  inner_roots_.clear();
  for (ObjectId id : ids)
    if (auto* o = resolve(id)) refresh(*o);
}

// ---------------------------------------------------------------- lifecycle

void World::attach_component(GameObject& obj, std::unique_ptr<Component> c) {
  c->object_ = &obj;
  c->transform_ = &obj.transform;
  c->world_ = &obj.world();
  c->time_ = &c->world_->time();
  ++hierarchy_version_;
  Component& ref = *c;
  obj.components_.push_back(std::move(c));
  refresh_component(ref);
}

void World::refresh_component(Component& c) {
  if (building_ > 0) return;
  GameObject& o = *c.object_;
  const ObjectId id = o.id_;
  if (!c.created_ && o.active_in_hierarchy()) {
    c.created_ = true;
    c.serial_ = next_serial_++;
    if (full_path_) {
      c.update_slot_ = updaters_.size();
      updaters_.push_back(&c);
      pending_start_.push_back({&c, id, c.serial_});
    }
    c.on_create();
    if (!alive(id)) return;
  }
  const bool want = c.created_ && c.enabled_ && o.active_in_hierarchy();
  // The lists change before the hook runs, so a hook that flips the component back leaves them
  // right.
  if (want && !c.live_) {
    c.live_ = true;
    if (!full_path_) {
      if (c.started_)
        list_stepper(c);
      else
        queue_start(c);
    }
    c.on_enable();
  } else if (!want && c.live_) {
    c.live_ = false;
    unlist_stepper(c);
    c.on_disable();
  }
}

void World::refresh(GameObject& obj) {
  if (building_ > 0) return;
  const ObjectId id = obj.id_;
  for (std::size_t i = 0;; ++i) {
    GameObject* o = resolve(id);
    if (!o || i >= o->components_.size()) break;
    refresh_component(*o->components_[i]);
  }
  GameObject* o = resolve(id);
  if (!o) return;
  if (!o->active_in_hierarchy()) kill_routines_of_object(id);
  // By index, re-reading the list: a hook may add, move or destroy children as we go.
  for (std::size_t i = 0;; ++i) {
    GameObject* p = resolve(id);
    if (!p || i >= p->children_.size()) break;
    if (GameObject* child = resolve(p->children_[i])) refresh(*child);
  }
}

void World::flush_destroys() {
  while (!destroy_queue_.empty()) {
    destroy_batch_.swap(destroy_queue_);
    for (ObjectId id : destroy_batch_) destroy_now(id);
    destroy_batch_.clear();
  }
}

void World::destroy_now(ObjectId root, bool detach_root) {
  GameObject* r = resolve(root);
  if (!r) return;
  // Hooks only mark further destroys, so this never re-enters and one buffer serves.
  std::vector<ObjectId>& subtree = subtree_scratch_;
  collect_subtree(*r, subtree);
  for (ObjectId id : subtree) resolve(id)->destroy_marked_ = true;
  for (ObjectId id : subtree) {
    for (std::size_t i = 0;; ++i) {
      GameObject* o = resolve(id);
      if (!o || i >= o->components_.size()) break;
      Component& c = *o->components_[i];
      if (c.live_) {
        c.live_ = false;
        unlist_stepper(c);
        c.on_disable();
      }
    }
  }
  for (ObjectId id : subtree) {
    kill_routines_of_object(id);
    for (std::size_t i = 0;; ++i) {
      GameObject* o = resolve(id);
      if (!o || i >= o->components_.size()) break;
      Component& c = *o->components_[i];
      if (c.created_) c.on_destroy();
    }
  }
  // A root a hook moved under a parent leaves that parent; one still at the root waits for the
  // caller, which compacts the root list once for a whole batch.
  if (GameObject* again = resolve(root); again && (detach_root || again->parent_)) detach(*again);
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    GameObject* o = resolve(*it);
    if (!o) continue;
    kill_routines_of_object(*it);  // a destroy hook may have started one
    for (auto& c : o->components_) {
      unlist_stepper(*c);  // a destroy hook may have enabled it again
      if (c->update_slot_ != SIZE_MAX) {
        updaters_[c->update_slot_] = nullptr;
        updaters_dirty_ = true;
      }
    }
    Slot& s = slots_[it->index];
    s.object.reset();
    next_generation(s.generation);
    free_slots_.push_back(it->index);
    --live_objects_;
    ++hierarchy_version_;
  }
}

void World::destroy_scene_objects() {
  flush_destroys();
  const std::vector<ObjectId> roots = roots_;
  for (ObjectId r : roots) {
    GameObject* o = resolve(r);
    if (o && !o->persistent_) destroy_now(r, false);
  }
  std::erase_if(roots_, [this](ObjectId id) { return !alive(id); });
}

// ---------------------------------------------------------------- finding

GameObject* World::find(std::string_view name) const {
  GameObject* found = nullptr;
  walk_active([&](GameObject& o) {
    if (o.name == name) found = &o;
    return found == nullptr;
  });
  return found;
}

GameObject* World::find_path(std::string_view path) const {
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) return find(path);
  const std::string_view root = path.substr(0, slash);
  for (ObjectId r : roots_) {
    GameObject* o = resolve(r);
    if (!o || o->name != root) continue;
    if (GameObject* hit = o->find_child(path.substr(slash + 1))) return hit;
  }
  return nullptr;
}

// ---------------------------------------------------------------- messages

bool World::send_message(GameObject& target, std::string_view name, const MessageArg& arg) {
  bool ran = false;
  const ObjectId id = target.id_;
  for (std::size_t i = 0;; ++i) {
    GameObject* o = resolve(id);
    if (!o || i >= o->components_.size()) break;
    if (dispatcher_ && dispatcher_->dispatch(*o->components_[i], name, arg)) ran = true;
  }
  if (!ran)
    log_.warn("message '" + clip_text(name) + "' has no handler on '" + clip_text(target.path()) + "'");
  return ran;
}

void World::queue_external(std::string object, std::string name, MessageArg arg) {
  std::lock_guard lock(external_mutex_);
  external_.push_back({std::move(object), std::move(name), std::move(arg)});
}

void World::deliver_external() {
  {
    std::lock_guard lock(external_mutex_);
    if (external_.empty()) return;
    external_swap_.swap(external_);
  }
  for (auto& m : external_swap_) {
    if (on_external_delivered) on_external_delivered(m.object, m.name, m.arg);
    if (GameObject* target = find_path(m.object))
      send_message(*target, m.name, m.arg);
    else
      log_.warn("message '" + clip_text(m.name) + "' for missing object '" + clip_text(m.object) + "' dropped");
  }
  external_swap_.clear();
}

// ---------------------------------------------------------------- routines

RoutineId World::start_routine(Component& owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return 0;
  if (!owner.object_->active_in_hierarchy()) {
    log_.warn("routine not started: '" + owner.object_->path() + "' is inactive");
    h.destroy();
    return 0;
  }
  RoutineEntry e{next_routine_++, h, &owner, owner.object_->id_, WaitKind::next_frame, 0.0, 0};
  h.resume();
  // Its first run may have hidden its own object: then it ends here, as it would at a later wait.
  if (h.done() || !owner.object_->active_in_hierarchy()) {
    h.destroy();
    return e.id;
  }
  park_routine(e);
  routines_.push_back(e);
  return e.id;
}

void World::park_routine(RoutineEntry& e) {
  const WaitRequest& w = e.handle.promise().wait;
  e.kind = w.kind;
  e.yield_frame = time_.frame;
  e.resume_at = w.kind == WaitKind::game_seconds   ? time_.time + w.seconds
                : w.kind == WaitKind::real_seconds ? time_.unscaled_time + w.seconds
                                                   : 0.0;
}

void World::end_routine(RoutineEntry& e) {
  // A routine that ends itself (or hides its object) is still on the stack: destroying its
  // frame now would let it run on in freed memory, so run_routines destroys it once it suspends.
  if (e.handle == running_)
    running_ended_ = true;
  else
    e.handle.destroy();
  e.handle = {};
}

void World::stop_routine(RoutineId id) {
  for (auto& e : routines_)
    if (e.id == id && e.handle) end_routine(e);
}

void World::stop_routines_of(const Component& owner) {
  for (auto& e : routines_)
    if (e.owner == &owner && e.handle) end_routine(e);
}

void World::kill_routines_of_object(ObjectId id) {
  for (auto& e : routines_)
    if (e.object == id && e.handle) end_routine(e);
}

std::size_t World::routine_count() const {
  return std::size_t(std::count_if(routines_.begin(), routines_.end(),
                                   [](const RoutineEntry& e) { return bool(e.handle); }));
}

void World::run_routines() {
  constexpr double eps = 1e-6;  // frame times summed in floating point
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry& e = routines_[i];
    if (!e.handle || e.yield_frame >= time_.frame) continue;
    const bool due = e.kind == WaitKind::next_frame ||
                     (e.kind == WaitKind::game_seconds && time_.time + eps >= e.resume_at) ||
                     (e.kind == WaitKind::real_seconds && time_.unscaled_time + eps >= e.resume_at);
    if (!due) continue;
    // The routine may start others (growing the vector) or kill itself: keep a copy.
    Routine::Handle h = e.handle;
    const RoutineId id = e.id;
    running_ = h;
    running_ended_ = false;
    h.resume();
    running_ = {};
    if (running_ended_) {
      h.destroy();
      continue;
    }
    RoutineEntry& again = routines_[i];
    if (again.id != id || !again.handle) continue;  // killed while running
    if (h.done()) {
      h.destroy();
      again.handle = {};
    } else {
      park_routine(again);
    }
  }
  std::erase_if(routines_, [](const RoutineEntry& e) { return !e.handle; });
}

// ---------------------------------------------------------------- frame

void World::add_phase_hook(Phase phase, PhaseHook hook) { hooks_[int(phase)].push_back(std::move(hook)); }

void World::add_startup_hook(std::function<void(World&)> hook) { startup_hooks_.push_back(std::move(hook)); }

void World::run_phase(Phase p) {
  for (auto& h : hooks_[int(p)]) h(*this);
}

bool World::start(const std::string& first_scene) {
  if (started_) return false;
  started_ = true;
  for (auto& h : startup_hooks_) h(*this);
  return scenes_.load_now(first_scene);
}

void World::deliver_trigger(Component& self, Component& other) {
  if (self.live_) self.on_trigger_enter(other);
}

void World::step(double unscaled_dt) {
  // 1-3
  time_.advance(unscaled_dt);
  run_phase(Phase::input);
  run_phase(Phase::external_messages);
  deliver_external();

  // 4
  run_starts();

  // 5
  run_phase(Phase::physics);

  // 6
  run_updates();

  // 7, 8
  run_routines();
  run_phase(Phase::tweens);

  // 9
  flush_destroys();
  (void)scenes_.process_pending();  // a switch is news for the scene-loaded listeners, not the frame
  if (blank_steppers_ > 0 && blank_steppers_ * 2 >= steppers_.size()) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < steppers_.size(); ++i)
      if (steppers_[i]) {
        steppers_[kept] = steppers_[i];
        stepper_serials_[kept++] = stepper_serials_[i];
      }
    steppers_.resize(kept);
    stepper_serials_.resize(kept);
    blank_steppers_ = 0;
  }
  if (updaters_dirty_) {
    std::erase(updaters_, nullptr);
    for (std::size_t i = 0; i < updaters_.size(); ++i) updaters_[i]->update_slot_ = i;
    updaters_dirty_ = false;
  }
  run_phase(Phase::end_of_frame);
}

// ---------------------------------------------------------------- first frames and steps

namespace {
constexpr auto by_serial = [](const auto& entry, std::uint64_t serial) { return entry.serial < serial; };
}

void World::queue_start(Component& c) {
  if (c.start_queued_ || c.started_) return;
  c.start_queued_ = true;
  const PendingStart entry{&c, c.object_->id_, c.serial_};
  // Enabled during the first-frame pass: one created before the pass and later in creation order
  // than the hook running still starts in this pass.
  if (start_index_ != SIZE_MAX && c.serial_ < start_limit_ && c.serial_ > start_serial_) {
    auto first = starting_.begin() + std::ptrdiff_t(start_index_ + 1);
    starting_.insert(std::lower_bound(first, starting_.end(), c.serial_, by_serial), entry);
    return;
  }
  pending_start_.push_back(entry);
}

void World::run_starts() {
  if (pending_start_.empty()) return;
  if (full_path_) {
    // First-frame hooks; those not live yet wait for their first activation. Entries of
    // destroyed objects are dropped here, unread.
    std::vector<PendingStart>& starting = starting_;
    starting.swap(pending_start_);
    for (std::size_t i = 0; i < starting.size(); ++i) {
      if (!alive(starting[i].object)) continue;
      Component* c = starting[i].component;
      if (c->live_ && !c->started_) {
        c->started_ = true;
        c->on_start();
      } else if (!c->started_) {
        pending_start_.push_back(starting[i]);
      }
    }
    starting.clear();
    return;
  }
  // Entries join when their component goes live; one that is no longer live here leaves and
  // joins again at its next enable. Entries of destroyed objects are dropped unread.
  starting_.swap(pending_start_);
  const auto serial_less = [](const PendingStart& a, const PendingStart& b) { return a.serial < b.serial; };
  if (!std::is_sorted(starting_.begin(), starting_.end(), serial_less))
    std::sort(starting_.begin(), starting_.end(), serial_less);
  start_limit_ = next_serial_;
  for (start_index_ = 0; start_index_ < starting_.size(); ++start_index_) {
    const PendingStart p = starting_[start_index_];
    if (!alive(p.object)) continue;
    Component& c = *p.component;
    c.start_queued_ = false;
    if (!c.live_ || c.started_) continue;
    start_serial_ = p.serial;
    c.started_ = true;
    list_stepper(c);
    c.on_start();
  }
  start_index_ = SIZE_MAX;
  starting_.clear();
}

std::size_t World::stepper_position(std::uint64_t serial) const {
  return std::size_t(std::lower_bound(stepper_serials_.begin(), stepper_serials_.end(), serial) -
                     stepper_serials_.begin());
}

void World::list_stepper(Component& c) {
  if (full_path_ || c.stepping_ || c.no_step_ || !c.started_ || !c.live_) return;
  c.stepping_ = true;
  const std::size_t pos = stepper_position(c.serial_);
  if (pos < stepper_serials_.size() && stepper_serials_[pos] == c.serial_) {
    steppers_[pos] = &c;
    --blank_steppers_;
    return;
  }
  steppers_.insert(steppers_.begin() + std::ptrdiff_t(pos), &c);
  stepper_serials_.insert(stepper_serials_.begin() + std::ptrdiff_t(pos), c.serial_);
  if (walk_index_ != SIZE_MAX && pos <= walk_index_) ++walk_index_;  // keep the walk on its entry
}

void World::unlist_stepper(Component& c) {
  if (!c.stepping_) return;
  c.stepping_ = false;
  const std::size_t pos = stepper_position(c.serial_);
  if (pos < stepper_serials_.size() && stepper_serials_[pos] == c.serial_ && steppers_[pos] == &c) {
    steppers_[pos] = nullptr;
    ++blank_steppers_;
  }
}

void World::run_updates() {
  if (full_path_) {
    // Per-frame hooks of components that have had their first frame.
    for (std::size_t i = 0, n = updaters_.size(); i < n; ++i) {
      Component* c = updaters_[i];
      if (c && c->live_ && c->started_) c->on_update();
    }
    return;
  }
  // Hooks may list and unlist steppers as the walk goes; walk_index_ follows its entry. A type
  // without a step unlists itself from the base on_update, so the walk reads nothing after the call.
  for (walk_index_ = 0; walk_index_ < steppers_.size(); ++walk_index_) {
    // Components live in their own allocations: fetching a few ahead hides the miss on each.
    if (walk_index_ + 8 < steppers_.size()) __builtin_prefetch(steppers_[walk_index_ + 8]);
    if (Component* c = steppers_[walk_index_]) c->on_update();
  }
  walk_index_ = SIZE_MAX;
}

}  // namespace eng
