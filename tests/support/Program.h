// Program: a test's own small shader program, and the two stages most tests draw with.
#pragma once

#include <GL/glew.h>

namespace testsupport {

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

}  // namespace testsupport
