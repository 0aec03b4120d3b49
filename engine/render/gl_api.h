// The GL entry points the renderer calls, and which GL the current context is. Desktop builds
// load them through epoxy (GL 3.3 core or GLES 3, whatever the context offers); the browser build
// links Emscripten's GLES 3 headers against a WebGL 2 context, which is always OpenGL ES 3.0.
// Depends on: epoxy (desktop) or Emscripten's GLES3 headers; included only by the GL sources of
// engine/render.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace eng::gl {

/// Desktop OpenGL (true) or OpenGL ES (false) in the current context.
[[nodiscard]] inline bool is_desktop() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  return epoxy_is_desktop_gl();
#endif
}

/// The current context's version times ten (33 for 3.3, 30 for ES 3.0).
inline int version() {
#ifdef __EMSCRIPTEN__
  return 30;
#else
  return epoxy_gl_version();
#endif
}

}  // namespace eng::gl
