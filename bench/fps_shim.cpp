// kanu_fps: preloaded into the real game, parks the pointer, counts its frames at the buffer swap and closes the window after a set time.
//
// Set by the caller (scripts/bench):
//   KANU_FPS_FILE     where "<frames> <seconds> <x0> <y0> <x1> <y1>" goes once the measurement is over:
//                     the pointer's window position at the start and at the end of counting (unset: no counting)
//   KANU_FPS_WARMUP   seconds after the first swap before counting starts (start-up, the first frames)
//   KANU_FPS_SECONDS  seconds counted; the window's close flag is then raised, as the close button does
//
// libglfw finds glXSwapBuffers with dlsym on its own handle of libGL, which no preloaded library can
// interpose, so the swap is counted at the game's own call of glfwSwapBuffers.
#include "actors/InputController.h"

#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

double seconds(const char* name, double fallback) {
  const char* text = std::getenv(name);
  return text == nullptr ? fallback : std::atof(text);
}

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Puts the pointer where it asks for no speed: at the window's centre. A fresh X server leaves it at
// the screen's centre, which steers. glfwSetCursorPos does nothing while the window lacks the focus,
// so the pointer is warped on a connection of our own, to the window's position on the screen plus
// the centre; XSync has the server move it before the next frame reads it.
void park(GLFWwindow* window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  int left = 0;
  int top = 0;
  glfwGetWindowPos(window, &left, &top);
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0,
               left + static_cast<int>(InputController::kCentreX), top + static_cast<int>(InputController::kCentreY));
  XSync(display, False);
  XCloseDisplay(display);
}

struct Count {
  const char* file = std::getenv("KANU_FPS_FILE");
  double warmup = seconds("KANU_FPS_WARMUP", 2.0);
  double span = seconds("KANU_FPS_SECONDS", 8.0);
  double firstSwap = -1.0;
  double from = -1.0;
  long frames = 0;
  // The pointer in window pixels when counting starts.
  double startX = 0.0;
  double startY = 0.0;
  bool done = false;

  // Called after every swap; true once the counted span is over.
  bool swapped(GLFWwindow* window) {
    const double t = now();
    if (firstSwap < 0.0) {
      firstSwap = t;
      park(window);
    }
    if (from < 0.0) {
      if (t - firstSwap < warmup) return false;
      from = t;
      glfwGetCursorPos(window, &startX, &startY);
      return false;
    }
    ++frames;
    if (t - from < span) return false;
    double endX = 0.0;
    double endY = 0.0;
    glfwGetCursorPos(window, &endX, &endY);
    if (FILE* out = std::fopen(file, "w")) {
      std::fprintf(out, "%ld %.6f %.0f %.0f %.0f %.0f\n", frames, t - from, startX, startY, endX, endY);
      std::fclose(out);
    }
    return true;
  }
};

}  // namespace

extern "C" void glfwSwapBuffers(GLFWwindow* window) {
  using Swap = void (*)(GLFWwindow*);
  static const Swap next = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glfwSwapBuffers"));
  static Count count;
  next(window);
  if (count.file == nullptr || count.done) return;
  if (count.swapped(window)) {
    count.done = true;
    glfwSetWindowShouldClose(window, GLFW_TRUE);
  }
}
