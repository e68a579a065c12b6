// What the Wayland tests share: the environment their stage sets, and the game's console for failure messages.
#pragma once

#include "tools/GameProcess.h"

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
