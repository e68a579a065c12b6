// Shared by the tests and the benchmarks: the hidden window's hints, context and GLEW, in the game's order.
#include "testing/HiddenWindow.h"

namespace testsupport {

HiddenWindow openHiddenWindow(const char* title, bool debugContext) {
  HiddenWindow result;
  if (!glfwInit()) {
    result.failure = "glfwInit failed (is DISPLAY set to a running X server?)";
    return result;
  }
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_SAMPLES, 4);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  if (debugContext) glfwWindowHint(GLFW_OPENGL_DEBUG_CONTEXT, GLFW_TRUE);
  GLFWwindow* window = glfwCreateWindow(1366, 768, title, nullptr, nullptr);
  if (window == nullptr) {
    result.failure = "no OpenGL 3.3 core context";
    glfwTerminate();
    return result;
  }
  glfwMakeContextCurrent(window);
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) {
    result.failure = "glewInit failed";
    return result;
  }
  // glewInit probes with calls a core context rejects; that error is GLEW's.
  while (glGetError() != GL_NO_ERROR) {
  }
  result.window = window;
  return result;
}

}  // namespace testsupport
