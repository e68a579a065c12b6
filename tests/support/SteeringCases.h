// The cursor positions and the target velocities the game derives from them, shared by the controller's and the pilot's tests.
#pragma once

#include <glm/vec2.hpp>

namespace testsupport {

struct Steering {
  const char* what;
  // Window pixels from the top-left corner, y growing downwards.
  double x, y;
  glm::vec2 target;
  // 0: exactly.
  float tolerance;
};

inline constexpr Steering kSteering[] = {
    {"the centre", 683, 384, {0, 0}, 0},
    {"76 px right: still in the dead zone", 759, 384, {0, 0}, 0},
    {"77 px right: just out, steers left on the sheet", 760, 384, {-0.752f, 0}, 1e-3f},
    {"77 px up", 683, 307, {0, 0.752f}, 1e-3f},
    {"half the window height up: exactly the top speed", 683, 0, {0, 3.75f}, 0},
    {"the top-left corner, saturated", 0, 0, {3.2688f, 1.8378f}, 1e-3f},
};

}  // namespace testsupport
