// Animations of screenshots written as looping GIF files: libimagequant picks each frame's palette, giflib writes them.
#pragma once

#include "tools/Image.h"

#include <string>
#include <vector>

namespace tools {

// Writes `frames` (all of one size) as a GIF that loops for ever, frame i shown
// for `centiseconds[i]`. Each frame has a palette of its own (libimagequant's),
// so small bright details keep their colour. After the first, each frame
// redraws only the rectangle around the pixels that differ by more than
// kGifKept in some channel from what the viewer shows, so the picture shown
// never strays further than that from the frame.
// False when the frames do not fit together or the file cannot be written.
bool writeGif(const std::vector<Image>& frames, const std::vector<int>& centiseconds, const std::string& path);

// The largest difference per channel that a later frame leaves as shown.
inline constexpr int kGifKept = 3;

}  // namespace tools
