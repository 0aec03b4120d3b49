// DamageNumbers: the damage a hit deals, shown as "-N" rising from the target and fading out.
// Published as `instance` at creation; before its first frame it makes `total_numbers` labels
// from `number_pref` (an object with a TextMesh, hidden) as its own children, and only shows,
// moves and hides them afterwards.
// At full fire the numbers stay few: a hit whose number would start on the same target, or
// within `merge_distance` of another number, while that number is younger than `merge_time`
// adds its damage to it (it pops again) instead of taking another label, so a barrel's blast
// over a row of blocks shows one sum; and when every label is in use the oldest is taken over.
// Numbers read as count text ("-1.50K" above a thousand, see count_text.h).
// Traps: the number template must start hidden. Targets are told apart by object id only;
// the target is never touched, so it may be gone before its number has faded.
#pragma once

#include "engine/content/refs.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

#include <glm/vec3.hpp>

#include <vector>

namespace eng {
class Registry;
class TextMesh;
}  // namespace eng

namespace crewgun {

class DamageNumbers : public eng::Component {
 public:
  static DamageNumbers* instance;
  static void reflect(eng::Registry& registry);

  int total_numbers = 0;       ///< labels in the pool, 0 to max_pool_size
  eng::TemplateRef number_pref;  ///< a hidden object carrying a TextMesh
  float life = 0.7f;           ///< seconds a number shows
  float rise = 1.4f;           ///< world units it rises over its life
  float merge_time = 0.25f;    ///< seconds a number keeps taking further hits on or near it
  float merge_distance = 3.2f; ///< world units within which a young number takes another target's hit

  /// Shows `amount`, the damage dealt to the object `target`, rising from the world point `at`.
  /// Nothing shows for an amount of 0 or less.
  void show(eng::ObjectId target, const glm::vec3& at, int amount);

 protected:
  void on_create() override;
  void on_start() override;
  void on_update() override;
  void on_destroy() override;

 private:
  struct Slot {
    eng::Ref<eng::TextMesh> label;
    eng::ObjectId target;
    glm::vec3 from{0.0f};
    int amount = 0;
    float age = -1.0f;  // negative: free
    float pop = 0.0f;   // seconds since the number last changed
  float side = 0.0f;  // sideways offset, alternating from number to number
  };
  void place(Slot& s);
  void write(Slot& s);

  std::vector<Slot> slots_;
  unsigned shows_ = 0;
};

}  // namespace crewgun
