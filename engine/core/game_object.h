// GameObject: a node of the scene tree — name, tag, layer (0-31), active-self flag, parent,
// ordered children, transform, components. Owned by its World; refer to it across frames by
// ObjectId / ObjectRef. Shown/hidden is the active flag: an object is active in the hierarchy
// when it and all its ancestors are, and only then do its components' hooks run.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/tags.h"
#include "engine/core/transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace eng {

class World;

class GameObject {
 public:
  GameObject(World& world, ObjectId id, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  Tag tag;        ///< named by the world's tags()
  int layer = 0;  ///< 0-31
  Transform transform{*this};

  ObjectId id() const { return id_; }
  World& world() const { return *world_; }

  bool active_self() const { return active_self_; }
  [[nodiscard]] bool active_in_hierarchy() const;
  /// Runs creation, enable and disable hooks of the subtree as its activity changes.
  void set_active(bool on);

  GameObject* parent() const;
  /// Children in order; handles, since a hook may destroy one while you iterate.
  const std::vector<ObjectId>& children() const { return children_; }
  std::size_t child_count() const { return children_.size(); }
  /// Room for `n` children, so that parenting objects to this one later takes no memory.
  void reserve_children(std::size_t n) { children_.reserve(n); }
  GameObject* child(std::size_t i) const;
  /// Direct child by name, or nested path "a/b/c"; inactive children included.
  GameObject* find_child(std::string_view path) const;
  /// Moves this object under `parent` (nullptr: to the root), at the end of its children.
  /// keep_world keeps the world position, rotation and scale. A destroy pending on an ancestor
  /// follows the tree as it stands at the end of the frame: moved out, the object survives;
  /// moved under a doomed parent, it goes with it.
  void set_parent(GameObject* parent, bool keep_world = false);
  int sibling_index() const;
  /// Path from the root, "Canvas/ingame/play".
  std::string path() const;
  bool is_destroyed() const { return destroy_marked_; }
  bool persistent() const { return persistent_; }

  /// Adds a component. On an object active in the hierarchy its creation and enable hooks run
  /// at once (unless the world is building a template or scene, which runs them at the end).
  template <class T, class... Args>
  T& add(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  void attach(std::unique_ptr<Component> c);

  /// First component of type T (or derived), or nullptr.
  template <class T>
  T* get() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  /// Components of type T in this object and its descendants, pre-order.
  template <class T>
  void get_in_children(std::vector<T*>& out, bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (std::size_t i = 0; i < children_.size(); ++i)
      if (auto* ch = child(i)) ch->get_in_children(out, include_inactive);
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class World;
  World* world_;
  ObjectId id_;
  ObjectId parent_{};
  std::vector<ObjectId> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_self_ = true;
  bool destroy_marked_ = false;
  bool persistent_ = false;
};

}  // namespace eng
