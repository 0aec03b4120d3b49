/*
 * Builds the table of hooks that the engine starts the game with. One hook hands the game's
 * component and record types to a registry; the other sets up the SDK tools and QorInit in a
 * world. Neither does its work here: both are stored as lambdas, the table then goes through the
 * SDK's script actions, and the caller gets it by value and decides when each hook runs.
 */
#include "game/game_hooks.h"

#include "ads/ad_data.h"
#include "ads/qor_ad_manager.h"
#include "ads/qor_init.h"
#include "bridge/qor_bridge.h"
#include "game/barell_explosive.h"
#include "game/blood_effect.h"
#include "game/breakable_obstacle.h"
#include "game/breakable_effect.h"
#include "game/bullet.h"
#include "game/bullet_tracer.h"
#include "game/bullets_controller.h"
#include "game/collect_money.h"
#include "game/collectable_stickman.h"
#include "game/create_level.h"
#include "game/crew_count.h"
#include "game/damage_numbers.h"
#include "game/effects_controller.h"
#include "game/fade_when_passed.h"
#include "game/finish_level.h"
#include "game/game_manager.h"
#include "game/gate_child.h"
#include "game/gate_operation.h"
#include "game/generate_breakable_finish.h"
#include "game/track_layout.h"
#include "game/giant_escaping.h"
#include "game/gun_controller.h"
#include "game/high_score.h"
#include "game/hit_punch.h"
#include "game/manage_level.h"
#include "game/muzzle_flash.h"
#include "game/obstacle.h"
#include "game/player_controller.h"
#include "game/rotate_obstacle.h"
#include "game/safe_level.h"
#include "game/stickman.h"
#include "sdk/sdk_hooks.h"
#include "ui/coin_pos.h"
#include "ui/load.h"
#include "ui/manageskin.h"
#include "ui/setting_ui.h"
#include "ui/shop_guns.h"
#include "ui/fail_panel.h"
#include "ui/level_progress.h"
#include "ui/sound_manager.h"
#include "ui/spin_prize.h"
#include "ui/ui_manager.h"
#include "ui/win_panel.h"

namespace crewgun {

eng::GameHooks game_hooks() {
  eng::GameHooks hooks;
  // The lambda captures nothing, so it works only on the registry it is given and can outlive this
  // call. A type's content name, fields and handlers reach the registry through its own `reflect`,
  // as GameManager's "resetall" does, so a new component needs a line here as well as its class.
  hooks.register_types = [](eng::Registry& r) {
    GameManager::reflect(r);
    PlayerController::reflect(r);
    GunController::reflect(r);
    Stickman::reflect(r);
    Bullets_Controller::reflect(r);
    Bullet::reflect(r);
    EffectsController::reflect(r);
    BreakableEffect::reflect(r);
    BloodEffect::reflect(r);
    BulletTracer::reflect(r);
    MuzzleFlash::reflect(r);
    HitPunch::reflect(r);
    DamageNumbers::reflect(r);
    Obstacle::reflect(r);
    RotateObstacle::reflect(r);
    BreakableObstacle::reflect(r);
    BarellExplosive::reflect(r);
    GateOperation::reflect(r);
    GateChild::reflect(r);
    CrewCount::reflect(r);
    CreateLevel::reflect(r);
    ManageLevel::reflect(r);
    GiantEscaping::reflect(r);
    CollectableStickman::reflect(r);
    CollectMoney::reflect(r);
    FinishLevel::reflect(r);
    FadeWhenPassed::reflect(r);
    GenerateBreakableFinish::reflect(r);
    TrackLayout::reflect(r);
    SafeLevel::reflect(r);
    HighScore::reflect(r);
    Load::reflect(r);
    SoundManager::reflect(r);
    SettingUi::reflect(r);
    manageskin::reflect(r);
    ShopGuns::reflect(r);
    CoinPos::reflect(r);
    UiManager::reflect(r);
    WinPanel::reflect(r);
    LevelProgress::reflect(r);
    FailPanel::reflect(r);
    SpinPrize::reflect(r);
    // A free function given the whole registry, like the ad records below, so what it adds is not
    // named in this list.
    register_sdk_tool_types(r);
    reflect_ad_records(r);
    QorAdManager::reflect(r);
    QorBridge::reflect(r);
  };
  // Needs a world, which the type hook does not, and keeps no state between calls.
  hooks.install = [](eng::World& w) {
    install_sdk_tools(w);
    QorInit::install(w);
  };
  // Comes after both assignments: assigning a hook later would discard anything this call had put
  // in it.
  add_sdk_script_actions(hooks);
  return hooks;
}

}  // namespace crewgun
