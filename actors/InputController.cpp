// InputController: the cursor's offset from the window centre steers; keys switch modes and close.
#include "actors/InputController.h"

#include "actors/Player.h"
#include "app/WaylandCursor.h"
#include "render/Camera.h"
#include "render/Renderer.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>

namespace {

// The normalisers of the offsets, for the window's creation size.
constexpr float kWidth = 1366.0f;
constexpr float kHeight = 768.0f;
constexpr float kAspect = 1366.0f / 768.0f;

bool held(GLFWwindow* window, int key) { return glfwGetKey(window, key) != 0; }

}  // namespace

InputController::InputController(GLFWwindow* window, Camera* camera, Renderer* renderer, Player* player)
    : window(window), camera(camera), renderer(renderer), player(player) {}

glm::vec2 InputController::targetVelocityFor(double x, double y) {
  // Offsets in window heights: v positive above the centre, h positive left of it.
  const float v = static_cast<float>(kCentreY - y) / kHeight;
  const float h = static_cast<float>(kCentreX - x) / kWidth * kAspect;
  const float lengthSq = v * v + h * h;
  if (lengthSq < kDeadZone) return glm::vec2(0.0f, 0.0f);
  const float length = static_cast<float>(std::sqrt(static_cast<double>(lengthSq)));
  const float speed = std::min(length, kSaturation) * kSpeed;
  return glm::vec2((speed * h) / length, (speed * v) / length);
}

void InputController::update(float) {
  double x = 0.0;
  double y = 0.0;
  glfwGetCursorPos(window, &x, &y);
  // A Wayland GLFW's reading that is no client-area position steers as the centre does: not at all.
  const WaylandCursor* wayland = WaylandCursor::of(window);
  if (wayland != nullptr && !wayland->inClientArea(x, y)) {
    x = kCentreX;
    y = kCentreY;
  }
  player->targetVelocity = targetVelocityFor(x, y);

  camera->follow(player->position.x, player->position.y);

  if (held(window, GLFW_KEY_1)) {
    renderer->setPolygonMode(2);
  } else if (held(window, GLFW_KEY_2)) {
    renderer->setPolygonMode(0);
  } else if (held(window, GLFW_KEY_3)) {
    renderer->setPolygonMode(1);
  }

  if (held(window, GLFW_KEY_0)) camera->reAim();
  if (held(window, GLFW_KEY_ESCAPE)) glfwSetWindowShouldClose(window, 1);
}
