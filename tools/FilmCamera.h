// FilmCamera: films a window at a steady pace, on a thread and an X connection of its own, while the pilot steers.
#pragma once

#include "tools/Film.h"
#include "tools/XSession.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tools {

class FilmCamera {
 public:
  // Films `window` into `film`, `factor` times smaller, a frame every
  // film.interval(), until stop(). `film` is the camera's until then: look at
  // it only once it has stopped.
  FilmCamera(XWindow window, Film& film, int factor);
  ~FilmCamera() { stop(); }
  FilmCamera(const FilmCamera&) = delete;
  FilmCamera& operator=(const FilmCamera&) = delete;

  void stop();
  // Frames taken so far.
  int taken() const { return taken_; }

 private:
  void run(const std::stop_token& stop, XWindow window, Film& film, int factor);

  std::atomic<int> taken_{0};
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::jthread thread_;
};

}  // namespace tools
