// VertexBuffer: a drawable's vec3 vertex list and the one GL buffer object it is uploaded into.
#pragma once

#include <GL/glew.h>
#include <glm/vec3.hpp>

#include <vector>

// Owns one GL buffer name; move-only, so a name is never deleted twice.
// Owners refill `vertices` (clear keeps the storage), then upload and draw.
class VertexBuffer {
 public:
  // Generates the buffer and binds it to GL_ARRAY_BUFFER; needs a current context.
  VertexBuffer();
  ~VertexBuffer();

  VertexBuffer(const VertexBuffer&) = delete;
  VertexBuffer& operator=(const VertexBuffer&) = delete;
  VertexBuffer(VertexBuffer&& other) noexcept;
  VertexBuffer& operator=(VertexBuffer&& other) noexcept;

  // Binds `buffer`, re-specifies its whole store from `vertices` (12 bytes a
  // vertex, GL_DYNAMIC_DRAW) and points attribute 0 at it.
  void upload();
  // glDrawArrays(mode, 0, vertex count).
  void drawArrays(GLenum mode) const;

  std::vector<glm::vec3> vertices;
  GLuint buffer = 0;
};
