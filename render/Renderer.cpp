// Renderer: builds the render state once and composes every frame in a fixed order.
#include "render/Renderer.h"

#include "actors/Sun.h"
#include "physics/WaveGrid.h"
#include "render/ParticleSystem.h"

#include <GLFW/glfw3.h>

namespace {

// The window's ratio, which the particle sprites are kept round with; the
// projection uses 16/9 instead.
constexpr float kWindowAspect = 1366.0f / 768.0f;

}  // namespace

Renderer::Renderer() : camera(glm::vec3(0, 10, 0), glm::vec3(10, 0, 10)) {
  // The new store exists before the old one (if any) goes.
  gParticles = std::make_unique<ParticleSystem>();
  shaders.reserve(4);
  shaders.emplace_back("beam", BlendMode{GL_FUNC_ADD, GL_SRC_ALPHA, GL_SRC_ALPHA}, GL_ALWAYS);
  shaders.emplace_back("sun", BlendMode{GL_FUNC_ADD, GL_ONE, GL_ONE}, GL_ALWAYS);
  shaders.emplace_back("particle", BlendMode{GL_FUNC_ADD, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, GL_ALWAYS);
}

void Renderer::renderFrame(GLFWwindow* window, WaveGrid& grid, Sun& sun) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  const Shader& beam = shaders[0];
  beam.bind();
  GLint location = glGetUniformLocation(beam.program, "MVP");
  // One copy of the matrix goes to all three programs.
  const glm::mat4 mvp = camera.mvp;
  glUniformMatrix4fv(location, 1, GL_FALSE, &mvp[0][0]);
  grid.draw(beam, camera.mvp);

  const Shader& marker = shaders[1];
  marker.bind();
  const GLint camPos = glGetUniformLocation(marker.program, "CAM_POS");
  location = glGetUniformLocation(marker.program, "MVP");
  glUniformMatrix4fv(location, 1, GL_FALSE, &mvp[0][0]);
  glUniform3f(camPos, 0.0f, 0.0f, 8.0f);
  sun.draw(marker);

  const Shader& particle = shaders[2];
  particle.bind();
  location = glGetUniformLocation(particle.program, "MVP");
  const GLint aspect = glGetUniformLocation(particle.program, "uAspectRatio");
  glUniformMatrix4fv(location, 1, GL_FALSE, &mvp[0][0]);
  glUniform1f(aspect, kWindowAspect);
  gParticles->draw();

  glDisableVertexAttribArray(0);
  glDisableVertexAttribArray(1);
  glDisableVertexAttribArray(2);

  glfwSwapBuffers(window);
  glfwPollEvents();
}

void Renderer::setPolygonMode(int mode) {
  polygonMode = mode;
  glPolygonMode(GL_FRONT_AND_BACK, mode == 2 ? GL_LINE : GL_FILL);
}
