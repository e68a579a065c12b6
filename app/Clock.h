// The frame clock: monotonic wall time in whole milliseconds (std::clock counts processor time on Linux).
#pragma once

#include <chrono>
#include <cstdint>

inline std::int64_t clockMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
