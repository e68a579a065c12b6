// Camera: the one viewpoint, looking straight down on the player from a fixed height.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

class Camera {
 public:
  Camera(glm::vec3 eye, glm::vec3 target);

  // Stands above ground point (x, y) = world (x, eye.y, y) and looks straight
  // down, world +z up on the screen.
  void follow(float x, float y);
  // Restores the initial eye; the matrices wait for the next follow.
  void reAim();

  glm::vec3 eye;
  glm::mat4 view;
  glm::mat4 projection;
  glm::mat4 mvp;
  glm::vec3 initialEye;
  glm::vec3 initialTarget;
};
