#include "bench/support/game_run.h"

#include "game/game_hooks.h"
#include "game/game_manager.h"
#include "game/player_controller.h"

#include <algorithm>

namespace bench_support {

namespace {

eng::RuntimeOptions options(const std::filesystem::path& prefs) {
  eng::RuntimeOptions o;
  o.content_dir = CREWGUN_CONTENT_DIR;
  o.prefs_file = prefs;
  o.console_log = false;
  return o;
}

}  // namespace

std::unique_ptr<eng::Runtime> start_full_crew_scene(const std::filesystem::path& dir) {
  const std::filesystem::path prefs = dir / "prefs.db";
  {
    eng::Runtime first(options(prefs), crewgun::game_hooks());
    if (!first.ok() || !first.start("levels") || !crewgun::GameManager::instance) return nullptr;
    for (int k = 1; k <= 14; ++k) crewgun::GameManager::instance->setskin(k, 1);
    crewgun::GameManager::instance->set_count_stickman(28);
  }
  auto rt = std::make_unique<eng::Runtime>(options(prefs), crewgun::game_hooks());
  if (!rt->ok() || !rt->start("levels")) return nullptr;
  rt->step(kFrameDt);
  if (!crewgun::PlayerController::instance) return nullptr;
  return rt;
}

Spread spread(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[v.size() * 9 / 10], v.back()};
}

}  // namespace bench_support
