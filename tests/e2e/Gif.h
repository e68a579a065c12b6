// Animations of screenshots written as looping GIF files through giflib.
#pragma once

#include "tests/e2e/Image.h"

#include <string>
#include <vector>

namespace e2e {

// Writes `frames` (all of one size) as a GIF that loops for ever, frame i shown
// for `centiseconds[i]`. All frames share one palette of 31 colours (giflib's
// median cut); after the first, each frame redraws only the pixels that change.
// False when the frames do not fit together or the file cannot be written.
bool writeGif(const std::vector<Image>& frames, const std::vector<int>& centiseconds, const std::string& path);

}  // namespace e2e
