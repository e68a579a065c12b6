// Entry of ka nu: window and context, the frame loop with its level sequence, and an orderly shutdown.
#include "app/Clock.h"
#include "app/DisplayConnection.h"
#include "app/GameFlow.h"
#include "app/GlewStart.h"
#include "app/StandardStreams.h"
#include "app/WaylandCursor.h"
#include "levels/Worlds.h"
#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "render/VertexArray.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cstdint>
#include <iostream>
#include <memory>

namespace {

// Runs the game in a window whose context is current; every GL object made
// here is gone when it returns, before GLFW is terminated.
void play(GLFWwindow* window) {
  Renderer renderer;
  std::unique_ptr<Scene> level = buildLevel(0, window, renderer);
  // Bound for the whole run; every draw assumes it.
  const VertexArray vertexArray;

  GameFlow flow;
  std::int64_t previous = clockMillis();
  while (!glfwWindowShouldClose(window)) {
    const std::int64_t now = clockMillis();
    const float dt = frameSeconds(previous, now);
    previous = now;
    flow.chooseRepeat(glfwGetKey(window, GLFW_KEY_R) != 0, glfwGetKey(window, GLFW_KEY_C) != 0);

    switch (flow.next(dt)) {
      case GameFlow::Action::Play:
        flow.played(level->update(dt));
        // Also in the winning pass, so the winning frame stays on screen.
        level->draw(window);
        break;
      case GameFlow::Action::Wait: break;
      case GameFlow::Action::Switch:
        if (std::unique_ptr<Scene> next = buildLevel(flow.levelIndex, window, renderer)) {
          // The new level is installed before the old one is destroyed.
          level = std::move(next);
        } else {
          glfwSetWindowShouldClose(window, 1);
        }
        break;
    }
  }
  // Leaving the scope deletes the vertex array, then the level, then the
  // Renderer (locals go in reverse order); gParticles right after, in main.
}

}  // namespace

int main() {
  openClosedStandardStreams();
  ignoreBrokenPipes();
  if (!glfwInit()) return -1;
  glfwWindowHint(GLFW_SAMPLES, 4);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GL_TRUE);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  GLFWwindow* window = glfwCreateWindow(1366, 768, "ka nu", nullptr, nullptr);
  if (window == nullptr) {
    glfwTerminate();
    return -1;
  }
  glfwMakeContextCurrent(window);
  // Outlives every level's input controller, which asks it about the cursor.
  WaylandCursor waylandCursor;
  waylandCursor.watch(window);

  glewExperimental = GL_TRUE;
  const GLenum glew = glewInit();
  // Shaders and vertex arrays are the first core functions the game needs.
  if (!glewStarted(glew, glCreateShader != nullptr && glGenVertexArrays != nullptr)) {
    std::cout << "Failed to initialize GLEW\n" << std::flush;
    return -1;
  }

  play(window);
  gParticles.reset();
  // A lost compositor ends the loop as a close would, yet it is a failure: status 1, as Xlib
  // gives a game whose X server went away.
  const bool lost = displayConnectionLost();
  glfwTerminate();
  if (lost) {
    std::cout << "Lost the connection to the display\n" << std::flush;
    return 1;
  }
  return 0;
}
