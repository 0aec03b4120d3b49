// GameManager: the one place that reads and writes saved progress — level, coins, the three
// upgrades with their prices and levels, gun skins, difficulty bases, sound and vibration.
// Every accessor goes straight to the preference store; the component holds no progress of its
// own. The first GameManager publishes itself as `instance` and survives scene loads; a later one
// (the copy in the next scene) destroys itself, but both run the first-start step, so after
// resetall() the defaults come back as soon as the reloaded scene's copy is created.
// The first-start step never writes over saved progress: when the marker is absent (or unreadable)
// but a progress key holds a value, and no reset was asked for, it keeps every stored value,
// writes the defaults of the missing keys only and logs which. (An unreadable row it replaces is
// kept aside by the store.) A reset asked for in a session that ends before the next first-start
// step is therefore not carried into the next launch.
// Developer keys (hardware keyboard), polled by the instance each frame in this order:
//   U  coins to exactly 5000, reload the scene   R  resetall()   N  next level, reload the scene
// The instance also watches whether the store is saving (a full disk, a file it may not write):
// the first time it is not, the player is told once, by the toast "进度无法保存"; the store
// keeps the changes and saves them when it can again.
#pragma once

#include "engine/core/component.h"

#include <string>

namespace eng {
class Prefs;
class Registry;
}  // namespace eng

namespace crewgun {

class GameManager : public eng::Component {
 public:
  static GameManager* instance;
  static void reflect(eng::Registry& registry);

  int getlevel();
  void setLevel(int lv);
  int getcoin();
  void setcoin(int nbr);
  int getcoin_each_level();
  void setcoin_each_level(int nbr);
  int get_actual_coin_add_stickman();
  void set_actual_coin_add_stickman(int nbr);
  int get_actual_stickman_level();
  void set_actual_stickman_level(int nbr);
  int get_count_stickman();
  void set_count_stickman(int nbr);
  int get_damage();
  void set_damage(int nbr);
  int get_actual_coin_damage();
  void set_actual_coin_damage(int nbr);
  int get_actual_damage_level();
  void set_actual_damage_level(int nbr);
  int get_range();
  void set_range(int nbr);
  int get_actual_coin_range();
  void set_actual_coin_range(int nbr);
  int get_actual_range_level();
  void set_actual_range_level(int nbr);
  int get_sound();
  void set_sound(int sd);
  int get_vibration();
  void set_vibration(int vb);
  int getactivSkin();
  void setactivSkin(int activSkin);
  int getcountActive();
  void setcountActive(int nbr);
  int get_breakable_obstacle();
  void set_breakable_obstacle(int lv);
  int get_barrel();
  void set_barrel(int lv);
  int get_giant();
  void set_giant(int lv);
  /// The last win's completion bonus while the bonus spin has not paid it yet; 0 when nothing is
  /// owed (the key absent). Kept so a game closed on the win panel pays it at the next start.
  int get_win_bonus_unpaid();
  /// Stores the owed bonus; 0 (or less) removes the key.
  void set_win_bonus_unpaid(int nbr);
  std::string get_name_from_server();
  void set_name_from_server(std::string name);
  std::string get_ID_from_server();
  void set_ID_from_server(std::string id);
  int getskin(int numSkin);
  void setskin(int numSkin, int active);

  /// Writes every default unless the first-start marker is present; over saved progress, only
  /// the missing keys' defaults (see above).
  void onstartfirsttime();
  /// Forgets the first start and reloads the active scene; the next first-start step writes
  /// every default.
  void resetall();

 protected:
  void on_create() override;
  void on_update() override;
  void on_destroy() override;

 private:
  eng::Prefs& store();
  int read(const char* key);
  void write(const char* key, int value);
  void reload_scene();
  /// Writes the default of every key the store lacks, keeping the rest, and says so.
  void fill_missing(eng::Prefs& s);

  bool reset_asked_ = false;  ///< on the instance: resetall() ran, the next first start is whole
  bool told_unsaved_ = false;  ///< on the instance: the player was told progress is not saved
};

}  // namespace crewgun
