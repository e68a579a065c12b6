// Scene: the fixed order of one frame's work that couples the sheet to the player.
#include "levels/Scene.h"

#include "render/ParticleSystem.h"
#include "render/Renderer.h"

#include <iostream>

namespace {

// Lattice units between neighbouring points of the sheet.
constexpr float kSpacing = 0.5f;

}  // namespace

Scene::Scene(GLFWwindow* window, Renderer& renderer, Goal goal)
    : renderer(&renderer),
      // Only the address of the later member `player` is kept here; it is first used in update.
      input(window, &renderer.camera, &renderer, &player),
      grid(kSpacing),
      player(50.0f, 20.0f),
      goal(goal) {}

bool Scene::update(float dt) {
  elapsed = elapsed + dt;
  gParticles->update(dt);
  player.update(dt);
  grid.measureDistances(player.position.x, player.position.y);
  // The camera follows the position before this frame's carry.
  input.update(dt);
  const glm::vec2 carry = grid.settle(dt);
  player.position.x = player.position.x + carry.x;
  player.position.y = player.position.y + carry.y;
  sun.update(dt);
  // The goal test sees the position after the carry.
  const bool won = goal.reached(dt, player.position.x, player.position.y);
  // NOLINTNEXTLINE(performance-avoid-endl): whoever reads the console through a pipe sees the win at once
  if (won) std::cout << "Finished level in: " << elapsed << std::endl;
  return won;
}

void Scene::draw(GLFWwindow* window) { renderer->renderFrame(window, grid, sun); }
