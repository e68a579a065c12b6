// Program: compiled and linked with every failure reported to the running test.
#include "tests/support/Program.h"

#include <gtest/gtest.h>

#include <utility>

namespace testsupport {

// The factor brings coordinates from -1000 to 1000 into the clip range, as w is 1: (500, -250, 0)
// becomes (0.5, -0.25, 0).
const char* const kScaledVertex =
    "#version 330 core\nlayout(location = 0) in vec3 position;\n"
    "void main() { gl_Position = vec4(position * 0.001, 1.0); }\n";
const char* const kWhiteFragment = "#version 330 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";

// The checks are EXPECT, not ASSERT, because a fatal assertion returns from its function and can't
// be used in a constructor.
Program::Program(const char* vertex, const char* fragment) {
  program = glCreateProgram();
  for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_TRUE(ok) << "test shader did not compile";
    glAttachShader(program, shader);
    // An attached shader is only marked for deletion here; it goes away with the program.
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  EXPECT_TRUE(ok) << "test program did not link";
  glUseProgram(program);
  // The flag is stored in the bound vertex array, so one must be bound before a Program is made.
  glEnableVertexAttribArray(0);
}

Program::~Program() {
  // A program still in use would only be marked for deletion, so it is released first.
  glUseProgram(0);
  glDeleteProgram(program);
}

}  // namespace testsupport
