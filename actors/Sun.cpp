// Sun: the marker's clock and its one-point draw with the "sun" program's uniforms.
#include "actors/Sun.h"

#include "render/Shader.h"

Sun::Sun() { points.emplace_back(1.0f, 1.0f); }

void Sun::update(float dt) { time += dt; }

void Sun::draw(const Shader& shader) { drawWith(shader.program); }

void Sun::drawWith(GLuint program) {
  vertexBuffer.vertices.clear();
  for (const glm::vec2& p : points) vertexBuffer.vertices.emplace_back(p.x, 0.0f, p.y);
  vertexBuffer.upload();
  // Looked up on every draw; a program without them gets -1, which GL ignores.
  const GLint resolution = glGetUniformLocation(program, "iResolution");
  const GLint globalTime = glGetUniformLocation(program, "iGlobalTime");
  // The fixed window size, not queried from the window.
  glUniform2f(resolution, 1366.0f, 768.0f);
  glUniform1f(globalTime, time);
  vertexBuffer.drawArrays(GL_POINTS);
}
