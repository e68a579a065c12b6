// WaylandCursor: the version-string test, the callback and the client-area decision.
#include "actors/WaylandCursor.h"

#include <GLFW/glfw3.h>

#include <cstring>

// Ties a window to its watch through GLFW's user pointer, which lets a callback that captures
// nothing find the object, and later compares polled readings with the last position that callback
// delivered.
bool WaylandCursor::waylandBuild(const char* glfwVersion) {
  // "3.3.8 Wayland EGL OSMesa clock_gettime evdev shared"
  return glfwVersion != nullptr && std::strstr(glfwVersion, " Wayland") != nullptr;
}

void WaylandCursor::watch(GLFWwindow* window) {
  if (waylandBuild(glfwGetVersionString())) attach(window);
}

void WaylandCursor::attach(GLFWwindow* window) {
  glfwSetWindowUserPointer(window, this);
  glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) {
    static_cast<WaylandCursor*>(glfwGetWindowUserPointer(w))->clientMoved(x, y);
  });
}

const WaylandCursor* WaylandCursor::of(GLFWwindow* window) {
  return static_cast<const WaylandCursor*>(glfwGetWindowUserPointer(window));
}

void WaylandCursor::clientMoved(double x, double y) {
  reported = true;
  lastX = x;
  lastY = y;
}

// Until a first report lastX and lastY hold 0, so without `reported` a polled (0, 0) would match
// them.
bool WaylandCursor::inClientArea(double x, double y) const { return reported && x == lastX && y == lastY; }
