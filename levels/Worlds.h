// The three levels: alike but for the waves they raise before the common frame work.
#pragma once

#include "levels/Scene.h"

#include <memory>

class World01 : public Scene {
 public:
  World01(GLFWwindow* window, Renderer& renderer);
  bool update(float dt) override;
};

class World02 : public Scene {
 public:
  World02(GLFWwindow* window, Renderer& renderer);
  bool update(float dt) override;
};

class World03 : public Scene {
 public:
  World03(GLFWwindow* window, Renderer& renderer);
  bool update(float dt) override;
};

// The level of index 0, 1 or 2; nullptr for any other index.
std::unique_ptr<Scene> buildLevel(int index, GLFWwindow* window, Renderer& renderer);
