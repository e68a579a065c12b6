// WaylandCursor: the platform decision, the callback and the client-area decision.
#include "app/WaylandCursor.h"

#include <GLFW/glfw3.h>

#include <cstring>

#ifndef _WIN32
#include <dlfcn.h>

namespace {

// The answer of the GLFW library in use to its platform query, looked up at run time: a game built
// with GLFW 3.3's headers still asks a GLFW 3.4 it runs with, and still starts with a 3.3.
std::optional<int> queriedPlatform() {
  void* const query = dlsym(RTLD_DEFAULT, "glfwGetPlatform");
  if (query == nullptr) return std::nullopt;
  return reinterpret_cast<int (*)()>(query)();
}

}  // namespace
#endif

bool WaylandCursor::onWayland(std::optional<int> platform, const char* glfwVersion) {
  if (platform) return *platform == kWaylandPlatform;
  // "3.3.8 Wayland EGL OSMesa clock_gettime evdev shared"
  return glfwVersion != nullptr && std::strstr(glfwVersion, " Wayland") != nullptr;
}

void WaylandCursor::watch([[maybe_unused]] GLFWwindow* window) {
  // Windows has no Wayland.
#ifndef _WIN32
  if (onWayland(queriedPlatform(), glfwGetVersionString())) attach(window);
#endif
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

bool WaylandCursor::inClientArea(double x, double y) const { return reported && x == lastX && y == lastY; }
