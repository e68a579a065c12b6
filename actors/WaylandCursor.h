// WaylandCursor: which cursor readings of a Wayland GLFW are positions in the window's client area.
#pragma once

struct GLFWwindow;

// A Wayland GLFW reads (0, 0) until the pointer first enters the window, and
// over the border pieces it draws itself the pointer's place on that piece
// (the right border reads about (0, 502)), though it reports only client-area
// positions to the cursor-position callback. The polled position is a
// client-area one exactly when it is the last that callback was given. An
// X11 GLFW reads true positions everywhere and gets no watch.
class WaylandCursor {
 public:
  // Whether GLFW's version string names a Wayland build (GLFW 3.3 has no platform query).
  static bool waylandBuild(const char* glfwVersion);

  // Under a Wayland GLFW, attaches this watch to the window; under any other, does nothing.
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
