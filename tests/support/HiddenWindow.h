// Test and benchmark support: a hidden 1366 x 768 GLFW window with a current OpenGL 3.3 core context.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <string>

namespace testgl {

// An open hidden window and the one vertex array bound for the whole run, as the game binds it;
// window == nullptr, with `failure` saying why, when no context could be had.
struct HiddenWindow {
  GLFWwindow* window = nullptr;
  GLuint vertexArray = 0;
  std::string failure;
};

// glfwInit; the game's hints (4 samples, 3.3 core, forward-compatible), hidden, plus a debug
// context when asked; the window made current; GLEW loaded with glewExperimental and the GL error
// its probing leaves cleared; a vertex array generated and bound. Nothing is torn down on failure
// but GLFW itself: the caller decides when to terminate it.
HiddenWindow openHiddenWindow(const char* title, bool debugContext);

}  // namespace testgl
