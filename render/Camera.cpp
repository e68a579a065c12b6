// Camera: the fixed projection, the look-at views and their product.
#include "render/Camera.h"

#include <glm/ext/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include <cmath>
#include <numbers>

namespace {

// 90 degree vertical field of view, 16:9, depth 0.1 to 100, clip depth -1 to 1.
glm::mat4 makeProjection() {
  constexpr float fieldOfView = static_cast<float>(std::numbers::pi / 2.0);
  constexpr float halfFieldOfView = fieldOfView / 2.0f;
  constexpr float aspect = 16.0f / 9.0f;
  constexpr float nearPlane = 0.1f;
  constexpr float farPlane = 100.0f;
  // Taken at run time in double and rounded back; comes out as exactly 1.
  const float t = static_cast<float>(std::tan(static_cast<double>(halfFieldOfView)));
  glm::mat4 m(0.0f);
  m[0][0] = 1.0f / (aspect * t);
  m[1][1] = 1.0f / t;
  m[2][2] = -(farPlane + nearPlane) / (farPlane - nearPlane);
  m[2][3] = -1.0f;
  m[3][2] = -(2.0f * farPlane * nearPlane) / (farPlane - nearPlane);
  return m;
}

}  // namespace

Camera::Camera(glm::vec3 eye, glm::vec3 target)
    : eye(eye),
      view(glm::lookAtRH(eye, target, glm::vec3(0.0f, 1.0f, 0.0f))),
      projection(makeProjection()),
      mvp(projection * view),
      initialEye(eye),
      initialTarget(target) {}

void Camera::follow(float x, float y) {
  eye = glm::vec3(x, eye.y, y);
  // Straight down, with world +z as the screen's up.
  view = glm::lookAtRH(eye, eye + glm::vec3(0.0f, -1.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
  mvp = projection * view;
}

void Camera::reAim() { eye = initialEye; }
