// Web host: the game in a browser page (WebAssembly through Emscripten, WebGL 2), with the same
// Runtime and the same frame order as the desktop host: the window's events, the measured
// delta (clamped to max_frame_seconds), the drawable size into the Device and the input, one
// Runtime step, then the renderer. The page drives the frames (emscripten_set_main_loop at the
// display's rate); nothing blocks, so no Asyncify.
//   1. run_web mounts the store folder and asks the page to load it from IndexedDB
//      (engine/host/web_store.h); the game starts only once it is loaded, so a reload sees every
//      win. A store that cannot be kept (private mode, no quota) is reported to the page, which
//      says so on screen, and the game plays on a store in memory.
//   2. The content is the build's content pack, preloaded by the page into the virtual files.
//   3. The canvas is sized by the page's CSS; SDL keeps its pixels at CSS size x
//      devicePixelRatio, also on a resize, and the drawable is the viewport.
//   4. Sound: SDL_mixer on Web Audio; the browser lets it start only after a touch or a click,
//      and SDL resumes the audio context on the first one.
//   5. The page hidden (another tab, the phone's home button) pauses the frames and the sound;
//      shown again, the clock restarts from that frame, so no time jumps in.
//   6. The ad wire goes to the page's JavaScript ad side (engine/java/page_java.h).
// SDL2 rather than Emscripten's html5 API: the desktop host's input source (SdlInput: the mouse
// and the first finger as the one pointer), its sound backend and its GL context set-up run
// unchanged, so the browser runs the code paths a phone build on SDL runs. html5.h serves only
// what SDL has no call for: the page's visibility.
// Options come from the page's query as arguments: --seed, --channel, --language, --scene as on
// the desktop; --script FILE (the headless format, on top of the real input); --fixed-frames
// (every frame 1/60 s of game time, for reproducible tests).
// Depends on: Runtime, Renderer, GuiPass, SdlInput, the SDL_mixer backend, Emscripten.
// Traps: run_web returns at once (main returns, the page keeps the module alive); the running
// game is the one instance this file keeps.
#pragma once

#include "engine/host/runtime.h"

#include <string>
#include <vector>

namespace eng {

/// Where the page puts the content pack and mounts the store (the page's script uses the same).
inline constexpr const char* web_content_pack = "/content.pack";
inline constexpr const char* web_store_dir = "/store";

/// Starts the game in the page with the page's arguments; returns the exit code for main (0
/// when the game is starting, 2 on bad arguments).
int run_web(const std::vector<std::string>& args, const GameHooks& game);

}  // namespace eng
