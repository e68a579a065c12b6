// kanu_fps: preloaded into the real game, counts its frames at the buffer swap and closes the window after a set time.
//
// Set by the caller (scripts/bench):
//   KANU_FPS_FILE     where "<frames> <seconds>" goes once the measurement is over (unset: no counting)
//   KANU_FPS_WARMUP   seconds after the first swap before counting starts (start-up, the first frames)
//   KANU_FPS_SECONDS  seconds counted; the window's close flag is then raised, as the close button does
//
// libglfw finds glXSwapBuffers with dlsym on its own handle of libGL, which no preloaded library can
// interpose, so the swap is counted at the game's own call of glfwSwapBuffers.
#include <GLFW/glfw3.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

double seconds(const char* name, double fallback) {
  const char* text = std::getenv(name);
  return text == nullptr ? fallback : std::atof(text);
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Count {
  const char* file = std::getenv("KANU_FPS_FILE");
  double warmup = seconds("KANU_FPS_WARMUP", 2.0);
  double span = seconds("KANU_FPS_SECONDS", 8.0);
  double firstSwap = -1.0;
  double from = -1.0;
  long frames = 0;
  bool done = false;

  // Called after every swap; true once the counted span is over.
  bool swapped() {
    const double t = now();
    if (firstSwap < 0.0) firstSwap = t;
    if (from < 0.0) {
      if (t - firstSwap >= warmup) from = t;
      return false;
    }
    ++frames;
    if (t - from < span) return false;
    if (FILE* out = std::fopen(file, "w")) {
      std::fprintf(out, "%ld %.6f\n", frames, t - from);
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
  if (count.swapped()) {
    count.done = true;
    glfwSetWindowShouldClose(window, GLFW_TRUE);
  }
}
