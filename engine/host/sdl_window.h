// An SDL window's two sizes, as the window hosts (desktop, browser, phone) read them each frame:
// in window units (what pointer events are given in) and in drawable pixels (what GL draws).
// Depends on SDL: include it only from the SDL backend files of engine/host.
#pragma once

#include <SDL.h>
#include <glm/vec2.hpp>

namespace eng {

inline glm::ivec2 window_units(SDL_Window* window) {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  return {w, h};
}

inline glm::ivec2 drawable_px(SDL_Window* window) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  return {w, h};
}

}  // namespace eng
