/*
 * Connects the publisher tools to the engine at three separate points: component and record types
 * go into the registry, start-up hooks into the world, and a script step into the game's hooks.
 */
#include "sdk/sdk_hooks.h"

#include "ads/qor_test_ads.h"
#include "bridge/qor_toast.h"
#include "bridge/qor_toast_motion.h"
#include "bridge/qor_tools.h"
#include "sdk/ads_script.h"
#include "sdk/qor_ad_console.h"
#include "sdk/qor_age_appropriate.h"
#include "sdk/qor_btn.h"
#include "sdk/qor_panel_config.h"
#include "sdk/qor_privacy_policy.h"

namespace crewgun {

void register_sdk_tool_types(eng::Registry& registry) {
  QorTools::reflect(registry);
  QorToast::reflect(registry);
  QorToastMotion::reflect(registry);
  QorTestAds::reflect(registry);
  reflect_panel_configs(registry);
  QorPrivacyPolicy::reflect(registry);
  QorAgeAppropriate::reflect(registry);
  QorBtn::reflect(registry);
  QorAdConsole::reflect(registry);
}

void install_sdk_tools(eng::World& world) {
  // The hooks capture nothing and work on the world passed to them when they run.
  world.add_startup_hook([](eng::World& w) { QorTestAds::CreateWhenNotOnAndroid(w); });
  world.add_startup_hook([](eng::World& w) { QorAdConsole::Create(w); });
}

// Appends, so actions already in the list stay.
void add_sdk_script_actions(eng::GameHooks& hooks) { hooks.script_actions.push_back(ads_script_action()); }

}  // namespace crewgun
