// FrameFences: the interposed clear, draw call and swap of kanu_bench, passing straight through unless a FrameFences is armed.
#include "bench/FrameFences.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <dlfcn.h>

#include <chrono>

namespace bench {
namespace {

FrameFences* gArmed = nullptr;

// The library's own entry point of `name`, the one this executable's definition hides.
template <class Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

void FrameFences::arm() { gArmed = this; }
void FrameFences::disarm() {
  if (gArmed == this) gArmed = nullptr;
}

double FrameFences::now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace bench

using bench::FrameFences;
using bench::gArmed;

// The frame's first GL call: nothing is queued before it, and its fence keeps the clear's work out
// of the CPU work that follows.
extern "C" void glClear(GLbitfield mask) {
  static const auto real = bench::next<void (*)(GLbitfield)>("glClear");
  if (gArmed == nullptr) {
    real(mask);
    return;
  }
  const double start = FrameFences::now();
  real(mask);
  glFinish();
  gArmed->clearedAt = FrameFences::now();
  gArmed->parts.clear += gArmed->clearedAt - start;
}

// Only the sheet draws lines; the marker and the particles draw points and go untimed.
extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  static const auto real = bench::next<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
  if (gArmed == nullptr || mode != GL_LINES) {
    real(mode, first, count);
    return;
  }
  // The fence takes whatever the upload left queued into the CPU work.
  glFinish();
  const double start = FrameFences::now();
  gArmed->parts.cpuWork += start - gArmed->clearedAt;
  real(mode, first, count);
  glFinish();
  gArmed->parts.sheetDraw += FrameFences::now() - start;
}

extern "C" void glfwSwapBuffers(GLFWwindow* window) {
  static const auto real = bench::next<void (*)(GLFWwindow*)>("glfwSwapBuffers");
  if (gArmed == nullptr) {
    real(window);
    return;
  }
  // The marker and the particles finish before the swap is timed.
  glFinish();
  const double start = FrameFences::now();
  real(window);
  glFinish();
  gArmed->parts.swap += FrameFences::now() - start;
}
