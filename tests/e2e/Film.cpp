// Film: frames kept at a steady pace over a sliding window of time, and their delays as a GIF sees them.
#include "tests/e2e/Film.h"

#include "tests/e2e/Gif.h"

#include <vector>

namespace e2e {

Film::Film(std::chrono::milliseconds length, std::chrono::milliseconds interval, int factor)
    : length_(length), interval_(interval), factor_(factor) {}

void Film::offer(const Image& shot, Clock::time_point time) {
  if (!frames_.empty() && time - frames_.back().time < interval_) return;
  frames_.push_back({shrink(shot, factor_), time});
  while (time - frames_.front().time > length_) frames_.pop_front();
}

bool Film::writeGif(const std::string& path, std::chrono::milliseconds hold) const {
  if (frames_.empty()) return false;
  // Each frame's start in centiseconds from the first, rounded, so the delays add up to the time filmed.
  const auto start = [&](std::size_t i) {
    const Clock::duration since = i < frames_.size() ? frames_[i].time - frames_.front().time
                                                     : frames_.back().time - frames_.front().time + hold;
    return static_cast<int>(std::chrono::round<std::chrono::duration<int, std::centi>>(since).count());
  };
  std::vector<Image> images;
  std::vector<int> centiseconds;
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    images.push_back(frames_[i].image);
    centiseconds.push_back(start(i + 1) - start(i));
  }
  return e2e::writeGif(images, centiseconds, path);
}

}  // namespace e2e
