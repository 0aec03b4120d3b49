// ManageLevel's authoring operations: a sketched level's placeholders replaced by the standard
// track templates of CreateLevel::instance.
#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/render/mesh_renderer.h"
#include "game/create_level.h"
#include "game/gate_child.h"
#include "game/gate_operation.h"
#include "game/manage_level.h"

#include <string>
#include <string_view>
#include <utility>

namespace crewgun {

namespace {

// The children of `o` as they are now: the new objects are appended behind them.
std::vector<eng::ObjectRef> children_of(const eng::GameObject& o) {
  // The copy is needed because replacements join the same group: a loop over the live children
  // would reach them and replace them in turn, without end.
  std::vector<eng::ObjectRef> out;
  for (std::size_t i = 0; i < o.child_count(); ++i) out.emplace_back(o.child(i));
  return out;
}

// Creates `from` under `parent` in place of `placeholder`; nullptr when there is no template or
// it cannot be built (logged).
eng::GameObject* replace(ManageLevel& level, const eng::TemplateRef& from, eng::GameObject& parent,
                         eng::GameObject& placeholder) {
  auto* content = level.services().get<eng::Content>();
  // An unset template is reported with the placeholder's name, which tells the level's author
  // which object got no successor.
  if (!from) {
    level.log().warn("ManageLevel: no template for \"" + placeholder.name + "\"");
    return nullptr;
  }
  if (!content) return nullptr;
  eng::GameObject* made = content->instantiate(from, level.world(), &parent);
  if (!made) return nullptr;
  // Position is copied in world space, angles and scale in local space. That reproduces the
  // placeholder's pose because the callers pass the placeholder's own parent as `parent`.
  made->transform.set_position(placeholder.transform.position());
  made->transform.set_local_euler(placeholder.transform.local_euler());
  made->transform.local_scale = placeholder.transform.local_scale;
  // The callback runs before the caller has listed the new object and, for gates, before the sides
  // get their operation and number.
  if (level.on_replaced) level.on_replaced(*made, from, placeholder);
  return made;
}

// Logs when there is no instance but still returns the null pointer, so each caller has to test
// it.
CreateLevel* templates(ManageLevel& level) {
  if (!CreateLevel::instance) level.log().error("ManageLevel: no CreateLevel holds the track templates");
  return CreateLevel::instance;
}

eng::GameObject* level_child(ManageLevel& level, int i) {
  // The sign is tested before the cast, since -1 as a size_t would become a huge index.
  eng::GameObject* c = i >= 0 ? level.object().child(std::size_t(i)) : nullptr;
  if (!c) level.log().error("ManageLevel: the level has no child " + std::to_string(i));
  return c;
}

// Replaces every child of child `index` with the template `pick` chooses for it (none: nothing
// is made), recording the new objects in the list `pick` names.
template <class Pick>
void replace_children(ManageLevel& level, int index, Pick pick) {
  eng::GameObject* group = level_child(level, index);
  if (!group) return;
  for (const eng::ObjectRef& ref : children_of(*group)) {
    eng::GameObject* placeholder = ref.get();
    if (!placeholder) continue;
    auto [from, list] = pick(*placeholder);
    // Two null pointers from `pick` mean that no rule fits; an unset template still reaches
    // replace, which logs it.
    if (from && list)
      if (eng::GameObject* made = replace(level, *from, *group, *placeholder)) list->emplace_back(made);
    // Recorded even when nothing was made, so remove_all_old also takes away placeholders without
    // a successor. Until then old and new objects share the group, and a second pass over it would
    // replace both.
    level.removed_list.emplace_back(placeholder);
  }
}

// Rules only borrow: the pointers lead into CreateLevel's templates and the level's own lists, so
// a rule set is built anew for each operation.
struct NameRule {
  std::string_view contains;
  const eng::TemplateRef* from;
  ManageLevel::List* list;
};

std::pair<const eng::TemplateRef*, ManageLevel::List*> first_match(const std::vector<NameRule>& rules,
                                                                   const std::string& name) {
  // A case-sensitive substring test in which the first hit wins, so a specific text must come
  // before a general one that it contains.
  for (const NameRule& r : rules)
    if (name.find(r.contains) != std::string::npos) return {r.from, r.list};
  return {nullptr, nullptr};
}

const eng::TemplateRef* entry(const std::vector<eng::TemplateRef>& v, std::size_t k) {
  // A list that is too short yields an unset template rather than null, so replace logs the
  // placeholder instead of passing over it in silence.
  static const eng::TemplateRef none;
  return k < v.size() ? &v[k] : &none;
}

// The name of the first material of the mesh at child 1 / child `side` / child 0 of a gate sketch.
std::string side_material(const eng::GameObject& sketch, std::size_t side) {
  // A gap anywhere along the path ends in an empty name, which is not "Glass", so that side
  // becomes a subtraction.
  const eng::GameObject* o = sketch.child(1);
  o = o ? o->child(side) : nullptr;
  o = o ? o->child(0) : nullptr;
  const eng::MeshRenderer* mesh = o ? o->get<eng::MeshRenderer>() : nullptr;
  const eng::Material* m = mesh ? mesh->material() : nullptr;
  return m ? m->name : std::string();
}

}  // namespace

void ManageLevel::change_turn_platform(int i) {
  CreateLevel* cl = templates(*this);
  eng::GameObject* placeholder = cl ? level_child(*this, i) : nullptr;
  if (!placeholder) return;
  // The new object is added under the level's root while the placeholder stays, so the child
  // indices of the other groups hold until remove_all_old.
  if (eng::GameObject* made = replace(*this, cl->pref_turn_platform, object(), *placeholder))
    turn_platform.emplace_back(made);
  removed_list.emplace_back(placeholder);
}

void ManageLevel::change_finish(int i) {
  CreateLevel* cl = templates(*this);
  eng::GameObject* placeholder = cl ? level_child(*this, i) : nullptr;
  if (!placeholder) return;
  // `finish` is a single reference: a repeated call overwrites it, and a failed one leaves the
  // earlier value.
  if (eng::GameObject* made = replace(*this, cl->pref_finish, object(), *placeholder)) finish = made;
  removed_list.emplace_back(placeholder);
}

void ManageLevel::change_money(int index) {
  CreateLevel* cl = templates(*this);
  if (!cl) return;
  replace_children(*this, index, [&](eng::GameObject&) { return std::pair{&cl->pref_money, &money}; });
}

void ManageLevel::change_collect_stickman(int index) {
  CreateLevel* cl = templates(*this);
  if (!cl) return;
  // Marks where this call's entries begin, so stickmen listed earlier keep their shown or hidden
  // state.
  const std::size_t before = collectable_stickman.size();
  replace_children(*this, index,
                   [&](eng::GameObject&) { return std::pair{&cl->pref_collectable_stickman, &collectable_stickman}; });
  for (std::size_t k = before; k < collectable_stickman.size(); ++k)
    if (eng::GameObject* o = collectable_stickman[k].get()) o->set_active(true);
}

void ManageLevel::change_math_gates(int index) {
  CreateLevel* cl = templates(*this);
  eng::GameObject* group = cl ? level_child(*this, index) : nullptr;
  if (!group) return;
  // Written out instead of using replace_children because each side's setup needs the sketch and
  // the new gate together.
  for (const eng::ObjectRef& ref : children_of(*group)) {
    eng::GameObject* sketch = ref.get();
    if (!sketch) continue;
    if (eng::GameObject* made = replace(*this, cl->pref_gates, *group, *sketch)) {
      GateOperation* pair = made->get<GateOperation>();
      // Without a GateOperation the loop body never runs, yet the gate is still listed below.
      // Missing sides are skipped one by one.
      for (std::size_t s = 0; pair && s < 2; ++s) {
        GateChild* side = s < pair->childs.size() ? pair->childs[s].get() : nullptr;
        if (!side) continue;
        // The whole name must match; a longer one that merely contains "Glass" gives a
        // subtraction.
        const bool adds = side_material(*sketch, s) == "Glass";
        side->op_type = adds ? operation_type::addition : operation_type::subtraction;
        // The upper bound 4 is exclusive, and each side draws its own number.
        side->nbr_opeartion = random().range(1, 4);
        side->set_operation_gate_start(side->nbr_opeartion);
        if (eng::MeshRenderer* model = side->gate_model.get()) {
          model->set_material(adds ? cl->blue_mat : cl->red_mat);
        }
      }
      gates.emplace_back(made);
    }
    removed_list.emplace_back(sketch);
  }
}

void ManageLevel::change_obstacles(int index) {
  CreateLevel* cl = templates(*this);
  if (!cl) return;
  std::vector<NameRule> rules;  // by `tried`; a row without a placeholder stays empty and never matches
// Grows the vector to reach the row's slot. PipeObstacle (3) comes before SpikesObstacle (2) in
// the table, so slot 2 stays empty until the next row fills it. Two rows with the same `tried`
// would share a slot, and the later one would win.
#define CREWGUN_HAZARD_RULE(name, placeholder, tried)                          \
  if (rules.size() <= std::size_t(tried)) rules.resize(std::size_t(tried) + 1); \
  if (std::string_view(placeholder).size()) rules[std::size_t(tried)] = {placeholder, &cl->pref_##name, &name};
  // The turning platform's slot 5 is still empty after this. It has to be erased before matching,
  // because an empty text is found in every name.
  CREWGUN_LEVEL_HAZARDS(CREWGUN_HAZARD_RULE)
#undef CREWGUN_HAZARD_RULE
  std::erase_if(rules, [](const NameRule& r) { return r.contains.empty(); });
  replace_children(*this, index, [&](eng::GameObject& p) { return first_match(rules, p.name); });
}

void ManageLevel::change_breakable_obstacle(int index) {
  CreateLevel* cl = templates(*this);
  if (!cl) return;
  std::vector<NameRule> rules;
  static const char* const stickman[] = {"BreakableObstacle Stickman 1", "BreakableObstacle Stickman 2",
                                         "BreakableObstacle Stickman 3", "BreakableObstacle Stickman 4",
                                         "BreakableObstacle Stickman 5", "BreakableObstacle Stickman 6"};
  static const char* const money_names[] = {"BreakableObstacle Money 1", "BreakableObstacle Money 2",
                                            "BreakableObstacle Money 3", "BreakableObstacle Money 4",
                                            "BreakableObstacle Money 5", "BreakableObstacle Money 6"};
  for (std::size_t k = 0; k < 6; ++k) {
    // Names count from 1 and entries from 0: "BreakableObstacle Stickman 3" is k = 2 and takes the
    // third template.
    rules.push_back({stickman[k], entry(cl->pref_breakable_obstacle_stickman, k), &breakable_obstacle_stickman});
    rules.push_back({money_names[k], entry(cl->pref_breakable_obstacle_money, k), &breakable_obstacle_money});
  }
  // Has to follow the numbered rules: their names all contain this text, so placed earlier it
  // would turn every stickman and money block into a plain one.
  rules.push_back({"BreakableObstacle", &cl->pref_breakable_obstacle, &breakable_obstacle});
  rules.push_back({"EscapingGiant", &cl->pref_escaping_giant, &escaping_giant});
  rules.push_back({"ExplosiveBarrel", &cl->pref_explosive_barrel, &explosive_barrel});
  replace_children(*this, index, [&](eng::GameObject& p) { return first_match(rules, p.name); });
}

void ManageLevel::remove_all_old() {
  // An entry whose object is gone resolves to null and is passed over, so the kept list does not
  // hinder a later call.
  for (const eng::ObjectRef& ref : removed_list)
    if (eng::GameObject* o = ref.get()) world().destroy(*o);
}

}  // namespace crewgun
