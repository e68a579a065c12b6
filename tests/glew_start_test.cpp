// GlewStart: which glewInit results the game starts with, and which stay failures.
#include "app/GlewStart.h"

#include <gtest/gtest.h>

namespace {

// One glewInit result with the state of the entry points, and whether glewStarted must accept the
// pair.
struct Start {
  const char* what;
  GLenum result;
  bool entryPointsLoaded;
  bool started;
};

// The two rows for the missing GLX display differ only in the entry points, so these decide there.
// The last three have them loaded and still fail.
constexpr Start kStarts[] = {
    {"GLEW_OK", GLEW_OK, true, true},
    {"no GLX display, entry points loaded (an EGL context)", GLEW_ERROR_NO_GLX_DISPLAY, true, true},
    {"no GLX display and no entry points", GLEW_ERROR_NO_GLX_DISPLAY, false, false},
    {"no GL version (no current context)", GLEW_ERROR_NO_GL_VERSION, true, false},
    {"GL 1.0 only", GLEW_ERROR_GL_VERSION_10_ONLY, true, false},
    {"GLX 1.1 only", GLEW_ERROR_GLX_VERSION_11_ONLY, true, false},
};

TEST(GlewStart, OnlyGlewOkAndAnEntryPointLoadingEglContextStart) {
  for (const Start& s : kStarts) EXPECT_EQ(glewStarted(s.result, s.entryPointsLoaded), s.started) << s.what;
}

}  // namespace
