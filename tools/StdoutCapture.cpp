// Shared by the tests and the benchmarks: fd 1 into a temporary file and back, with both streams flushed at each switch.
#include "tools/StdoutCapture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace tools {

StdoutCapture::StdoutCapture() {
  std::cout.flush();
  std::fflush(stdout);
  char name[] = "/tmp/kanu-stdout-XXXXXX";
  int fd = mkstemp(name);
  path_ = name;
  saved_ = dup(1);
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
  std::ifstream in(path_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(path_);
  return text.str();
}

StdoutCapture::~StdoutCapture() { finish(); }

}  // namespace tools
