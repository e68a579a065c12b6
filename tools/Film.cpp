// Film: a ring of frames over a sliding window of time, and their delays as a GIF sees them.
#include "tools/Film.h"

#include "tools/Gif.h"

#include <vector>

namespace tools {

Film::Film(std::chrono::milliseconds length, std::chrono::milliseconds interval)
    : length_(length), interval_(interval) {}

void Film::keep(const Image& frame, Clock::time_point time) {
  // The frames the length holds at this pace, and one to spare for a frame taken late.
  const std::size_t slots = static_cast<std::size_t>(length_ / interval_) + 2;
  if (ring_.size() != slots) {
    ring_.assign(slots, Frame{frame, time});
    first_ = count_ = 0;
  }
  if (count_ == ring_.size()) {
    first_ = (first_ + 1) % ring_.size();
    --count_;
  }
  Frame& kept = ring_[(first_ + count_) % ring_.size()];
  // A copy into the pixels the slot already has.
  kept.image.width = frame.width;
  kept.image.height = frame.height;
  kept.image.rgb.assign(frame.rgb.begin(), frame.rgb.end());
  kept.time = time;
  ++count_;
  while (time - at(0).time > length_) {
    first_ = (first_ + 1) % ring_.size();
    --count_;
  }
}

bool Film::writeGif(const std::string& path, std::chrono::milliseconds hold) const {
  if (count_ == 0) return false;
  // Each frame's start in centiseconds from the first, rounded, so the delays add up to the time filmed.
  const auto start = [&](std::size_t i) {
    const Clock::duration since = i < count_ ? at(i).time - at(0).time : at(count_ - 1).time - at(0).time + hold;
    return static_cast<int>(std::chrono::round<std::chrono::duration<int, std::centi>>(since).count());
  };
  std::vector<Image> images;
  std::vector<int> centiseconds;
  for (std::size_t i = 0; i < count_; ++i) {
    images.push_back(at(i).image);
    centiseconds.push_back(start(i + 1) - start(i));
  }
  return tools::writeGif(images, centiseconds, path);
}

}  // namespace tools
