// The console guards in forked children: closed descriptors 0 to 2 end on /dev/null, open ones stay; SIGPIPE ends nothing.
#include "app/StandardStreams.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>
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
      {"none closed", 0b000},      {"standard input", 0b001},  {"standard output", 0b010}, {"standard error", 0b100},
      {"output and error", 0b110}, {"input and error", 0b101}, {"all three", 0b111},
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

// In the child: from SIGPIPE's default, the guard; then standard output becomes a pipe whose read end is closed,
// and the console's writes fail. Exits 0, or the number of the check that failed; SIGPIPE would kill it.
[[noreturn]] void writeToAGoneReader() {
  // Whatever the test runner left it at: a parent's SIG_IGN is inherited.
  std::signal(SIGPIPE, SIG_DFL);
  ignoreBrokenPipes();
  struct sigaction now{};
  if (sigaction(SIGPIPE, nullptr, &now) != 0 || now.sa_handler != SIG_IGN) _exit(1);
  int ends[2];
  if (pipe(ends) != 0) _exit(2);
  close(ends[0]);
  if (write(ends[1], "x", 1) != -1 || errno != EPIPE) _exit(3);
  // The game's own ways to the console: the stream fails and drops the rest, printf reports an error.
  if (dup2(ends[1], 1) != 1) _exit(4);
  std::cout << "Compiling shader : shader/beam.vs\n" << std::flush;
  if (!std::cout.fail()) _exit(5);
  std::cout << "Linking program\n" << std::flush;
  std::printf("a log\n");
  if (std::fflush(stdout) != EOF || errno != EPIPE) _exit(6);
  _exit(0);
}

TEST(StandardStreams, AfterTheGuardAReaderThatWentAwayFailsWritesAndSignalsNothing) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) writeToAGoneReader();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the exit codes of writeToAGoneReader";
}

}  // namespace
