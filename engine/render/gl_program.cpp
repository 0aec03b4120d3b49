/*
 * Turns a pair of GLSL bodies into a linked GL program. Each stage goes to the driver as two
 * strings, the version prefix and the body, so the bodies must not carry a version line of their
 * own. A GL name of 0 means failure at each step, and the step that fails deletes what was made
 * before it.
 */
#include "engine/render/gl_program.h"

#include "engine/core/log.h"

#include "engine/render/gl_api.h"

#include <string>

namespace eng {

namespace {

GLuint compile(GLenum type, const char* body, const char* name, Log& log) {
  const char* prefix = gl::is_desktop()
                           ? "#version 330 core\n"
                           : "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n";
  const char* parts[] = {prefix, body};
  GLuint s = glCreateShader(type);
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint done = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &done);
  if (!done) {
    char text[1024] = {};
    glGetShaderInfoLog(s, sizeof text, nullptr, text);
    log.error(std::string("renderer: the ") + name + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
              " shader does not compile: " + text);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

unsigned link_program(const char* vertex, const char* fragment, const char* name, Log& log) {
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex, name, log);
  // Skipped when the vertex stage failed, so fs is 0 after either failure and one call logs at
  // most one compile error.
  const GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment, name, log) : 0;
  if (!fs) {
    if (vs) glDeleteShader(vs);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // A shader that is still attached is only marked here; GL frees it together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint done = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &done);
  if (!done) {
    char text[1024] = {};
    glGetProgramInfoLog(p, sizeof text, nullptr, text);
    log.error(std::string("renderer: the ") + name + " shaders do not link: " + text);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace eng
