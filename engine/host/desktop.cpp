#include "engine/host/desktop.h"

#include "engine/audio/sdl_mixer_backend.h"
#include "engine/device/system_language.h"
#include "engine/haptics/sdl_rumble_backend.h"
#include "engine/host/headless.h"
#include "engine/host/host_run.h"
#include "engine/host/sdl_input.h"
#include "engine/host/sdl_window.h"
#include "engine/render/gui_pass.h"
#include "engine/render/renderer.h"

#include <SDL.h>

// The one file that writes PNGs; static, so no other module's copy can clash with it.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace eng {
namespace {

// The SDL library, its video subsystem and the window with its GL context, released in reverse.
struct SdlVideo {
  bool ok = false;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  SdlVideo() { ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0; }
  ~SdlVideo() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (ok) SDL_Quit();
  }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  glm::ivec2 window_units() const { return eng::window_units(window); }
  glm::ivec2 drawable_px() const { return eng::drawable_px(window); }
};

// Opens the window and makes a GL 3.3 core context current.
Result<> open_window(SdlVideo& v, const DesktopOptions& o) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  v.window = SDL_CreateWindow("crewgun", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!v.window) return Error{std::string("cannot open a window: ") + SDL_GetError()};
  v.context = SDL_GL_CreateContext(v.window);
  if (!v.context) return Error{std::string("no OpenGL 3.3 core context: ") + SDL_GetError()};
  if (SDL_GL_MakeCurrent(v.window, v.context) != 0) return Error{std::string("cannot use the GL context: ") + SDL_GetError()};
  return {};
}

// The last frame the renderer drew, as a PNG.
Result<> write_screenshot(const Renderer& renderer, const std::string& file) {
  std::vector<std::uint8_t> rgba;
  glm::ivec2 size{0};
  if (!renderer.read_pixels(rgba, size) || size.x <= 0 || size.y <= 0 ||
      rgba.size() < std::size_t(size.x) * std::size_t(size.y) * 4)
    return Error{"no frame to write (the renderer could not draw)"};
  if (!stbi_write_png(file.c_str(), size.x, size.y, 4, rgba.data(), size.x * 4)) return Error{"cannot write " + file};
  return {};
}

// Seconds per display refresh, for pacing frames when the swap does not wait for one.
double refresh_seconds(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30)
    return 1.0 / mode.refresh_rate;
  return 1.0 / 60.0;
}

}  // namespace

