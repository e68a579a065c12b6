// VertexArray: the one GL vertex array object the game binds for its whole run.
#pragma once

#include <GL/glew.h>

// Owns one GL vertex array name; move-only, so a name is never deleted twice.
class VertexArray {
 public:
  // Generates the vertex array and binds it; needs a current context.
  VertexArray();
  ~VertexArray();

  VertexArray(const VertexArray&) = delete;
  VertexArray& operator=(const VertexArray&) = delete;
  VertexArray(VertexArray&& other) noexcept;
  VertexArray& operator=(VertexArray&& other) noexcept;

  GLuint name = 0;
};
