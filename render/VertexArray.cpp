// VertexArray: generation, binding and deletion of the one GL vertex array.
#include "render/VertexArray.h"

#include <utility>

VertexArray::VertexArray() {
  glGenVertexArrays(1, &name);
  glBindVertexArray(name);
}

VertexArray::~VertexArray() {
  if (name != 0) glDeleteVertexArrays(1, &name);
}

VertexArray::VertexArray(VertexArray&& other) noexcept : name(std::exchange(other.name, 0)) {}

VertexArray& VertexArray::operator=(VertexArray&& other) noexcept {
  if (this != &other) {
    if (name != 0) glDeleteVertexArrays(1, &name);
    name = std::exchange(other.name, 0);
  }
  return *this;
}