int run_desktop(const DesktopOptions& o, const GameHooks& game, std::string* no_display, const FrameHook& before_frame) {
  auto usage_fault = [](const std::string& what) { return host_fault(what, 2, desktop_usage()); };
  auto missing_display = [&](const std::string& why) {
    if (no_display) *no_display = why;
    else std::cerr << "crewgun: no display: " << why << '\n';
    return exit_no_display;
  };

  // Everything the options name is checked before a window opens.
  std::vector<ScriptStep> steps;
  RuntimeOptions ro;
  if (const int rc = check_desktop_inputs(o, game, steps, ro); rc != 0) return rc;
  const bool screenshot = !o.screenshot.empty();

  if (auto display = display_available(); !display) return missing_display(display.error());
  SdlVideo video;
  if (!video.ok) return missing_display(std::string("SDL video: ") + SDL_GetError());
  if (auto opened = open_window(video, o); !opened) return host_fault(opened.error(), 1);
  // A screenshot run goes as fast as it can; a played one waits for the display.
  std::string no_vsync;
  if (screenshot) SDL_GL_SetSwapInterval(0);
  else if (SDL_GL_SetSwapInterval(1) != 0) no_vsync = std::string("desktop: no vsync (") + SDL_GetError() + "); frames are paced";
  const double refresh = refresh_seconds(video.window);

  ro.prefs_file = o.prefs;
  ro.seed = o.seed;
  ro.device.screen = video.drawable_px();
  ro.device.language = o.language.empty() ? system_language() : o.language;
  ro.launch.channel = o.channel;
  // Background scene reads stay in the background while playing; a screenshot is reproducible.
  ro.wait_for_reads = screenshot;
  // A played game sounds and rumbles; a screenshot run is silent (the recording backends).
  if (!screenshot) {
    ro.audio_backend = sdl_mixer_backend_factory();
    ro.haptics_backend = sdl_rumble_backend_factory();
  }
  std::string scene_fault;  // outlives the runtime, whose teardown may still report a load
  Runtime rt(ro, game);
  watch_scene_faults(rt.world().scenes(), scene_fault);
  set_sdl_mixer_log(rt.audio().backend(), rt.log());
  if (!no_vsync.empty()) rt.log().info(no_vsync);
  if (!rt.ok()) return 1;
  if (!o.scene.empty() && !rt.content().scene_exists(o.scene)) return usage_fault("--scene: no scene \"" + o.scene + "\"");

  SdlInput input(&rt.scripted_input());
  input.set_sizes(video.window_units(), video.drawable_px());
  rt.input().set_source(&input);
  struct SourceReset {  // the Input must not keep polling this frame's source once it is gone
    Runtime& rt;
    ~SourceReset() { rt.input().set_source(&rt.scripted_input()); }
  } source_reset{rt};

  Renderer renderer(rt.world(), rt.log());
  (void)renderer.init();  // a failure is logged; the game runs on, undrawn
  GuiPass gui_pass(rt.world(), rt.log(), rt.content());
  gui_pass.install();
  struct PassReset {  // nothing finds the pass once it is gone
    World& world;
    ~PassReset() {
      world.services().set<OverlayPass>(nullptr);
      world.services().set<GuiPass>(nullptr);
    }
  } pass_reset{rt.world()};
  if (!rt.start(o.scene)) return 1;

  ScriptPlayer player(std::move(steps), rt, game.script_actions);
  const std::uint64_t shot_frame =
      screenshot ? std::max<std::uint64_t>(1, std::uint64_t(std::llround(o.at / screenshot_frame_seconds))) : 0;
  const double tick = double(SDL_GetPerformanceFrequency());
  std::uint64_t last = SDL_GetPerformanceCounter(), frame = 0;
  double elapsed = 0.0, busy = 0.0, busiest = 0.0;
  bool quit = false;
  int rc = 0;
  while (!quit) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) quit = true;
      input.handle(e);
    }
    if (quit) break;

    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double measured = frame == 0 ? refresh : double(now - last) / tick;
    last = now;
    const double dt = screenshot ? screenshot_frame_seconds : std::clamp(measured, 0.0, max_frame_seconds);

    // The drawable drives the viewport and the Device's screen size (high-DPI, resizes).
    const glm::ivec2 px = video.drawable_px();
    rt.device().screen = px;
    input.set_sizes(video.window_units(), px);

    player.before_frame(elapsed);
    if (before_frame && !before_frame(rt, dt)) break;
    rt.step(dt);
    elapsed += dt;
    ++frame;
    // A loader waiting on a scene that cannot load would show its screen for ever.
    if (!scene_fault.empty()) {
      rc = host_fault(scene_fault, 1);
      break;
    }
    // The game shows its own error screen for a fault of the world: it stays up, told once.
    if (rc == 0 && !rt.world().fault().empty()) rc = host_fault(rt.world().fault(), 1);
    renderer.draw(px);

    if (screenshot && frame == shot_frame) {
      if (auto written = write_screenshot(renderer, o.screenshot); !written) rc = host_fault(written.error(), 1);
      break;
    }
    SDL_GL_SwapWindow(video.window);
    // Shown once it has a picture: no empty window while the content loads.
    if (frame == 1) SDL_ShowWindow(video.window);
    const double spent = double(SDL_GetPerformanceCounter() - now) / tick;
    busy += spent;
    busiest = std::max(busiest, spent);
    if (o.quit_after > 0.0 && elapsed >= o.quit_after) break;
    // Without a waiting swap (no vsync, a virtual display) the loop would spin: pace to the refresh.
    if (!screenshot && spent + 0.001 < refresh) SDL_Delay(Uint32((refresh - spent) * 1000.0));
  }
  player.finish(elapsed);
  if (screenshot && frame < shot_frame && scene_fault.empty())
    rc = host_fault("the run ended before the screenshot's moment", 1);
  if (frame > 0) {
    char line[160];
    std::snprintf(line, sizeof line, "desktop: %llu frames in %.2f s (unscaled); work per frame %.2f ms mean, %.2f ms max",
                  static_cast<unsigned long long>(frame), elapsed, 1000.0 * busy / double(frame), 1000.0 * busiest);
    rt.log().info(line);
  }
  if (!o.dump.empty() && !write_dump(o.dump, rt.world(), rt.registry()))
    rc = host_fault("cannot write the dump " + o.dump, 1);
  return rc;
}

}  // namespace eng
