// VertexBuffer: generation, upload and deletion of the one GL buffer.
#include "render/VertexBuffer.h"

#include <utility>

// Copies a CPU vertex list into a GL buffer and draws from it, with the buffer name passed on by
// moves so that one object deletes it.
VertexBuffer::VertexBuffer() {
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
}

VertexBuffer::~VertexBuffer() {
  if (buffer != 0) glDeleteBuffers(1, &buffer);
}

VertexBuffer::VertexBuffer(VertexBuffer&& other) noexcept
    : vertices(std::move(other.vertices)), buffer(std::exchange(other.buffer, 0)) {}

VertexBuffer& VertexBuffer::operator=(VertexBuffer&& other) noexcept {
  if (this != &other) {
    // Must precede the exchange, which overwrites the only copy of the old name.
    if (buffer != 0) glDeleteBuffers(1, &buffer);
    vertices = std::move(other.vertices);
    buffer = std::exchange(other.buffer, 0);
  }
  return *this;
}

void VertexBuffer::upload() {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(glm::vec3)), vertices.data(),
               GL_DYNAMIC_DRAW);
  // Attribute 0 records whichever buffer is bound now, so the bind comes first.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
}

// Counts the list as it stands, not the uploaded store: growing from 4 to 6 vertices without an
// upload would draw 2 the store lacks.
void VertexBuffer::drawArrays(GLenum mode) const { glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size())); }
