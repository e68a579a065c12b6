// Test support: GlState, the part of the GL context's state that tests and the game's drawing change, read back, compared and put back.
#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

namespace testsupport {

// A snapshot of the context state a test can leave behind: polygon mode, blend, depth,
// culling, scissor, program, vertex array and attribute arrays, buffer and framebuffer
// bindings, viewport, clear values, pixel alignment, line and point size, colour mask.
class GlState {
 public:
  // Reads the current context's state.
  static GlState capture();

  // One line per item that differs from `wanted`: "polygon mode: 6913 6913, want 6914 6914".
  std::vector<std::string> differencesFrom(const GlState& wanted) const;
  // Makes the current context's state this snapshot again.
  void restore() const;

 private:
  // One value list per item, in the order of the item table in GlState.cpp.
  std::vector<std::vector<double>> values_;
};

}  // namespace testsupport
