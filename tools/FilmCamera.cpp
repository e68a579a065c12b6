// FilmCamera: grabs through shared memory on a fixed schedule, shrinks and keeps the frames in the film's ring.
#include "tools/FilmCamera.h"

namespace tools {

FilmCamera::FilmCamera(XWindow window, Film& film, int factor)
    : thread_([this, window, &film, factor](const std::stop_token& stop) { run(stop, window, film, factor); }) {}

void FilmCamera::stop() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  thread_.join();
}

void FilmCamera::run(const std::stop_token& stop, XWindow window, Film& film, int factor) {
  // Xlib connections are not shared between threads.
  XSession x;
  if (!x.ok()) return;
  Image shot;
  Clock::time_point due = Clock::now();
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (x.grab(window, shot, factor)) {
      film.keep(shot, Clock::now());
      ++taken_;
    }
    // A fixed schedule, so the frames come evenly; after a stall it starts afresh rather than rush.
    due += film.interval();
    if (due < Clock::now()) due = Clock::now();
    wake_.wait_until(lock, stop, due, [] { return false; });
  }
}

}  // namespace tools
