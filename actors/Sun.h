// Sun: the goal's drawn marker, a point fed with its own clock to the "sun" program.
#pragma once

#include "render/VertexBuffer.h"

#include <glm/vec2.hpp>

#include <vector>

class Shader;

class Sun {
 public:
  Sun();

  Sun(const Sun&) = delete;
  Sun& operator=(const Sun&) = delete;
  ~Sun() = default;

  void update(float dt);
  // Draws `points` with the bound "sun" program; sets "iResolution" and "iGlobalTime".
  void draw(const Shader& shader);
  // The same draw given the bound program's name; draw(shader) passes shader.program.
  void drawWith(GLuint program);

  float time = 0.0f;
  std::vector<glm::vec2> points;
  VertexBuffer vertexBuffer;
};
