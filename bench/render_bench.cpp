// The renderer on the real game scene at 540 x 960 under Mesa's software rasterizer (llvmpipe),
// in an SDL window on an Xvfb display that the bench starts itself. A run like bench_run's:
// every skin owned, the crew at full size on the last gun, the run on, bullets flying.
//   bench_render [--seconds S] [--use-display]
// --use-display draws on the X display named by $DISPLAY instead of starting Xvfb.
// Per frame after the first second: draw calls, instances and triangles; the main thread's CPU
// time in Renderer::draw (what the game pays; llvmpipe rasterizes on its own threads), and the
// wall time of draw plus glFinish and the buffer swap (the whole frame on this machine); heap
// allocations made during draw (Mesa's own included: the counter sees every malloc). Then the
// peak resident memory of the process.
#include "bench/support/alloc_counter.h"
#include "bench/support/game_run.h"
#include "engine/core/world.h"
#include "engine/host/runtime.h"
#include "engine/render/gui_pass.h"
#include "engine/render/render_pass.h"
#include "engine/render/renderer.h"
#include "game/player_controller.h"
#include "testkit/gl_display.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr double kDt = bench_support::kFrameDt;
constexpr int kWidth = 540, kHeight = 960;

double thread_cpu_us() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

int measure(SDL_Window* window, const fs::path& dir, double seconds) {
  const std::unique_ptr<eng::Runtime> run = bench_support::start_full_crew_scene(dir);
  if (!run) return 1;
  eng::Runtime& rt = *run;
  crewgun::PlayerController::instance->game_run = true;

  eng::Renderer renderer(rt.world(), rt.log());
  eng::GuiPass gui(rt.world(), rt.log(), rt.content());  // the screens and labels, as in the game
  gui.install();
  struct Unhook {
    eng::World& w;
    ~Unhook() { w.services().set<eng::OverlayPass>(nullptr); }
  } unhook{rt.world()};
  if (!renderer.init()) {
    std::fprintf(stderr, "bench_render: the renderer did not start (see the log)\n");
    return 1;
  }
  std::printf("GL: %s | %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  const int frames = int(seconds / kDt + 0.5), warmup = int(1.0 / kDt + 0.5);
  std::vector<double> cpu, wall, calls, overlay_calls, instances, triangles;
  std::uint64_t allocs = 0;
  int measured = 0;
  for (int i = 0; i < frames; ++i) {
    rt.step(kDt);
    const std::uint64_t a0 = bench_support::allocations();
    const auto w0 = std::chrono::steady_clock::now();
    const double c0 = thread_cpu_us();
    renderer.draw({kWidth, kHeight});
    const double c1 = thread_cpu_us();
    const std::uint64_t a1 = bench_support::allocations();
    glFinish();
    SDL_GL_SwapWindow(window);
    const auto w1 = std::chrono::steady_clock::now();
    if (i < warmup) continue;
    ++measured;
    allocs += a1 - a0;
    cpu.push_back(c1 - c0);
    wall.push_back(std::chrono::duration<double, std::micro>(w1 - w0).count());
    const eng::RenderStats st = renderer.stats();
    calls.push_back(st.draw_calls);
    overlay_calls.push_back(st.overlay_draw_calls);
    instances.push_back(st.instances + st.particles);
    triangles.push_back(double(st.triangles));
  }
  using bench_support::spread;
  const bench_support::Spread c = spread(cpu), w = spread(wall), d = spread(calls), o = spread(overlay_calls),
                              n = spread(instances), t = spread(triangles);
  std::printf("%d frames measured (%.0f s of a run, the first second left out), %d x %d\n", measured, seconds, kWidth,
              kHeight);
  std::printf("%-36s %10s %10s %10s\n", "", "median", "p90", "max");
  std::printf("%-36s %10.0f %10.0f %10.0f\n", "draw calls", d.median, d.p90, d.max);
  std::printf("%-36s %10.0f %10.0f %10.0f\n", "  of which the GUI pass", o.median, o.p90, o.max);
  std::printf("%-36s %10.0f %10.0f %10.0f\n", "instances (meshes + particles)", n.median, n.p90, n.max);
  std::printf("%-36s %10.0f %10.0f %10.0f\n", "triangles", t.median, t.p90, t.max);
  std::printf("%-36s %10.1f %10.1f %10.1f\n", "Renderer::draw, main thread CPU, us", c.median, c.p90, c.max);
  std::printf("%-36s %10.1f %10.1f %10.1f\n", "draw + glFinish + swap, wall, us", w.median, w.p90, w.max);
  std::printf("heap allocations during draw: %llu in %d frames (%.2f a frame; Mesa's included)\n",
              static_cast<unsigned long long>(allocs), measured, measured ? double(allocs) / measured : 0.0);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak resident memory: %.1f MiB\n", double(ru.ru_maxrss) / 1024.0);
  if (d.max > 40) {
    std::fprintf(stderr, "FAIL: more than 40 draw calls in a frame\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10.0;
  bool own_display = true;
  for (int i = 1; i < argc; ++i) {
    if (i + 1 < argc && std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--use-display") == 0) own_display = false;
    else {
      std::fprintf(stderr, "usage: bench_render [--seconds S] [--use-display]\n");
      return 2;
    }
  }
  if (seconds < 2.0) {
    std::fprintf(stderr, "bench_render: --seconds must be at least 2\n");
    return 2;
  }
  test_support::GlDisplay display(
      {.title = "bench_render", .width = kWidth, .height = kHeight, .hidden = false, .own_server = own_display});
  if (!display.ok()) {
    std::fprintf(stderr, "bench_render: %s\n", display.error().c_str());
    return 1;
  }
  SDL_GL_SetSwapInterval(0);
  int status = 1;
  std::string tmpl = (fs::temp_directory_path() / "crewgun-render-bench-XXXXXX").string();
  if (mkdtemp(tmpl.data())) {
    status = measure(display.window(), tmpl, seconds);
    std::error_code ec;
    fs::remove_all(tmpl, ec);
  }
  display.close_window();
  return status;
}
