// WaylandCursor: which cursor readings of a Wayland GLFW are positions in the window's client area.
#pragma once

#include <optional>

struct GLFWwindow;

// A Wayland GLFW reads (0, 0) until the pointer first enters the window, and
// over the border pieces it draws itself the pointer's place on that piece
// (the right border reads about (0, 502)), though it reports only client-area
// positions to the cursor-position callback. The polled position is a
// client-area one exactly when it is the last that callback was given. A
// window on X11 reads true positions everywhere and gets no watch.
class WaylandCursor {
 public:
  // What GLFW's platform query (GLFW 3.4 and later) answers for a Wayland window.
  static constexpr int kWaylandPlatform = 0x00060003;

  // Whether the window is on Wayland. `platform` is the platform query's answer, or nothing where
  // the GLFW in use has no such query (3.3); `glfwVersion` is GLFW's version string. A GLFW 3.4
  // is one library for X11 and Wayland alike, and its version string names both, so only its
  // answer tells; a GLFW 3.3 is built for one of them, which its version string names.
  static bool onWayland(std::optional<int> platform, const char* glfwVersion);

  // Attaches this watch to the window when it is on Wayland, as the GLFW in use tells, whichever
  // GLFW's headers the game was built with; elsewhere does nothing.
  void watch(GLFWwindow* window);
  // Installs this watch as the window's user pointer with its cursor-position
  // callback, whatever the GLFW. It must outlive the window's use.
  void attach(GLFWwindow* window);

  // The watch installed on the window, or null when there is none.
  static const WaylandCursor* of(GLFWwindow* window);

  // A client-area position, as the cursor-position callback reports it.
  void clientMoved(double x, double y);

  // Whether the polled position (x, y) is a client-area one: false until one
  // has been reported, and false while the reading differs from the last.
  bool inClientArea(double x, double y) const;

 private:
  bool reported = false;
  double lastX = 0.0;
  double lastY = 0.0;
};
