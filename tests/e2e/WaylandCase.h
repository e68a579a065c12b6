// What the Wayland tests share: the environment their stage sets, and the game's console for failure messages.
#pragma once

#include "tools/GameProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace e2e {

// The variable's value, or empty when it is unset.
inline std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// What the game printed, a line each.
inline std::string printed(const tools::GameProcess& game) {
  std::string text;
  for (const tools::Line& line : game.lines()) text += line.text + "\n";
  return text;
}

}  // namespace e2e

// In a test body: a plain ctest names no compositor, and the test skips with the reason; the stage
// that starts one sets KANU_WAYLAND_REQUIRED, where a missing compositor is a failure.
#define KANU_SKIP_WITHOUT_COMPOSITOR()                                                                          \
  if (::e2e::environment("WAYLAND_DISPLAY").empty()) {                                                          \
    ASSERT_TRUE(::e2e::environment("KANU_WAYLAND_REQUIRED").empty())                                            \
        << "no Wayland compositor named in WAYLAND_DISPLAY, which this stage was to provide";                   \
    GTEST_SKIP() << "no Wayland compositor named in WAYLAND_DISPLAY (scripts/test's wayland stage starts one)"; \
  }
