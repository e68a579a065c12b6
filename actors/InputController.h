// InputController: mouse to target velocity, camera follow, and the keys 0 to 3 and Esc, once per frame.
#pragma once

struct GLFWwindow;
class Camera;
class Renderer;
class Player;

class InputController {
 public:
  InputController(GLFWwindow* window, Camera* camera, Renderer* renderer, Player* player);

  // `dt` is not used. Reads the cursor and keys as of the last event poll.
  void update(float dt);

  GLFWwindow* window;
  Camera* camera;
  Renderer* renderer;
  Player* player;
};
