// Shared by the tests and the benchmarks: a hidden 1366 x 768 GLFW window with a current OpenGL 3.3 core context.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <string>

namespace testsupport {

// An open hidden window; window == nullptr, with `failure` saying why, when no context could be had.
struct HiddenWindow {
  GLFWwindow* window = nullptr;
  std::string failure;
};

// glfwInit; the game's hints (4 samples, 3.3 core, forward-compatible), hidden, plus a debug
// context when asked; the window made current; GLEW loaded with glewExperimental and the GL error
// its probing leaves cleared. The caller binds its own VertexArray, as the game does, for as long
// as it draws. Nothing is torn down on failure but GLFW itself: the caller decides when to
// terminate it.
HiddenWindow openHiddenWindow(const char* title, bool debugContext);

}  // namespace testsupport
