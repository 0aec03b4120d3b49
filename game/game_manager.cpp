/*
 * Keeps saved progress in the preference store and decides, whenever a GameManager is created,
 * whether the defaults must be written. Creation settles which object is the published instance,
 * then runs the first-start step on either one. That step looks at the marker key, the instance's
 * reset flag and the stored keys, and writes all defaults, only the missing ones, or nothing. A
 * reset removes the marker, raises the flag and reloads the scene, so that the next creation does
 * the writing. The accessors pass straight through to the store, so a value set is what the next
 * read asks for.
 */
#include "game/game_manager.h"

#include "engine/content/registry.h"
#include "engine/core/saturate.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "game/progress_keys.h"
#include "sdk/qor_global.h"

#include <string>
#include <string_view>
#include <utility>

namespace crewgun {

namespace {
// Shared by the log line and the toast, so the log quotes exactly what the player was shown.
constexpr const char* progress_not_saved = "进度无法保存";
}  // namespace

// Null until the first on_create and again once the published object is destroyed, so callers must
// allow for null.
GameManager* GameManager::instance = nullptr;

// Content reaches the two handlers by these strings, so renaming a method is harmless but changing
// a string breaks whatever names it.
void GameManager::reflect(eng::Registry& registry) {
  registry.component<GameManager>("GameManager")
      .handler("resetall", &GameManager::resetall)
      .handler("onstartfirsttime", &GameManager::onstartfirsttime);
}

// The Prefs service must exist before any GameManager is created: on_create already comes through
// here, and the pointer is not checked.
eng::Prefs& GameManager::store() { return *services().get<eng::Prefs>(); }
int GameManager::read(const char* key) { return store().get_int(key); }
void GameManager::write(const char* key, int value) { store().set_int(key, value); }

// A second object asks for its own removal but does not return, because its creation is the signal
// that a scene was reloaded and the defaults may be due. It stays usable for that call, since
// removal waits for the end of the frame. `instance` has to be settled first: the first-start step
// looks for the reset flag there.
void GameManager::on_create() {
  if (instance && instance != this) {
    world().destroy(object());
  } else {
    instance = this;
    world().keep_across_loads(object());
  }
  onstartfirsttime();
}

// A discarded copy also comes through here, and must leave the surviving instance published.
void GameManager::on_destroy() {
  if (instance == this) instance = nullptr;
}

void GameManager::on_update() {
  // Only the published instance polls: a copy waiting for its removal at the end of this frame
  // would apply each key a second time.
  if (instance != this) return;
  // Stands before the input check, so the warning works without an input service. The flag is
  // never lowered, so a store that recovers and fails again brings no second toast.
  if (!told_unsaved_ && !store().saving()) {
    told_unsaved_ = true;
    log().warn(std::string("GameManager: progress cannot be saved; told the player (\"") + progress_not_saved +
               "\")");
    QorGlobal::ShowToast(world(), progress_not_saved);
  }
  const auto* input = services().get<eng::Input>();
  if (!input) return;
  // Sets the balance rather than adding to it: 120 coins and 9000 coins both become 5000.
  if (input->key_went_down(eng::Key::U)) {
    setcoin(5000);
    reload_scene();
  }
  if (input->key_went_down(eng::Key::R)) resetall();
  if (input->key_went_down(eng::Key::N)) {
    // Saturating, so a level already at the largest int stays there instead of overflowing. It is
    // stored before the reload is asked for.
    setLevel(eng::sat_add(getlevel(), 1));
    reload_scene();
  }
}

void GameManager::reload_scene() {
  (void)world().scenes().reload_active();  // the game always runs in a scene; a miss is logged
}

namespace {

// A non-null `text` makes the default a string, even an empty one; otherwise the number is stored.
void put(eng::Prefs& s, const keys::Default& d) {
  if (d.text) s.set_string(d.key, d.text);
  else s.set_int(d.key, d.number);
}

// Every key the first-start step writes, in its order.
template <typename F>
void each_default(F&& f) {
  for (const keys::Default& d : keys::defaults) f(d);
  // Starts at 1, so skin 0 gets no default from this loop; with keys::skins at 4 it would cover
  // skins 1, 2 and 3.
  for (int k = 1; k < keys::skins; ++k) {
    const std::string key = keys::skin(k);
    // `d.key` points into the local string and dies after the call, so a callback must copy the
    // name if it keeps it.
    f(keys::Default{key.c_str(), 0});
  }
}

// Any progress key with a readable value: the store is not a fresh one.
bool holds_progress(const eng::Prefs& s) {
  // The marker is left out because it says nothing about progress. The walk cannot stop early, but
  // once a key is found the store is not asked again.
  bool found = false;
  each_default([&](const keys::Default& d) {
    found = found || (std::string_view(d.key) != keys::first_start && s.has_key(d.key));
  });
  return found;
}

}  // namespace

void GameManager::onstartfirsttime() {
  eng::Prefs& s = store();
  if (s.has_key(keys::first_start)) return;
  // In a reloaded scene `this` is the copy, while resetall() raised the flag on the instance, so
  // it must be read there. The exchange also lowers it, so one request allows one full overwrite.
  GameManager* keeper = instance ? instance : this;
  const bool reset = std::exchange(keeper->reset_asked_, false);
  // With level 12 saved and the marker gone, a requested reset skips this branch and the defaults
  // replace the 12; without a request the 12 stays.
  if (!reset && holds_progress(s)) {
    fill_missing(s);
    return;
  }
  // No other line here writes the marker, so it must be among these defaults, or each later
  // creation would take this step again.
  each_default([&](const keys::Default& d) { put(s, d); });
  s.delete_key(keys::win_bonus_unpaid);  // a reset owes nothing
}

// Leaves an unpaid win bonus alone, unlike the full write, since the progress it belongs to is
// kept.
void GameManager::fill_missing(eng::Prefs& s) {
  std::string written;
  each_default([&](const keys::Default& d) {
    if (s.has_key(d.key)) return;
    put(s, d);
    written += written.empty() ? "" : ", ";
    written += d.key;
  });
  log().warn(std::string("GameManager: the first-start marker \"") + keys::first_start +
             "\" is missing or unreadable but the store holds saved progress; kept the stored "
             "values and wrote the defaults of " + written + " only");
}

// The marker must go before the reload, or the new scene's GameManager would return at once. Other
// keys keep their old values until that step runs.
void GameManager::resetall() {
  store().delete_key(keys::first_start);
  (instance ? instance : this)->reset_asked_ = true;
  reload_scene();
}

// None of the plain integer accessors checks a range; callers must pass sensible values.
int GameManager::getlevel() { return read(keys::level); }
void GameManager::setLevel(int lv) { write(keys::level, lv); }
int GameManager::getcoin() { return read(keys::coin); }
void GameManager::setcoin(int nbr) { write(keys::coin, nbr); }
int GameManager::getcoin_each_level() { return read(keys::coin_each_level); }
void GameManager::setcoin_each_level(int nbr) { write(keys::coin_each_level, nbr); }
int GameManager::get_actual_coin_add_stickman() { return read(keys::coin_stickman); }
void GameManager::set_actual_coin_add_stickman(int nbr) { write(keys::coin_stickman, nbr); }
// The level keys differ from the price keys above only by `_level`; mixing them up would swap a
// price with a level.
int GameManager::get_actual_stickman_level() { return read(keys::coin_stickman_level); }
void GameManager::set_actual_stickman_level(int nbr) { write(keys::coin_stickman_level, nbr); }
int GameManager::get_count_stickman() { return read(keys::count_stickman); }
void GameManager::set_count_stickman(int nbr) { write(keys::count_stickman, nbr); }
int GameManager::get_damage() { return read(keys::damage); }
void GameManager::set_damage(int nbr) { write(keys::damage, nbr); }
int GameManager::get_actual_coin_damage() { return read(keys::coin_damage); }
void GameManager::set_actual_coin_damage(int nbr) { write(keys::coin_damage, nbr); }
int GameManager::get_actual_damage_level() { return read(keys::coin_damage_level); }
void GameManager::set_actual_damage_level(int nbr) { write(keys::coin_damage_level, nbr); }
int GameManager::get_range() { return read(keys::range); }
void GameManager::set_range(int nbr) { write(keys::range, nbr); }
int GameManager::get_actual_coin_range() { return read(keys::coin_range); }
void GameManager::set_actual_coin_range(int nbr) { write(keys::coin_range, nbr); }
int GameManager::get_actual_range_level() { return read(keys::coin_range_level); }
void GameManager::set_actual_range_level(int nbr) { write(keys::coin_range_level, nbr); }
int GameManager::get_sound() { return read(keys::sound); }
void GameManager::set_sound(int sd) { write(keys::sound, sd); }
int GameManager::get_vibration() { return read(keys::vibration); }
void GameManager::set_vibration(int vb) { write(keys::vibration, vb); }
int GameManager::getactivSkin() { return read(keys::active_skin); }
void GameManager::setactivSkin(int activSkin) { write(keys::active_skin, activSkin); }
int GameManager::getcountActive() { return read(keys::skin_count); }
void GameManager::setcountActive(int nbr) { write(keys::skin_count, nbr); }
int GameManager::get_breakable_obstacle() { return read(keys::breakable_obstacle); }
void GameManager::set_breakable_obstacle(int lv) { write(keys::breakable_obstacle, lv); }
int GameManager::get_barrel() { return read(keys::barrel); }
void GameManager::set_barrel(int lv) { write(keys::barrel, lv); }
int GameManager::get_giant() { return read(keys::giant); }
void GameManager::set_giant(int lv) { write(keys::giant, lv); }
int GameManager::get_win_bonus_unpaid() { return read(keys::win_bonus_unpaid); }
// Storing 250 and then 0 leaves no key at all, not a stored zero.
void GameManager::set_win_bonus_unpaid(int nbr) {
  if (nbr > 0) write(keys::win_bonus_unpaid, nbr);
  else store().delete_key(keys::win_bonus_unpaid);
}
std::string GameManager::get_name_from_server() { return store().get_string(keys::name_server); }
void GameManager::set_name_from_server(std::string name) { store().set_string(keys::name_server, name); }
std::string GameManager::get_ID_from_server() { return store().get_string(keys::id_server); }
void GameManager::set_ID_from_server(std::string id) { store().set_string(keys::id_server, id); }
// `numSkin` is not checked against keys::skins; a number outside the default loop simply has no
// default.
int GameManager::getskin(int numSkin) { return store().get_int(keys::skin(numSkin)); }
void GameManager::setskin(int numSkin, int active) { store().set_int(keys::skin(numSkin), active); }

}  // namespace crewgun
