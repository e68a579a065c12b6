// The three levels' wave schedules; e is the elapsed time before this frame's dt.
#include "levels/Worlds.h"

namespace {

using Physics::Ring;
using Physics::RingPair;
using Physics::Swell;

// Every level's goal: centre (40, 60), radius 2.
Goal levelGoal() { return Goal{glm::vec2(40.0f, 60.0f), 2.0f}; }

}  // namespace

World01::World01(GLFWwindow* window, Renderer& renderer) : Scene(window, renderer, levelGoal()) {}
World02::World02(GLFWwindow* window, Renderer& renderer) : Scene(window, renderer, levelGoal()) {}
World03::World03(GLFWwindow* window, Renderer& renderer) : Scene(window, renderer, levelGoal()) {}

bool World01::update(float dt) {
  applyWaves(grid, elapsed, dt);
  return Scene::update(dt);
}

bool World02::update(float dt) {
  applyWaves(grid, elapsed, dt);
  return Scene::update(dt);
}

bool World03::update(float dt) {
  applyWaves(grid, elapsed, dt);
  return Scene::update(dt);
}

// One ring spreading at one unit per second while 1 < e < 30.5.
void World01::applyWaves(WaveGrid& grid, float e, float dt) {
  if (e > 1.0f && e < 30.5f) grid.applyWave(Ring{glm::vec2(50.1f, 50.1f), e}, dt);
}

// A sinusoidal wave whose phase grows by one radian per second, always.
void World02::applyWaves(WaveGrid& grid, float e, float dt) { grid.applyWave(Swell{glm::vec2(80.1f, 50.1f), e}, dt); }

// Two rings at 1.2 units per second from the start; from e > 4.5 a faster
// pair follows from the same centres, starting at radius 1.8.
void World03::applyWaves(WaveGrid& grid, float e, float dt) {
  const glm::vec2 a(50.1f, 50.1f);
  const glm::vec2 b(30.1f, 45.1f);
  const RingPair slow{Ring{a, e * 1.2f}, Ring{b, e * 1.2f}};
  if (e > 4.5f) {
    const float r = e * 1.4f - 4.5f;
    // Both pairs in one pass; the rings about each centre share its distances.
    grid.applyRingPairs(slow, RingPair{Ring{a, r}, Ring{b, r}}, dt);
  } else {
    grid.applyWave(slow, dt);
  }
}

std::unique_ptr<Scene> buildLevel(int index, GLFWwindow* window, Renderer& renderer) {
  switch (index) {
    case 0: return std::make_unique<World01>(window, renderer);
    case 1: return std::make_unique<World02>(window, renderer);
    case 2: return std::make_unique<World03>(window, renderer);
    default: return nullptr;
  }
}
