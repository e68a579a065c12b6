// The test process's hidden window: the game's hints, a debug hook that fails the test on a GL error, the state it starts in.
#include "tests/support/GlWindow.h"

#include "render/VertexArray.h"
#include "testing/HiddenWindow.h"
#include "tests/support/GlState.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

void GLAPIENTRY onDebugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei, const GLchar* message,
                               const void*) {
  // Mesa also reports performance notes; only errors are faults.
  if (type == GL_DEBUG_TYPE_ERROR || severity == GL_DEBUG_SEVERITY_HIGH) ADD_FAILURE() << "GL error: " << message;
}

GLFWwindow* create() {
  const HiddenWindow hidden = openHiddenWindow("ka nu tests", true);
  if (hidden.window == nullptr) {
    ADD_FAILURE() << hidden.failure;
    return nullptr;
  }
  // The game binds one vertex array for the whole run; this one is never deleted, as the context
  // outlives every test. The static pointer keeps it reachable for the leak checker.
  [[maybe_unused]] static const VertexArray* const vertexArray = new VertexArray;
  glEnable(GL_DEBUG_OUTPUT);
  glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
  glDebugMessageCallback(onDebugMessage, nullptr);
  initialState();
  // No glfwTerminate at exit: unloading the driver would hide its own
  // allocations from the leak checker's suppressions.
  return hidden.window;
}

}  // namespace

GLFWwindow* window() {
  static GLFWwindow* w = create();
  return w;
}

const GlState& initialState() {
  static const GlState state = GlState::capture();
  return state;
}

}  // namespace testsupport
