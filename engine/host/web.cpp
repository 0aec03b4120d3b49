#include "engine/host/web.h"

#include "engine/audio/sdl_mixer_backend.h"
#include "engine/content/scene_dump.h"
#include "engine/device/system_language.h"
#include "engine/host/arg_parse.h"
#include "engine/host/desktop.h"
#include "engine/host/headless.h"
#include "engine/host/host_run.h"
#include "engine/host/sdl_input.h"
#include "engine/host/sdl_window.h"
#include "engine/host/web_store.h"
#include "engine/input/screen_locator.h"
#include "engine/java/page_java.h"
#include "engine/render/gui_pass.h"
#include "engine/render/renderer.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace eng {
namespace {

// Tells the page's script what happened: "first-frame", "store-lost" (why), "fault" (what).
EM_JS(void, js_page_event, (const char* what, const char* detail), {
  var page = (typeof crewgunPage !== 'undefined') ? crewgunPage : null;
  if (page && page.event) page.event(UTF8ToString(what), UTF8ToString(detail));
});

// The page's hook before each frame's events are read (the browser tests' input drivers).
EM_JS(void, js_before_frame, (), {
  var page = (typeof crewgunPage !== 'undefined') ? crewgunPage : null;
  if (page && page.beforeFrame) page.beforeFrame();
});

// Suspends or resumes SDL's Web Audio context (the page hidden or shown).
EM_JS(void, js_audio_suspend, (int suspend), {
  var ctx = Module['SDL2'] && Module['SDL2'].audioContext;
  if (!ctx) return;
  if (suspend) ctx.suspend(); else ctx.resume();
});

// The browser's language tag ("zh-CN"), malloc'd.
EM_JS(char*, js_language, (), {
  var s = (navigator.languages && navigator.languages[0]) || navigator.language || 'en';
  var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});

std::string browser_language() {
  char* tag = js_language();
  std::string language = language_from_locale(tag ? tag : "");
  std::free(tag);
  return language;
}

struct WebOptions {
  std::uint32_t seed = Random::default_seed;
  std::string channel, language, scene, script;
  bool fixed_frames = false;  // every frame 1/60 s of game time: reproducible runs for the tests
};

std::string web_usage() {
  return "usage (the page's arguments): [--seed N] [--channel NAME] [--language NAME] [--scene NAME] [--script FILE]\n"
         "                              [--fixed-frames]";
}

class WebGame {
 public:
  WebGame(WebOptions o, GameHooks game) : o_(std::move(o)), game_(std::move(game)) {}
  ~WebGame() {
    if (rt_) {
      rt_->input().set_source(&rt_->scripted_input());
      rt_->world().services().set<OverlayPass>(nullptr);
      rt_->world().services().set<GuiPass>(nullptr);
    }
    gui_pass_.reset();
    renderer_.reset();
    rt_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_) SDL_Quit();
  }
  WebGame(const WebGame&) = delete;
  WebGame& operator=(const WebGame&) = delete;

  // SDL and a WebGL 2 (OpenGL ES 3.0) context on the page's canvas.
  Result<> open() {
    sdl_ = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!sdl_) return Error{std::string("SDL video: ") + SDL_GetError()};
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // The page's CSS sizes the canvas; with a resizable high-DPI window SDL keeps its pixels at
    // CSS size x devicePixelRatio, on every resize too.
    window_ = SDL_CreateWindow("crewgun", 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return Error{std::string("no canvas: ") + SDL_GetError()};
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return Error{std::string("no WebGL 2 context: ") + SDL_GetError()};
    if (SDL_GL_MakeCurrent(window_, context_) != 0)
      return Error{std::string("cannot use the WebGL 2 context: ") + SDL_GetError()};
    return {};
  }

