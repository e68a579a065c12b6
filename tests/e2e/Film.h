// Film: the last seconds of play before a win, kept as scaled-down screenshots for a short animation.
#pragma once

#include "tests/e2e/GameProcess.h"
#include "tests/e2e/Image.h"

#include <chrono>
#include <deque>
#include <string>

namespace e2e {

class Film {
 public:
  // Keeps `length` of play, a frame every `interval` at the most, each `factor` times smaller than the screenshot.
  Film(std::chrono::milliseconds length, std::chrono::milliseconds interval, int factor);

  // Keeps a scaled-down copy of `shot`, taken at `time`, unless the last frame
  // kept is less than `interval` older; forgets frames more than `length` older.
  void offer(const Image& shot, Clock::time_point time);
  void clear() { frames_.clear(); }
  std::size_t size() const { return frames_.size(); }

  // Writes the frames as a looping GIF, each shown until the next was taken and the last for `hold`.
  bool writeGif(const std::string& path, std::chrono::milliseconds hold) const;

 private:
  struct Frame {
    Image image;
    Clock::time_point time;
  };
  std::chrono::milliseconds length_;
  std::chrono::milliseconds interval_;
  int factor_;
  std::deque<Frame> frames_;
};

}  // namespace e2e
