// Scene: one level in play and the fixed order of one frame's work.
#pragma once

#include "actors/Goal.h"
#include "actors/InputController.h"
#include "actors/Player.h"
#include "actors/Sun.h"
#include "physics/WaveGrid.h"

struct GLFWwindow;
class Renderer;

class Scene {
 public:
  Scene(GLFWwindow* window, Renderer& renderer, Goal goal);
  virtual ~Scene() = default;

  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Returns true in the frame in which the player gets inside the goal.
  virtual bool update(float dt);
  void draw(GLFWwindow* window);

  Renderer* renderer;
  float elapsed = 0.0f;
  InputController input;
  WaveGrid grid;
  Player player;
  Sun sun;
  Goal goal;
};