  // The Runtime on the store (kept in IndexedDB, or in memory only), then the frames.
  void start(bool store_kept) {
    store_kept_ = store_kept;
    std::vector<ScriptStep> steps;
    if (!o_.script.empty()) {
      auto parsed = read_script_file(o_.script, game_.script_actions);
      if (!parsed) return fault("--script: " + parsed.error());
      steps = std::move(*parsed);
    }
    RuntimeOptions ro;
    ro.content_pack = web_content_pack;
    ro.seed = o_.seed;
    ro.device.screen = drawable_px();
    ro.device.language = o_.language.empty() ? browser_language() : o_.language;
    ro.launch.channel = o_.channel;
    ro.wait_for_reads = o_.fixed_frames;
    if (store_kept) {
      ro.prefs_file = std::string(web_store_dir) + "/prefs.db";
      ro.prefs.committed = [] { web_store::flush(); };
    } else {
      ro.prefs_file = "/memory/prefs.db";  // the page's memory: gone with the tab
    }
    ro.audio_backend = sdl_mixer_backend_factory();
    ro.java.backend = [](Log& log) { return page_java_backend(log); };
    rt_ = std::make_unique<Runtime>(ro, game_);
    watch_scene_faults(rt_->world().scenes(), scene_fault_);
    set_sdl_mixer_log(rt_->audio().backend(), rt_->log());
    if (!rt_->ok()) return fault("the content pack could not be loaded");
    if (!o_.scene.empty() && !rt_->content().scene_exists(o_.scene)) return fault("no scene \"" + o_.scene + "\"");

    input_ = std::make_unique<SdlInput>(&rt_->scripted_input());
    input_->set_sizes(window_units(), drawable_px());
    rt_->input().set_source(input_.get());
    renderer_ = std::make_unique<Renderer>(rt_->world(), rt_->log());
    (void)renderer_->init();  // a failure is logged; the game runs on, undrawn
    gui_pass_ = std::make_unique<GuiPass>(rt_->world(), rt_->log(), rt_->content());
    gui_pass_->install();
    if (!rt_->start(o_.scene)) return fault(scene_fault_.empty() ? "the first scene did not start" : scene_fault_);
    player_ = std::make_unique<ScriptPlayer>(std::move(steps), *rt_, game_.script_actions);
    emscripten_set_visibilitychange_callback(this, false, &WebGame::on_visibility);
    emscripten_set_main_loop_arg(&WebGame::frame_of, this, 0, 0);
  }

  // The state the page's tests read: the frame count, the game time, the scene, the drawable,
  // the step's cost; with a path, that object's dump, world position and place on the screen
  // (drawable pixels).
  const char* probe(std::string_view path) {
    Json j;
    if (!rt_) {
      j["started"] = false;
    } else if (path.empty()) {
      j["started"] = true;
      j["frame"] = frames_;
      j["time"] = rt_->world().time().unscaled_time;
      j["scene"] = rt_->world().scenes().active_name();
      const glm::ivec2 px = drawable_px(), units = window_units();
      j["drawable"] = {px.x, px.y};
      j["window"] = {units.x, units.y};
      j["paused"] = paused_;
      j["store_kept"] = store_kept_;
      j["step_ms"] = frames_ ? step_ms_ / double(frames_) : 0.0;
      j["step_max_ms"] = step_max_ms_;
      j["step_timing"] = step_timing_line("web", std::uint64_t(frames_), step_ms_, step_max_ms_);
      j["frame_ms"] = frames_ ? frame_ms_ / double(frames_) : 0.0;
    } else if (const GameObject* o = rt_->world().find_path(path); o) {
      j = dump_object(*o, rt_->registry());
      const glm::vec3 p = o->transform.position();
      j["world_position"] = {p.x, p.y, p.z};
      j["active_in_hierarchy"] = o->active_in_hierarchy();
      const auto* locator = rt_->world().services().get<ScreenLocator>();
      if (auto at = locator ? locator->screen_centre(*o) : std::nullopt) j["screen_centre"] = {at->x, at->y};
    }
    probe_text_ = j.dump(-1, ' ', false, Json::error_handler_t::replace);
    return probe_text_.c_str();
  }

