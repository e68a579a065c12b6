// How many primitives a draw sends down the pipeline, read from a GL_PRIMITIVES_GENERATED query.
#pragma once

#include <GL/glew.h>

#include <utility>

namespace testsupport {

// The points, lines or triangles that reached the primitive stage while `draw()` ran.
template <class Draw>
GLuint primitivesDuring(Draw&& draw) {
  GLuint query = 0, count = 0;
  glGenQueries(1, &query);
  glBeginQuery(GL_PRIMITIVES_GENERATED, query);
  std::forward<Draw>(draw)();
  glEndQuery(GL_PRIMITIVES_GENERATED);
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
  glDeleteQueries(1, &query);
  return count;
}

}  // namespace testsupport
