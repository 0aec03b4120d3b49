/*
 * Keeps the tree links between objects as ids and resolves them through the world at each use, so
 * code that follows a link checks for null. Changes to parent or activity update the links and
 * flags first, then have the world refresh what depends on them.
 */
#include "engine/core/game_object.h"

#include "engine/core/world.h"

namespace eng {

GameObject::GameObject(World& world, ObjectId id, std::string n)
    : name(std::move(n)), world_(&world), id_(id) {}

GameObject::~GameObject() = default;

bool GameObject::active_in_hierarchy() const {
  for (const GameObject* o = this; o; o = o->parent())
    if (!o->active_self_) return false;
  return true;
}

void GameObject::set_active(bool on) {
  if (active_self_ == on) return;
  active_self_ = on;
  world_->refresh(*this);
}

GameObject* GameObject::parent() const { return parent_ ? world_->resolve(parent_) : nullptr; }

GameObject* GameObject::child(std::size_t i) const {
  return i < children_.size() ? world_->resolve(children_[i]) : nullptr;
}

// Takes one name per pass: "a/b" finds child "a", then looks for "b" under it. Among children of
// the same name the first wins, with no second try if the rest of the path fails there. An empty
// path returns this object.
GameObject* GameObject::find_child(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (std::size_t i = 0; i < at->children_.size() && !next; ++i) {
      const GameObject* c = at->child(i);
      if (c && c->name == part) next = c;
    }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

void GameObject::set_parent(GameObject* p, bool keep_world) {
  if (p == parent()) return;
  for (GameObject* a = p; a; a = a->parent())
    if (a == this) return;  // would make a cycle
  // Read before detaching, because world values depend on the old parent.
  const glm::vec3 pos = transform.position();
  const glm::quat rot = transform.rotation();
  const glm::vec3 scale = transform.lossy_scale();
  const bool was_active = active_in_hierarchy();
  world_->detach(*this);
  ++world_->order_version_;
  if (p) {
    parent_ = p->id_;
    p->children_.push_back(id_);
  } else {
    world_->roots_.push_back(id_);
  }
  if (keep_world) {
    transform.set_position(pos);
    transform.set_rotation(rot);
    // Local scale is the world scale divided by the new parent's: 6 under a parent of 2 becomes 3.
    const glm::vec3 ps = p ? p->transform.lossy_scale() : glm::vec3(1.0f);
    transform.local_scale = scale / ps;
  }
  world_->remark_destroys(*this);
  // A move that leaves the activity unchanged skips the refresh.
  if (was_active != active_in_hierarchy()) world_->refresh(*this);
}

int GameObject::sibling_index() const {
  const auto& list = parent_ ? parent()->children_ : world_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == id_) return int(i);
  return -1;
}

std::string GameObject::path() const {
  std::string p = name;
  for (const GameObject* o = parent(); o; o = o->parent()) p = o->name + "/" + p;
  return p;
}

void GameObject::attach(std::unique_ptr<Component> c) { world_->attach_component(*this, std::move(c)); }

}  // namespace eng
