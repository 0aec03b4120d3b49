// Runs on the real game scene, measured frame by frame at 1/60 s, with every skin owned and the
// crew at full size on the last gun. Two scenarios:
//   lane   the track cleared, a numbered block that keeps ahead of the player and never breaks:
//          a shot every 9 frames, each a hit with its count text, shake, sound, pulse and debris
//          effect (the steady state of a run);
//   track  the level's own track objects, run straight down the middle: blocks break and spill
//          coins and stickmen, a barrel explodes, a hazard knocks stickmen off.
//   bench_run [--seconds S] [--runs N]
// Reports the median, 90th percentile and largest cost of a frame, shots, block hits, and the
// heap allocations of the frames after the first second, which must be 0 in both scenarios
// (exit status 1 otherwise). Heap allocations are counted by the shared counter in bench/support.
#include "bench/support/measured_run.h"
#include "bench/support/game_run.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/gui/text_mesh.h"
#include "engine/host/runtime.h"
#include "engine/physics/box_collider.h"
#include "game/breakable_obstacle.h"
#include "game/bullet.h"
#include "game/bullets_controller.h"
#include "game/game_manager.h"
#include "game/player_controller.h"
#include "game/tags.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>


namespace {

namespace fs = std::filesystem;
using crewgun::PlayerController;

constexpr double kDt = bench_support::kFrameDt;

enum class Scenario { lane, track };

struct Figures {
  double median_us = 0, p90_us = 0, max_us = 0;
  std::uint64_t late_allocations = 0;
  int late_frames = 0;
  int shots = 0, hits = 0, crew = 0, gun = 0;
  bool ok = false;
};

// A numbered block riding ahead of the player, with more health than a run can take.
void add_endless_block(eng::Runtime& rt, PlayerController& player) {
  eng::World& world = rt.world();
  eng::GameObject& target = world.create_object("endless_block", &player.object());
  target.tag = crewgun::tags::breakable_obstacle;
  target.layer = world.layers().index("breakable_obstacle");
  target.transform.local_position = {0.0f, 0.75f, 14.0f};
  target.transform.local_scale = glm::vec3(1.5f);
  world.create_object("model", &target);
  auto& label = world.create_object("count", &target).add<eng::TextMesh>();
  target.add<eng::BoxCollider>();
  auto& block = target.add<crewgun::BreakableObstacle>();
  block.txt_count = &label;
  block.effect_pos = &target;
  rt.step(kDt);
  block.set_total_count_from_generate_finish(1'000'000'000);
}

Figures run_once(const fs::path& dir, double seconds, Scenario scenario) {
  Figures f;
  const std::unique_ptr<eng::Runtime> runtime = bench_support::start_full_crew_scene(dir);
  if (!runtime) return f;
  eng::Runtime& rt = *runtime;
  PlayerController* player = PlayerController::instance;
  eng::World& world = rt.world();
  if (scenario == Scenario::lane) {
    if (eng::GameObject* objects = world.find("TrackObjects")) world.destroy(*objects);
    add_endless_block(rt, *player);
  }
  // Every block hit writes one "damage = N" line.
  int hits = 0;
  const auto sink = rt.log().add_sink([&hits](eng::LogLevel, std::string_view text) {
    if (text.starts_with("damage = ")) ++hits;
  });
  player->game_run = true;

  std::vector<crewgun::Bullet*> bullets;
  for (const auto& pool : player->list_bullets_type)
    if (pool) pool->object().get_in_children(bullets, true);
  // A shot: a bullet that went into flight, or is in flight again with its timer started over.
  std::vector<float> last_timer(bullets.size(), -1.0f);  // -1: not in flight
  const bench_support::TimedFrames t = bench_support::time_frames(rt, seconds, {}, [&](int) {
    for (std::size_t b = 0; b < bullets.size(); ++b) {
      const float now = bullets[b]->active ? bullets[b]->timer : -1.0f;
      if (now >= 0.0f && (last_timer[b] < 0.0f || now < last_timer[b])) ++f.shots;
      last_timer[b] = now;
    }
  });
  rt.log().remove_sink(sink);
  f.late_allocations = t.late_allocations;
  f.late_frames = t.late_frames;
  const bench_support::Spread& s = t.cost;
  f.median_us = s.median;
  f.p90_us = s.p90;
  f.max_us = s.max;
  f.hits = hits;
  f.crew = player->count_stickman;
  f.gun = player->current_gun_index;
  f.ok = true;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = bench_support::run_options(argc, argv, "bench_run", {.seconds = 20.0, .runs = 5});
  if (!options) return 2;
  const double seconds = options->seconds;
  const int runs = options->runs;
  bool failed = false;
  std::printf("runs of %.0f s game time at 1/60 s, every skin owned, crew 29 on the last gun\n", seconds);
  std::printf("%-6s %4s %12s %10s %10s %8s %8s %6s %4s %22s\n", "case", "run", "median_us", "p90_us", "max_us", "shots",
              "hits", "crew", "gun", "allocs after 1 s");
  for (const Scenario scenario : {Scenario::lane, Scenario::track}) {
    const char* name = scenario == Scenario::lane ? "lane" : "track";
    for (int r = 0; r < runs; ++r) {
      const bench_support::ScratchDir dir("crewgun-run-bench");
      if (dir.path().empty()) return 1;
      const Figures f = run_once(dir.path(), seconds, scenario);
      if (!f.ok) {
        std::fprintf(stderr, "bench_run: the game scene did not start\n");
        return 1;
      }
      std::printf("%-6s %4d %12.1f %10.1f %10.1f %8d %8d %6d %4d %13llu (%.2f/frame)\n", name, r, f.median_us, f.p90_us,
                  f.max_us, f.shots, f.hits, f.crew, f.gun, static_cast<unsigned long long>(f.late_allocations),
                  double(f.late_allocations) / double(f.late_frames));
      if (f.late_allocations != 0) failed = true;
      if (f.shots == 0 || f.hits == 0) {
        std::fprintf(stderr, "bench_run: %s: no bullet was fired or none hit; the run measures nothing\n", name);
        failed = true;
      }
    }
  }
  if (failed) {
    std::fprintf(stderr, "FAIL: frames after the first second allocated on the heap, or nothing was fired\n");
    return 1;
  }
  return 0;
}