 private:
  static void frame_of(void* self) { static_cast<WebGame*>(self)->frame(); }
  static EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    static_cast<WebGame*>(self)->set_hidden(e->hidden != 0);
    return EM_FALSE;
  }

  glm::ivec2 window_units() const { return eng::window_units(window_); }
  glm::ivec2 drawable_px() const { return eng::drawable_px(window_); }

  void frame() {
    js_before_frame();
    SDL_Event e;
    while (SDL_PollEvent(&e)) input_->handle(e);
    const double now = emscripten_get_now() / 1000.0;
    const double measured = restart_clock_ ? screenshot_frame_seconds : now - last_;
    last_ = now;
    restart_clock_ = false;
    const double dt = o_.fixed_frames ? screenshot_frame_seconds : std::clamp(measured, 0.0, max_frame_seconds);

    // The drawable drives the viewport and the Device's screen size (devicePixelRatio, resizes).
    const glm::ivec2 px = drawable_px();
    rt_->device().screen = px;
    input_->set_sizes(window_units(), px);

    player_->before_frame(elapsed_);
    const double before = emscripten_get_now();
    rt_->step(dt);
    const double stepped = emscripten_get_now();
    elapsed_ += dt;
    if (!scene_fault_.empty()) return fault(scene_fault_);
    renderer_->draw(px);
    ++frames_;
    step_ms_ += stepped - before;
    step_max_ms_ = std::max(step_max_ms_, stepped - before);
    frame_ms_ += emscripten_get_now() - before;
    if (frames_ == 1) js_page_event("first-frame", "");
  }

  // A hidden page stops its frames and its sound (and its store is flushed); shown again it
  // goes on from where it was.
  void set_hidden(bool hidden) {
    if (hidden == paused_) return;
    paused_ = hidden;
    if (hidden) {
      emscripten_pause_main_loop();
      rt_->prefs().commit();
      js_audio_suspend(1);
    } else {
      restart_clock_ = true;
      js_audio_suspend(0);
      emscripten_resume_main_loop();
    }
  }

  void fault(const std::string& what) {
    emscripten_cancel_main_loop();
    host_fault(what, 1);
    js_page_event("fault", what.c_str());
  }

  WebOptions o_;
  GameHooks game_;
  bool sdl_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string scene_fault_;  // outlives the runtime, whose teardown may still report a load
  std::unique_ptr<Runtime> rt_;
  std::unique_ptr<SdlInput> input_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<GuiPass> gui_pass_;
  bool store_kept_ = false, paused_ = false, restart_clock_ = true;
  std::unique_ptr<ScriptPlayer> player_;  // the page's --script, on top of the real input
  double last_ = 0.0, elapsed_ = 0.0, step_ms_ = 0.0, step_max_ms_ = 0.0, frame_ms_ = 0.0;
  long long frames_ = 0;
  std::string probe_text_;
};

std::unique_ptr<WebGame>& the_game() {
  static std::unique_ptr<WebGame> game;  // the page's one game
  return game;
}

}  // namespace

int run_web(const std::vector<std::string>& args, const GameHooks& game) {
  WebOptions o;
  const ArgOption options[] = {seed_option(o.seed), text_option("--channel", o.channel),
                               text_option("--language", o.language), text_option("--scene", o.scene),
                               text_option("--script", o.script),
                               flag_option("--fixed-frames", o.fixed_frames)};
  if (auto read = parse_args(args, options); !read) {
    js_page_event("fault", read.error().c_str());
    return host_fault(read.error(), 2, web_usage());
  }
  auto& g = the_game();
  g = std::make_unique<WebGame>(o, game);
  if (auto opened = g->open(); !opened) {
    js_page_event("fault", opened.error().c_str());
    return host_fault(opened.error(), 1);
  }
  web_store::load(
      web_store_dir,
      [](bool kept, const std::string& why) {
        if (!kept) js_page_event("store-lost", why.c_str());
        the_game()->start(kept);
      },
      [](const std::string& why) { js_page_event("store-lost", why.c_str()); });
  return 0;
}

}  // namespace eng

/// The page's tests read the game's state here (web/crewgun.js: crewgunPage.probe).
extern "C" EMSCRIPTEN_KEEPALIVE const char* crewgun_probe(const char* path) {
  auto& g = eng::the_game();
  return g ? g->probe(path ? path : "") : "{}";
}
