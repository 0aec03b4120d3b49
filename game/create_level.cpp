/*
 * Builds the track for the stored level when the scene starts and adjusts its objects to the
 * stored difficulty. on_start turns the level index into a template number, instantiates that
 * template and keeps a reference to it; when no number or no object comes out, refuse_run ends the
 * attempt. Otherwise the ManageLevel on the new object supplies the lists that set_difficulty
 * walks, so the template has to be built before any difficulty can be applied.
 */
#include "game/create_level.h"

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/services.h"
#include "engine/gui/text_mesh.h"
#include "game/barell_explosive.h"
#include "game/breakable_obstacle.h"
#include "game/game_manager.h"
#include "game/giant_escaping.h"
#include "game/manage_level.h"
#include "ui/ui_manager.h"

namespace crewgun {

CreateLevel* CreateLevel::instance = nullptr;

void CreateLevel::reflect(eng::Registry& registry) {
  auto type = registry.component<CreateLevel>("CreateLevel");
  type.field("layer", &CreateLevel::layer, eng::LayerField::mask)
      .field("pref_collectable_stickman", &CreateLevel::pref_collectable_stickman)
      .field("pref_breakable_obstacle", &CreateLevel::pref_breakable_obstacle)
      .field("pref_breakable_obstacle_stickman", &CreateLevel::pref_breakable_obstacle_stickman)
      .field("pref_breakable_obstacle_money", &CreateLevel::pref_breakable_obstacle_money)
      .field("pref_escaping_giant", &CreateLevel::pref_escaping_giant)
      .field("pref_explosive_barrel", &CreateLevel::pref_explosive_barrel)
      .field("pref_finish", &CreateLevel::pref_finish)
      .field("pref_gates", &CreateLevel::pref_gates)
      .field("pref_money", &CreateLevel::pref_money);
// Expands the same hazard list that declares the pref_ members, so a hazard added there is
// declared and registered together; the last two arguments are not needed here.
#define CREWGUN_HAZARD_PREF_FIELD(name, placeholder, tried) type.field("pref_" #name, &CreateLevel::pref_##name);
  CREWGUN_LEVEL_HAZARDS(CREWGUN_HAZARD_PREF_FIELD)
#undef CREWGUN_HAZARD_PREF_FIELD
  type.field("red_mat", &CreateLevel::red_mat)
      .field("blue_mat", &CreateLevel::blue_mat);
}

void CreateLevel::on_create() { instance = this; }

void CreateLevel::on_destroy() {
  // A later CreateLevel may already have taken over the pointer; clearing it only while it still
  // points here keeps that one published.
  if (instance == this) instance = nullptr;
}

int CreateLevel::authored_levels(const eng::Content& content) {
  // Stops at the first gap: with levels 1, 2 and 4 present the count is 2, and number 4 is never
  // loaded.
  int n = 0;
  while (n < max_levels && content.template_exists("_levels/level_" + std::to_string(n + 1))) ++n;
  return n;
}

int CreateLevel::level_number(int level_index, int authored) {
  // Returning here also keeps the modulo below from dividing by zero. With 5 authored levels,
  // index 7 gives 7 % 5 + 1 = 3.
  if (authored <= 0) return 0;
  const int index = level_index < 0 ? 0 : level_index;  // a damaged store never asks for level 0
  return index % authored + 1;
}

void CreateLevel::on_start() {
  GameManager* gm = GameManager::instance;
  auto* content = services().get<eng::Content>();
  const int L = gm ? gm->getlevel() : 0;
  log().info(std::to_string(L));
  if (!content) return;
  const int number = level_number(L, authored_levels(*content));
  if (number == 0) return refuse_run("no level is authored (\"_levels/level_1\" is missing)");
  const std::string path = "_levels/level_" + std::to_string(number);
  eng::GameObject* lv = content->instantiate(path, world());
  // The loader has logged the level's faults.
  if (!lv) return refuse_run("the level \"" + path + "\" (resources/" + path + ".json) cannot be built");
  level_ = lv;
  ManageLevel* lists = lv->get<ManageLevel>();
  if (!lists) {
    // The track stays in the world; only its health values remain as the template has them.
    log().error("CreateLevel: \"" + lv->name + "\" has no ManageLevel");
    return;
  }
  // Index 0 keeps the healths written in the template. The manager must be checked here because
  // set_difficulty dereferences it without a test.
  if (L == 0 || !gm) return;
  set_difficulty(*lists);
}

void CreateLevel::refuse_run(const std::string& why) {
  // Without a track the runner would run for ever: the screen says so and no run starts.
  log().error("CreateLevel: " + why);
  world().report_fault(why + ", so no run can start");
  if (UiManager* ui = UiManager::instance) ui->show_level_fault();
}

namespace {

void fix_label_size(eng::TextMesh* label) {
  if (!label) return;
  label->auto_size = false;
  label->font_size = CreateLevel::fixed_label_size;
}

// Runs `f` on the T of each live object of a level's list.
template <class T, class F>
void each(const ManageLevel::List& list, F&& f) {
  // Entries without a T are passed over as quietly as dead ones, so a list need not be pruned
  // first.
  for (const eng::ObjectRef& ref : list)
    if (eng::GameObject* o = ref.get())
      if (T* c = o->get<T>()) f(*c);
}

}  // namespace

void CreateLevel::set_difficulty(ManageLevel& lists) {
  GameManager& gm = *GameManager::instance;
  const int b = gm.get_breakable_obstacle();
  const int r = gm.get_barrel();
  const int g = gm.get_giant();
  for (const ManageLevel::List* list :
       {&lists.breakable_obstacle, &lists.breakable_obstacle_money, &lists.breakable_obstacle_stickman})
    each<BreakableObstacle>(*list, [&](BreakableObstacle& block) {
      block.set_healt_breakable(b);
      fix_label_size(block.txt_count.get());
    });
  each<BarellExplosive>(lists.explosive_barrel, [&](BarellExplosive& barrel) {
    barrel.set_healt_barell(r);
    fix_label_size(barrel.txt_count.get());
  });
  each<GiantEscaping>(lists.escaping_giant, [&](GiantEscaping& giant) {
    giant.set_healt_giant(g);
    fix_label_size(giant.healt_text.get());
  });
}

}  // namespace crewgun
