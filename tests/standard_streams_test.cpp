// openClosedStandardStreams in forked children: closed descriptors 0 to 2 end on /dev/null, open ones stay.
#include "app/StandardStreams.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

int openDescriptors() {
  int n = 0;
  DIR* dir = opendir("/proc/self/fd");
  while (dirent* entry = readdir(dir)) n += entry->d_name[0] != '.';
  closedir(dir);
  // Less the one that lists them.
  return n - 1;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// In the child: closes the descriptors of `closed` (bit n for descriptor n), calls the guard and checks every
// standard descriptor. Exits 0, or 10 * descriptor + the number of the check that failed.
[[noreturn]] void checkInChild(unsigned closed) {
  struct stat before[3], null;
  for (int fd = 0; fd <= 2; ++fd)
    if (fstat(fd, &before[fd]) != 0) _exit(10 * fd + 1);
  if (stat("/dev/null", &null) != 0) _exit(2);
  for (int fd = 0; fd <= 2; ++fd)
    if (closed & (1u << fd)) close(fd);
  const int count = openDescriptors();

  openClosedStandardStreams();

  for (int fd = 0; fd <= 2; ++fd) {
    struct stat now;
    if (fstat(fd, &now) != 0) _exit(10 * fd + 3);
    if (closed & (1u << fd)) {
      if (!S_ISCHR(now.st_mode) || now.st_rdev != null.st_rdev) _exit(10 * fd + 4);
      const int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
      if (mode != (fd == 0 ? O_RDONLY : O_WRONLY)) _exit(10 * fd + 5);
    } else if (!sameFile(now, before[fd])) {
      _exit(10 * fd + 6);
    }
  }
  // Nothing beyond the reopened descriptors is left open.
  if (openDescriptors() != count + __builtin_popcount(closed)) _exit(7);
  _exit(0);
}

TEST(StandardStreams, ClosedOnesOpenOnDevNullAndOpenOnesStayAsTheyWere) {
  const struct {
    const char* what;
    unsigned closed;
  } cases[] = {
      {"none closed", 0b000},     {"standard input", 0b001}, {"standard output", 0b010},
      {"standard error", 0b100}, {"output and error", 0b110}, {"input and error", 0b101},
      {"all three", 0b111},
  };
  for (const auto& c : cases) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) checkInChild(c.closed);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << c.what;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.what << ": see the exit codes of checkInChild";
  }
}

}  // namespace
