// NOT BUILT HERE: a draft of the phone build (docs/android.md); no Android SDK or NDK was used to
// check it, and it calls two things the engine does not have yet (eng::jni_backend_on and the
// renderer in a build without the desktop player; docs/android.md, checklist).
//
// The game on an Android phone: SDL_main, which SDL's activity (CrewgunActivity) runs on its own
// Java thread once the surface exists. It follows run_desktop (engine/host/desktop.cpp): one GL
// context and the Renderer and GuiPass on it, SdlInput for the touch screen and the back key,
// the SDL_mixer sound backend, the measured frame time clamped to eng::max_frame_seconds. What
// differs: an ES 3.0 context on a full-screen window, the content from the APK's asset
// content.pack, the store in the app's private storage, the Java side on the app's own VM, the
// log on the Android log, and the activity's lifecycle events.
// Traps: SDL blocks the thread in the event poll that follows SDL_APP_DIDENTERBACKGROUND until
// the activity resumes, so the background work is done when the events are polled, not after
// the poll loop. The GL context must outlive the Renderer and the GuiPass.

#include "engine/audio/sdl_mixer_backend.h"
#include "engine/content/pack_source.h"
#include "engine/device/system_language.h"
#include "engine/host/desktop.h"
#include "engine/host/host_run.h"
#include "engine/host/runtime.h"
#include "engine/host/sdl_input.h"
#include "engine/host/sdl_window.h"
#include "engine/java/jni_backend.h"
#include "engine/render/gui_pass.h"
#include "engine/render/renderer.h"
#include "game/game_hooks.h"

#include <SDL.h>
#include <android/log.h>
#include <jni.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr const char* log_tag = "crewgun";

void log_line(int priority, const std::string& text) { __android_log_write(priority, log_tag, text.c_str()); }

// The window and its ES 3.0 context, released in reverse.
struct Video {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ~Video() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
  }
  glm::ivec2 window_units() const { return eng::window_units(window); }
  glm::ivec2 drawable_px() const { return eng::drawable_px(window); }
};

eng::Result<> open_window(Video& v) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  v.window = SDL_CreateWindow("crewgun", 0, 0, 0, 0, SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!v.window) return eng::Error{std::string("cannot open the window: ") + SDL_GetError()};
  v.context = SDL_GL_CreateContext(v.window);
  if (!v.context) return eng::Error{std::string("no OpenGL ES 3.0 context: ") + SDL_GetError()};
  if (SDL_GL_MakeCurrent(v.window, v.context) != 0) return eng::Error{std::string("cannot use the GL context: ") + SDL_GetError()};
  SDL_GL_SetSwapInterval(1);
  return {};
}

// assets/content.pack, read whole and checked by the pack reader.
eng::Result<std::unique_ptr<eng::PackSource>> open_asset_pack() {
  SDL_RWops* rw = SDL_RWFromFile("content.pack", "rb");  // a relative path names an asset
  if (!rw) return eng::Error{std::string("no asset content.pack: ") + SDL_GetError()};
  const Sint64 size = SDL_RWsize(rw);
  if (size <= 0 || std::uint64_t(size) > eng::PackSource::max_pack_bytes) {
    SDL_RWclose(rw);
    return eng::Error{"asset content.pack: unusable size " + std::to_string(size)};
  }
  eng::ContentBytes bytes(static_cast<std::size_t>(size));
  const std::size_t got = SDL_RWread(rw, bytes.data(), 1, bytes.size());
  SDL_RWclose(rw);
  if (got != bytes.size())
    return eng::Error{"asset content.pack: read " + std::to_string(got) + " of " + std::to_string(size) + " bytes"};
  return eng::PackSource::from_bytes(std::move(bytes), "assets/content.pack");
}

// "Chinese" for a phone set to zh-CN, as the desktop reads LANG.
std::string device_language() {
  std::string locale;
  if (SDL_Locale* list = SDL_GetPreferredLocales()) {
    if (list[0].language) {
      locale = list[0].language;
      if (list[0].country) locale += std::string("_") + list[0].country;
    }
    SDL_free(list);
  }
  return eng::language_from_locale(locale);
}

// The app's VM, from SDL's env on this (Java) thread.
JavaVM* app_vm() {
  auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
  JavaVM* vm = nullptr;
  if (!env || env->GetJavaVM(&vm) != JNI_OK) return nullptr;
  return vm;
}

