// The test process's hidden window: a real 3.3 core debug context, made once, on which every GL error fails the running test.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

namespace testsupport {

class GlState;

// The process's hidden window, created on first use with the game's hints plus
// a synchronous debug context; every GL error it reports fails the running test.
// Returns nullptr (after a test failure) when no context can be had.
GLFWwindow* window();

// The state every GL test starts from: the fresh context with the game's one vertex array bound,
// read once right after the window was made.
const GlState& initialState();

}  // namespace testsupport
