// GlewStart: the one glewInit failure that still leaves a usable context.
#include "app/GlewStart.h"

bool glewStarted(GLenum result, bool entryPointsLoaded) {
  if (result == GLEW_OK) return true;
  return result == GLEW_ERROR_NO_GLX_DISPLAY && entryPointsLoaded;
}
