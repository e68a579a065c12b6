// GlewStart: whether glewInit's result leaves a context the game can draw with.
#pragma once

#include <GL/glew.h>

// True for GLEW_OK, and for GLEW_ERROR_NO_GLX_DISPLAY when the GL entry points
// were loaded anyway: a GLX-built GLEW says that under an EGL context (a Wayland
// GLFW) after it has loaded every core function, only its GLX extras missing.
// `entryPointsLoaded` tells whether a core function the game calls is there.
bool glewStarted(GLenum result, bool entryPointsLoaded);
