// Target: an offscreen colour and depth target that tests draw into and read back.
#pragma once

#include <GL/glew.h>

#include <vector>

namespace testsupport {

// Offscreen RGBA8 colour + depth target of the window's size, bound as the draw
// and read framebuffer while it lives, so pictures do not depend on the window.
// With more than one sample per pixel (as the game's window has) its pixels
// are read after resolveInto a single-sample Target.
class Target {
 public:
  Target(int width = 1366, int height = 768, int samples = 1);
  ~Target();
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  // RGBA bytes of pixel (x, y), y counted from the bottom row.
  std::vector<unsigned char> pixel(int x, int y) const;
  // All pixels, bottom row first.
  std::vector<unsigned char> pixels() const;
  // Averages this target's samples into `single`, a target of the same size.
  void resolveInto(const Target& single) const;

  int width;
  int height;
  GLuint framebuffer = 0;
  GLuint colour = 0;
  GLuint depth = 0;
};

}  // namespace testsupport
