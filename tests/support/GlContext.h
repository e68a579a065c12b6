// Test support: one hidden GLFW window per test process with a real 3.3 core debug context.
#pragma once

#include "tests/support/StdoutCapture.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class Renderer;

namespace testgl {

// The process's hidden window, created on first use with the game's hints plus
// a synchronous debug context; every GL error it reports fails the running test.
// Returns nullptr (after a test failure) when no context can be had.
GLFWwindow* window();

// Fixture for tests that need GL: fails (never skips) without a context. Every test starts
// from the fresh context's state (GlState): the tear-down puts back whatever the test changed,
// and the set-up fails, naming the items, if something changed it after that.
class GlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// For tests of code that feeds gParticles: a fresh store per test, released after it.
class ParticleStoreTest : public GlTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// A program linked from a vertex and a fragment source, in use with attribute 0
// enabled while it lives; a source that fails to compile or link fails the test.
class Program {
 public:
  Program(const char* vertex, const char* fragment);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  GLuint program = 0;
};

// Vertex stage that maps world positions near the origin into clip space unchanged but scaled.
extern const char* const kScaledVertex;
// Fragment stage that paints white.
extern const char* const kWhiteFragment;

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

// The game's Renderer with the real shaders (run from the repository root),
// built with its console lines swallowed. Standard input is fed first, so a
// missing source fails the test instead of waiting for a key.
std::unique_ptr<Renderer> quietRenderer();

// Feeds `text` to standard input (stdin's FILE and fd 0) for the rest of the process.
void feedStdin(const std::string& text);

// A fresh temporary directory made the working directory for the test; restored on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Writes `text` to `relative` (parent folders made as needed).
  void write(const std::string& relative, const std::string& text) const;

  std::string path;

 private:
  std::string previous_;
};

}  // namespace testgl
