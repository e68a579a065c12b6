// InputController: mouse to target velocity, camera follow, and the keys 0 to 3 and Esc, once per frame.
#pragma once

#include <glm/vec2.hpp>

struct GLFWwindow;
class Camera;
class Renderer;
class Player;

class InputController {
 public:
  // The steering rule's constants, fixed to the window's creation size of 1366 x 768 pixels.
  static constexpr double kCentreX = 683.0;
  static constexpr double kCentreY = 384.0;
  // Squared offset (in window heights) below which the cursor does not steer: about 77 px.
  static constexpr float kDeadZone = 0.01f;
  // Offset length beyond which the speed stops growing: half the window height.
  static constexpr float kSaturation = 0.5f;
  // Target speed in lattice units per second per window height of offset; top speed 3.75.
  static constexpr float kSpeed = 7.5f;

  InputController(GLFWwindow* window, Camera* camera, Renderer* renderer, Player* player);

  // The target velocity asked for by the cursor at window pixel (x, y), y
  // growing downwards: along the offset from the centre (left is +x, up is +y).
  static glm::vec2 targetVelocityFor(double x, double y);

  // `dt` is not used. Reads the cursor and keys as of the last event poll.
  void update(float dt);

  GLFWwindow* window;
  Camera* camera;
  Renderer* renderer;
  Player* player;
};
