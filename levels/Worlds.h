// The three levels: alike but for the waves they raise before the common frame work.
#pragma once

#include "levels/Scene.h"

#include <memory>

// Each update pushes the level's waves with applyWaves(grid, elapsed, dt), then runs Scene::update.
// applyWaves is static so a frame's waves can be replayed on a sheet without the rest of the frame;
// e is the elapsed time before the frame.
class World01 : public Scene {
 public:
  World01(GLFWwindow* window, Renderer& renderer);
  bool update(float dt) override;
  static void applyWaves(WaveGrid& grid, float e, float dt);
};

class World02 : public Scene {
 public:
  World02(GLFWwindow* window, Renderer& renderer);
  bool update(float dt) override;
  static void applyWaves(WaveGrid& grid, float e, float dt);
};

class World03 : public Scene {
 public:
  World03(GLFWwindow* window, Renderer& renderer);
  bool update(float dt) override;
  static void applyWaves(WaveGrid& grid, float e, float dt);
};

// The level of index 0, 1 or 2; nullptr for any other index.
std::unique_ptr<Scene> buildLevel(int index, GLFWwindow* window, Renderer& renderer);
