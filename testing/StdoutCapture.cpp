// Shared by the tests and the benchmarks: fd 1 into a temporary file and back, with both streams flushed at each switch.
#include "testing/StdoutCapture.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

namespace testsupport {

StdoutCapture::StdoutCapture() : saved_(dup(1)) {
  std::cout.flush();
  std::fflush(stdout);
  char name[] = "/tmp/kanu-stdout-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0 || saved_ < 0) {
    const int error = errno;
    if (fd >= 0) {
      close(fd);
      std::remove(name);
    }
    if (saved_ >= 0) close(saved_);
    throw std::system_error(error, std::generic_category(), "StdoutCapture: no temporary file or spare descriptor");
  }
  path_ = name;
  dup2(fd, 1);
  close(fd);
}

std::string StdoutCapture::finish() {
  if (done_) return {};
  done_ = true;
  std::cout.flush();
  std::fflush(stdout);
  dup2(saved_, 1);
  close(saved_);
  const std::ifstream in(path_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(path_);
  return text.str();
}

StdoutCapture::~StdoutCapture() { finish(); }

}  // namespace testsupport
