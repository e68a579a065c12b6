// Reopens closed standard descriptors on the null device; ignores SIGPIPE where there is one.
#include "app/StandardStreams.h"

#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#include <cstdint>

namespace {
// The C runtime reports a bad descriptor through this handler; the default one ends the program.
void ignoreInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned, std::uintptr_t) {}
}  // namespace

// A console program started without a console, or with a stream closed, has
// descriptors that name nothing; the next file the game opens would take one.
void openClosedStandardStreams() {
  const _invalid_parameter_handler previous = _set_invalid_parameter_handler(ignoreInvalidParameter);
  for (int fd = 0; fd <= 2; ++fd) {
    // -1: not open; -2: open on no stream at all.
    if (_get_osfhandle(fd) >= 0) continue;
    const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened >= 0 && opened != fd) {
      _dup2(opened, fd);
      _close(opened);
    }
  }
  _set_invalid_parameter_handler(previous);
}

// Windows has no SIGPIPE: a write to a pipe whose reader went away just fails.
void ignoreBrokenPipes() {}

#else

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

void openClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower descriptors are open by now, so open() returns `fd` itself.
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened > fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

#endif
