// Film: the last seconds of play before a win, kept as frames in a ring for a short animation.
#pragma once

#include "tools/GameProcess.h"
#include "tools/Image.h"

#include <chrono>
#include <string>
#include <vector>

namespace tools {

class Film {
 public:
  // Keeps `length` of play, a frame taken every `interval` (which sizes the ring).
  Film(std::chrono::milliseconds length, std::chrono::milliseconds interval);

  // Keeps a copy of `frame`, taken at `time`, and forgets frames more than
  // `length` older, or the oldest when the ring is full. The ring is sized at
  // the first frame: later ones of that size allocate nothing.
  void keep(const Image& frame, Clock::time_point time);
  void clear() { count_ = 0; }
  std::size_t size() const { return count_; }
  std::chrono::milliseconds interval() const { return interval_; }

  // Writes the frames as a looping GIF, each shown until the next was taken and the last for `hold`.
  bool writeGif(const std::string& path, std::chrono::milliseconds hold) const;

 private:
  struct Frame {
    Image image;
    Clock::time_point time;
  };
  // The i-th frame kept, oldest first.
  const Frame& at(std::size_t i) const { return ring_[(first_ + i) % ring_.size()]; }

  std::chrono::milliseconds length_;
  std::chrono::milliseconds interval_;
  std::vector<Frame> ring_;
  std::size_t first_ = 0, count_ = 0;
};

}  // namespace tools
