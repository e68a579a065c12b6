// The pictures the tool tests share: a scratch file, a GIF read back as a viewer shows it, a test frame, a comparison.
#pragma once

#include "tests/support/ScratchFolder.h"
#include "tools/Image.h"

#include <array>
#include <string>
#include <vector>

namespace tools {

// A file name in a fresh scratch folder, removed with it.
struct ScratchFile {
  testsupport::ScratchFolder scratch{"picture"};
  const std::string folder = scratch.path.string();
  const std::string path = folder + "/picture.png";
};

struct ReadGif {
  int width = 0, height = 0;
  // The pictures a viewer shows, each frame drawn over the one before.
  std::vector<Image> frames;
  std::vector<int> centiseconds;
  // Where each frame's own pixels lie: left, top, width, height.
  std::vector<std::array<int, 4>> areas;
  bool loopsForEver = false;
};

// Reads a GIF back through giflib and composites its frames as a viewer does (no disposal, transparency);
// what cannot be read fails the running test.
ReadGif readGif(const std::string& path);

// The largest difference of any channel of any pixel.
int largestDifference(const Image& a, const Image& b);

// A dark 40 x 30 frame with green stripes and an orange block at (blockX, blockY).
Image stripedFrame(int blockX, int blockY);

}  // namespace tools
