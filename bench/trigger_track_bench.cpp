// A fixed trigger workload, for comparison with other engines: a track of 300 static box triggers
// (4 x 2 x 1 units), one every 2 units along z, and 100 bullets (spheres of radius 0.1 with rigid
// bodies) flying at 30 units/s along +z, spread evenly along the track; a bullet that reaches the
// end is hidden, moved back to the start and shown again, as a pool would. Every trigger enter
// is counted. One World frame of 1/60 s runs one physics step; 3,600 of them are 60 s of
// simulated time.
// Expected: 100 bullets x 30 units/s / 2 units = 1,500 enters per simulated second, and no heap
// allocation per step. BM_TrackQueries times a ray cast and a sphere overlap on the same track.
// The shared allocation counter (bench/support) sees operator new and Bullet's own allocator
// alike; the bench exits with status 1 when a step allocates or the enter count is off.
#include "bench/support/alloc_counter.h"
#include "bench/support/checked_run.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using bench_support::allocations;

// ---------------------------------------------------------------- the track

namespace {

constexpr int kTriggers = 300;
constexpr float kSpacing = 2.0f;
constexpr float kTrackLength = kTriggers * kSpacing;
constexpr int kBullets = 100;
constexpr float kSpeed = 30.0f;
constexpr double kDt = 1.0 / 60.0;
constexpr int kSteps = 3'600;  // 60 s
constexpr std::uint64_t kExpectedEnters = std::uint64_t(kBullets * kSpeed / kSpacing * kSteps * kDt + 0.5);

// Counts its bullet's enters and sends it back to the start at the end of the track.
class TrackBullet final : public eng::Component {
 public:
  std::uint64_t* enters = nullptr;

 protected:
  void on_update() override {
    eng::Transform& t = transform();
    if (t.local_position.z < kTrackLength) return;
    object().set_active(false);
    t.local_position.z -= kTrackLength;
    object().set_active(true);
  }
  void on_trigger_enter(eng::Component&) override { ++*enters; }
};

struct Track {
  eng::Log log{false};
  eng::World world{log};
  eng::Physics physics{world};
  std::uint64_t enters = 0;

  Track() {
    for (int i = 0; i < kTriggers; ++i) {
      eng::GameObject& o = world.create_object("trigger" + std::to_string(i));
      o.transform.local_position = {0.0f, 0.0f, kSpacing * float(i) + 1.0f};
      auto& c = o.add<eng::BoxCollider>();
      c.size = {4.0f, 2.0f, 1.0f};
      c.is_trigger = true;
    }
    // Starting between triggers, so no bullet begins inside one.
    for (int i = 0; i < kBullets; ++i) {
      eng::GameObject& o = world.create_object("bullet" + std::to_string(i));
      o.transform.local_position = {0.0f, 0.0f, kTrackLength / kBullets * float(i) + 0.25f};
      o.add<eng::SphereCollider>().radius = 0.1f;
      auto& b = o.add<eng::RigidBody>();
      b.use_gravity = false;
      b.velocity = {0.0f, 0.0f, kSpeed};
      o.add<TrackBullet>().enters = &enters;
    }
  }
};


void BM_TriggerTrack(benchmark::State& state) {
  // Argument 1: the older step that tests every pair (CREWGUN_FRAME_PATH=full), for comparison.
  if (state.range(0) == 1) ::setenv("CREWGUN_FRAME_PATH", "full", 1);
  state.SetLabel(state.range(0) == 1 ? "full step" : "tests what moved");
  const std::uint64_t before_setup = allocations();
  Track track;
  ::unsetenv("CREWGUN_FRAME_PATH");
  if (allocations() - before_setup < std::uint64_t(kTriggers + kBullets)) {
    bench_support::fail(state, "the allocation counter is not seeing the heap");
    return;
  }
  // The first frames size the reused buffers; the hook's first-frame pass runs here too.
  for (int i = 0; i < 2; ++i) track.world.step(kDt);
  track.enters = 0;
  const std::uint64_t steps_before = track.physics.step_count();

  std::uint64_t allocs = 0;
  for (auto _ : state) {
    const std::uint64_t before = allocations();
    track.world.step(kDt);
    allocs += allocations() - before;
  }
  const double steps = double(track.physics.step_count() - steps_before);
  const double simulated_s = steps * kDt;
  state.counters["enters_per_sim_s"] = double(track.enters) / simulated_s;
  state.counters["allocs_per_step"] = double(allocs) / steps;
  state.counters["enters_total"] = double(track.enters);
  if (allocs != 0) {
    bench_support::fail(state, "physics steps allocated on the heap");
  } else if (state.iterations() == kSteps && track.enters != kExpectedEnters) {
    bench_support::fail(state, ("expected " + std::to_string(kExpectedEnters) + " enters, counted " +
                                   std::to_string(track.enters)));
  }
}
// One iteration = one frame = one physics step; 3,600 of them = 60 s of simulated time.
BENCHMARK(BM_TriggerTrack)->Arg(0)->Arg(1)->Iterations(kSteps)->Unit(benchmark::kMicrosecond);

// The game's queries on the same track: a 20-unit aiming ray and a sphere overlap of radius 3
// (an explosion) per iteration, at a point that walks along the track. Neither may allocate once
// the caller's vector has its capacity.
void BM_TrackQueries(benchmark::State& state) {
  Track track;
  for (int i = 0; i < 2; ++i) track.world.step(kDt);
  std::vector<eng::Collider*> found;
  found.reserve(64);
  // One pass along the track first: Bullet sizes its ray stack at the first ray.
  for (float z = 0.0f; z < kTrackLength; z += 0.7f) {
    track.physics.raycast({1.0f, 0.5f, z}, {0.0f, 0.0f, 1.0f}, 20.0f);
    track.physics.overlap_sphere({0.0f, 0.0f, z}, 3.0f, found);
  }
  std::uint64_t allocs = 0, hits = 0, overlaps = 0;
  float z = 0.0f;
  for (auto _ : state) {
    const std::uint64_t before = allocations();
    const auto hit = track.physics.raycast({1.0f, 0.5f, z}, {0.0f, 0.0f, 1.0f}, 20.0f);
    overlaps += track.physics.overlap_sphere({0.0f, 0.0f, z}, 3.0f, found);
    allocs += allocations() - before;
    hits += hit ? 1 : 0;
    z = z + 0.7f < kTrackLength ? z + 0.7f : 0.0f;
  }
  benchmark::DoNotOptimize(hits);
  state.counters["allocs_per_iteration"] = double(allocs) / double(state.iterations());
  state.counters["colliders_per_overlap"] = double(overlaps) / double(state.iterations());
  if (allocs != 0) {
    bench_support::fail(state, "queries allocated on the heap");
  }
}
BENCHMARK(BM_TrackQueries)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) { return bench_support::run_checked(argc, argv, "trigger track check (allocations or enter count, see above)"); }
