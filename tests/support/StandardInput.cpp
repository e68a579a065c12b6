// Standard input fed from a string through a temporary file reopened as stdin.
#include "tests/support/StandardInput.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace testsupport {

void feedStdin(const std::string& text) {
  char name[] = "/tmp/kanu-stdin-XXXXXX";
  int fd = mkstemp(name);
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ADD_FAILURE() << "stdin fixture";
  close(fd);
  if (std::freopen(name, "r", stdin) == nullptr) ADD_FAILURE() << "freopen stdin";
  std::filesystem::remove(name);
}

}  // namespace testsupport