int run(const eng::GameHooks& game) {
  Video video;
  if (auto opened = open_window(video); !opened) {
    log_line(ANDROID_LOG_ERROR, opened.error());
    return 1;
  }

  eng::RuntimeOptions ro;
  auto pack = open_asset_pack();
  if (!pack) {
    log_line(ANDROID_LOG_ERROR, pack.error());
    return 1;
  }
  ro.content_source = std::move(*pack);
  const char* storage = SDL_AndroidGetInternalStoragePath();
  if (!storage) {
    log_line(ANDROID_LOG_ERROR, std::string("no private storage for the store: ") + SDL_GetError());
    return 1;
  }
  ro.prefs_file = std::filesystem::path(storage) / "prefs.db";
  ro.device.screen = video.drawable_px();
  ro.device.language = device_language();
  ro.wait_for_reads = false;
  ro.console_log = false;  // standard output goes nowhere on a phone; the Android log sink below
  ro.audio_backend = eng::sdl_mixer_backend_factory();
  // ro.haptics_backend: the phone's vibrator (checklist); until then the recording backend.
  if (JavaVM* vm = app_vm()) ro.java.backend = [vm](eng::Log& log) { return eng::jni_backend_on(vm, log); };

  std::string scene_fault;  // outlives the runtime, whose teardown may still report a load
  eng::Runtime rt(ro, game);
  rt.log().add_sink([](eng::LogLevel level, std::string_view text) {
    const int priority = level == eng::LogLevel::error  ? ANDROID_LOG_ERROR
                         : level == eng::LogLevel::warn ? ANDROID_LOG_WARN
                         : level == eng::LogLevel::info ? ANDROID_LOG_INFO
                                                        : ANDROID_LOG_DEBUG;
    log_line(priority, std::string(text));
  });
  eng::watch_scene_faults(rt.world().scenes(), scene_fault);
  eng::set_sdl_mixer_log(rt.audio().backend(), rt.log());
  if (!rt.ok()) return 1;

  eng::SdlInput input(&rt.scripted_input());
  input.set_sizes(video.window_units(), video.drawable_px());
  rt.input().set_source(&input);
  struct SourceReset {
    eng::Runtime& rt;
    ~SourceReset() { rt.input().set_source(&rt.scripted_input()); }
  } source_reset{rt};

  eng::Renderer renderer(rt.world(), rt.log());
  (void)renderer.init();  // a failure is logged; the game runs on, undrawn
  eng::GuiPass gui_pass(rt.world(), rt.log(), rt.content());
  gui_pass.install();
  struct PassReset {
    eng::World& world;
    ~PassReset() {
      world.services().set<eng::OverlayPass>(nullptr);
      world.services().set<eng::GuiPass>(nullptr);
    }
  } pass_reset{rt.world()};
  if (!rt.start()) return 1;

  const double tick = double(SDL_GetPerformanceFrequency());
  std::uint64_t last = SDL_GetPerformanceCounter();
  bool quit = false;
  while (!quit) {
    SDL_Event e;
    // Each event is handled as it is polled: the poll after SDL_APP_DIDENTERBACKGROUND blocks
    // until the activity resumes.
    while (!quit && SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATE:
          quit = true;
          break;
        case SDL_APP_WILLENTERBACKGROUND:
          rt.prefs().commit();
          break;
        case SDL_APP_DIDENTERFOREGROUND:
          last = SDL_GetPerformanceCounter();  // the time away is not a frame
          break;
        case SDL_APP_LOWMEMORY:
          rt.log().warn("android: the system is low on memory");
          break;
        default:
          input.handle(e);
      }
    }
    if (quit) break;

    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double dt = std::clamp(double(now - last) / tick, 0.0, eng::max_frame_seconds);
    last = now;
    const glm::ivec2 px = video.drawable_px();
    rt.device().screen = px;
    input.set_sizes(video.window_units(), px);

    rt.step(dt);
    if (!scene_fault.empty()) {
      rt.log().error(scene_fault);
      break;
    }
    renderer.draw(px);
    SDL_GL_SwapWindow(video.window);
  }
  return 0;
}

}  // namespace

// Seen from outside libmain.so (the library hides the rest): SDL looks it up by name.
extern "C" __attribute__((visibility("default"))) int SDL_main(int, char**) {
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");  // the back key reaches the game
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log_line(ANDROID_LOG_ERROR, std::string("SDL video: ") + SDL_GetError());
    return 1;
  }
  const int rc = run(crewgun::game_hooks());  // the Runtime is gone here: the store is committed
  SDL_Quit();
  return rc;
}
