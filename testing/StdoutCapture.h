// Shared by the tests and the benchmarks: standard output redirected into a string for a while.
#pragma once

#include <string>

namespace testsupport {

// Redirects standard output (fd 1) into a string until finish().
class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;
  std::string finish();

 private:
  int saved_ = -1;
  std::string path_;
  bool done_ = false;
};

}  // namespace testsupport
