// GL programs of the render module: compiles and links a vertex and a fragment shader written
// to the GLSL ES 3.0 subset, putting the current context's version line in front ("#version
// 330 core" on desktop GL; "#version 300 es" and default precisions on GLES).
// Depends on: Log; GL through epoxy in gl_program.cpp only (this header is GL-free).
// Traps: the context must be current. A failure is logged with the shader log, once per call.
#pragma once

namespace eng {

class Log;

/// The linked program's GL name; 0 (one log line naming `name`) when a shader does not compile
/// or the program does not link. The shader objects are freed either way.
unsigned link_program(const char* vertex, const char* fragment, const char* name, Log& log);

}  // namespace eng
