/*
 * Shows damage as rising labels taken from a fixed pool of slots. on_start fills the pool, show
 * either adds a hit to a young number or claims a slot, and on_update ages the slots and frees
 * those whose life is over. A slot's `age` carries its state: negative means free, otherwise it is
 * the seconds since the number appeared. place derives position, scale and alpha from the slot's
 * times alone, so show can call it at once and the label does not appear at its old spot.
 */
#include "game/damage_numbers.h"

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/core/saturate.h"
#include "engine/core/time.h"
#include "engine/gui/text_mesh.h"
#include "game/count_text.h"
#include "game/free_list.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cstring>
#include <string>

namespace crewgun {

DamageNumbers* DamageNumbers::instance = nullptr;

namespace {

constexpr float pop_time = 0.12f;   // seconds a new or grown number takes to shrink to its size
constexpr float pop_scale = 0.4f;   // how much larger it starts
constexpr float fade_from = 0.6f;   // share of its life after which a number fades
constexpr float side_step = 0.22f;  // world units between the columns numbers alternate in

}  // namespace

void DamageNumbers::reflect(eng::Registry& registry) {
  registry.component<DamageNumbers>("DamageNumbers")
      .field("total_numbers", &DamageNumbers::total_numbers, eng::IntRange{0, max_pool_size})
      .field("number_pref", &DamageNumbers::number_pref)
      .field("life", &DamageNumbers::life)
      .field("rise", &DamageNumbers::rise)
      .field("merge_time", &DamageNumbers::merge_time)
      .field("merge_distance", &DamageNumbers::merge_distance);
}

void DamageNumbers::on_create() { instance = this; }

void DamageNumbers::on_destroy() {
  if (instance == this) instance = nullptr;
}

void DamageNumbers::on_start() {
  auto* content = services().get<eng::Content>();
  if (!content) return;
  // A negative total converted straight to size_t would ask for an enormous reservation.
  slots_.reserve(std::size_t(std::max(total_numbers, 0)));
  for (int i = 0; i < total_numbers; ++i) {
    eng::GameObject* o = content->instantiate(number_pref, world(), &object());
    eng::TextMesh* label = o ? o->get<eng::TextMesh>() : nullptr;
    if (!label) {
      // Labels made before the failure stay in the pool and are used as normal.
      log().error("DamageNumbers: number template \"" + number_pref.path + "\" gives no TextMesh; the pool stops at " +
                  std::to_string(i));
      if (o) world().destroy(*o);
      return;
    }
    label->text.reserve(32);  // any count text with its sign, so showing one never allocates
    o->set_active(false);
    Slot& s = slots_.emplace_back();
    s.label = label;
  }
}

void DamageNumbers::show(eng::ObjectId target, const glm::vec3& at, int amount) {
  if (amount <= 0) return;
  Slot* slot = nullptr;
  // A merge leaves `age`, `from` and `target` as they were, so steady fire cannot hold one number
  // for ever: with merge_time 0.25, hits 0.1 and 0.2 seconds after the first join it, and one at
  // 0.3 starts a new number.
  for (Slot& s : slots_)
    if (s.age >= 0.0f && s.age < merge_time && (s.target == target || glm::distance(s.from, at) < merge_distance)) {
      // Saturating, so a long sum stops at the limit and does not wrap to a negative amount.
      s.amount = eng::sat_add(s.amount, amount);
      s.pop = 0.0f;
      write(s);
      place(s);
      return;
    }
  for (Slot& s : slots_)
    if (s.age < 0.0f) {
      slot = &s;
      break;
    }
  if (!slot)  // every label in use: the oldest gives way
    for (Slot& s : slots_)
      if (!slot || s.age > slot->age) slot = &s;
  // Still null only when the pool is empty.
  if (!slot) return;
  static constexpr float sides[] = {0.0f, side_step, -side_step};
  slot->target = target;
  slot->from = at;
  slot->side = sides[shows_++ % 3];
  slot->amount = amount;
  slot->age = 0.0f;
  slot->pop = 0.0f;
  write(*slot);
  if (eng::TextMesh* label = slot->label.get()) label->object().set_active(true);
  place(*slot);
}

void DamageNumbers::on_update() {
  const float dt = time().delta;
  for (Slot& s : slots_) {
    if (s.age < 0.0f) continue;
    s.age += dt;
    s.pop += dt;
    if (s.age >= life) {
      s.age = -1.0f;
      if (eng::TextMesh* label = s.label.get()) label->object().set_active(false);
      continue;
    }
    place(s);
  }
}

void DamageNumbers::place(Slot& s) {
  eng::TextMesh* label = s.label.get();
  if (!label) return;
  // A life of 0 or less counts as fully elapsed, which avoids the division.
  const float u = life > 0.0f ? std::clamp(s.age / life, 0.0f, 1.0f) : 1.0f;
  // Halfway through its life a number has covered 1 - 0.5 * 0.5 = 0.75 of the rise.
  const float up = rise * (1.0f - (1.0f - u) * (1.0f - u));  // fast first, slowing
  eng::Transform& t = label->object().transform;
  t.set_position(s.from + glm::vec3(s.side, up, 0.0f));
  // The scale falls from 1.4 through 1.2 at 0.06 seconds to 1 at 0.12, and stays there until the
  // next merge resets `pop`.
  t.local_scale = glm::vec3(1.0f + pop_scale * std::max(0.0f, 1.0f - s.pop / pop_time));
  // At u = 0.8 the alpha is 1 - 0.2 / 0.4 = 0.5.
  label->set_alpha(u < fade_from ? 1.0f : 1.0f - (u - fade_from) / (1.0f - fade_from));
}

void DamageNumbers::write(Slot& s) {
  eng::TextMesh* label = s.label.get();
  if (!label) return;
  CountTextBuffer buf;
  const std::string_view digits = count_text(s.amount, buf);
  // One character more than the count text can fill, for the sign; no terminator is written, as
  // the length is passed along.
  char text[sizeof buf.chars + 1];
  text[0] = '-';
  std::memcpy(text + 1, digits.data(), digits.size());
  label->set_text({text, digits.size() + 1});
}

}  // namespace crewgun
