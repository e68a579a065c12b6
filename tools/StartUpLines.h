// What the game prints at start-up when its three shader programs load cleanly: twelve lines, in order.
#pragma once

#include <string>
#include <vector>

namespace tools {

// The lines without their ends.
inline std::vector<std::string> startUpLines() {
  return {
      "Compiling shader : shader/beam.vs",     "Compiling shader : shader/beam.ps",
      "Compiling shader : shader/beam.gs",     "Linking program",
      "Compiling shader : shader/sun.vs",      "Compiling shader : shader/sun.ps",
      "Compiling shader : shader/sun.gs",      "Linking program",
      "Compiling shader : shader/particle.vs", "Compiling shader : shader/particle.ps",
      "Compiling shader : shader/particle.gs", "Linking program",
  };
}

// The same as console text, each line ended by a newline.
inline std::string startUpText() {
  std::string text;
  for (const std::string& line : startUpLines()) text += line + "\n";
  return text;
}

}  // namespace tools
