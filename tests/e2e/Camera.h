// Camera: films a window at a steady pace, on a thread and an X connection of its own, while the pilot steers.
#pragma once

#include "tests/e2e/Film.h"
#include "tests/e2e/XSession.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace e2e {

class Camera {
 public:
  // Films `window` into `film`, `factor` times smaller, a frame every
  // film.interval(), until stop(). `film` is the camera's until then: look at
  // it only once it has stopped.
  Camera(XWindow window, Film& film, int factor);
  ~Camera() { stop(); }
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;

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

}  // namespace e2e
