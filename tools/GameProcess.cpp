// fork/exec with three pipes, one reader thread that polls standard output and standard error.
#include "tools/GameProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>  // NOLINT(modernize-deprecated-headers): kill() is POSIX, declared here and not in <csignal>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tools {

namespace {

// Copies this process's environment without the names that `extra` sets, then appends `extra`, so
// its entries win. With PATH=/bin here and PATH=/opt in `extra`, only PATH=/opt comes out. Names
// are compared up to the first '='.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> merged;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || x.substr(0, x.find('=')) == name;
    if (!replaced) merged.push_back(entry);
  }
  merged.insert(merged.end(), extra.begin(), extra.end());
  return merged;
}

// What descriptor `fd` of process `pid` ("self": this one) is open on, as /proc names it ("pipe:[inode]").
std::string openFile(const std::string& pid, long fd) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + pid + "/fd/" + std::to_string(fd), error).string();
}

// Whether a thread of a process whose standard input is `pipe` sleeps in a read of that pipe. It is the
// child itself, or a process the child started: Wine runs the Windows game in a process of its own, which
// reads the pipe through a copy of the descriptor. A thread's syscall file holds the call's number, then
// its arguments in hex ("running" while it runs).
bool readsFrom(const std::string& pipe) {
  std::error_code error;
  for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = process.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos || openFile(pid, 0) != pipe) continue;
    std::error_code taskError;
    for (const auto& task : std::filesystem::directory_iterator(process.path() / "task", taskError)) {
      std::ifstream file(task.path() / "syscall");
      long number = -1;
      std::string first;
      if (!(file >> number >> first) || number != SYS_read) continue;
      if (openFile(pid, static_cast<long>(std::strtoul(first.c_str(), nullptr, 16))) == pipe) return true;
    }
  }
  return false;
}

}  // namespace

std::size_t countStartingWith(const std::vector<Line>& lines, const std::string& prefix) {
  std::size_t n = 0;
  for (const Line& line : lines) n += line.text.starts_with(prefix);
  return n;
}

GameProcess::GameProcess(const std::string& program, const std::string& directory,
                         const std::vector<std::string>& environment, const std::vector<int>& closed,
                         const std::vector<int>& unread) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
  // Closed before the fork, so that the child's very first write finds no reader.
  for (const int fd : unread) {
    // A reference, so the -1 lands in the pipe's own array and reaches out_ or err_ below;
    // readLoop and the destructor skip a negative descriptor.
    int& readEnd = fd == 1 ? out[0] : err[0];
    close(readEnd);
    readEnd = -1;
  }
  // Everything exec needs is made before fork: the child only calls async-signal-safe functions.
  std::vector<std::string> env = mergedEnvironment(environment);
  // These pointers lead into the strings of `env`, which must stay unchanged until execve has used
  // them.
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};

  pid_ = fork();
  if (pid_ == 0) {
    // A test that dies (or is killed on a timeout) takes its game with it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The copies dup2 makes do not carry O_CLOEXEC, so they survive the exec while the original
    // pipe ends close by themselves.
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // Only after the dup2 calls, which would open these descriptors again.
    for (const int fd : closed) close(fd);
    // Failures here surface through waitExit as exit codes: 126 for the directory, 127 for the
    // exec. _exit leaves the exit handlers and stdio buffers copied from the parent alone.
    if (chdir(directory.c_str()) != 0) _exit(126);
    execve(path.c_str(), argv, envp.data());
    _exit(127);
  }
  // While the parent held a write end of its own, reads would never reach the end of the stream
  // and readLoop would not finish.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
  if (pid_ < 0) {
    close(in_);
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
    in_ = out_ = err_ = -1;
    return;
  }
  // A child that stops reading its input must not kill us with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  // Started last, because readLoop reads out_ and err_ without a lock.
  reader_ = std::thread([this] { readLoop(); });
}

GameProcess::~GameProcess() {
  if (pid_ > 0 && !status_) {
    kill();
    waitExit(std::chrono::seconds(5));
  }
  // The reader polls out_ and err_, so it has to finish before they are closed.
  if (reader_.joinable()) reader_.join();
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

void GameProcess::onLine(std::function<void(const Line&)> callback) {
  const std::lock_guard lock(mutex_);
  callback_ = std::move(callback);
}

void GameProcess::readLoop() {
  // A stream nobody reads (see `unread`) has ended before it began.
  bool outOpen = out_ >= 0, errOpen = err_ >= 0;
  char buffer[4096];
  while (outOpen || errOpen) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    fds[0].fd = outOpen ? out_ : -1;
    fds[1].fd = errOpen ? err_ : -1;
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      // Taking marks the bytes between the pipe and lines_: once the pipe is empty and nothing is being
      // taken, all the pipe carried is in lines_ (see outputTaken).
      {
        const std::lock_guard lock(mutex_);
        taking_ = true;
      }
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      std::vector<Line> complete;
      std::function<void(const Line&)> callback;
      {
        const std::lock_guard lock(mutex_);
        taking_ = false;
        if (n <= 0) {
          (i == 0 ? outOpen : errOpen) = false;
          continue;
        }
        const Clock::time_point now = Clock::now();
        if (i == 1) {
          errors_.append(buffer, static_cast<std::size_t>(n));
        } else {
          partial_.append(buffer, static_cast<std::size_t>(n));
          std::size_t end = 0;
          while ((end = partial_.find('\n')) != std::string::npos) {
            // The Windows game (under Wine) ends its lines with CR LF.
            const std::size_t length = end > 0 && partial_[end - 1] == '\r' ? end - 1 : end;
            complete.push_back({partial_.substr(0, length), now});
            lines_.push_back(complete.back());
            partial_.erase(0, end + 1);
          }
        }
        callback = callback_;
      }
      changed_.notify_all();
      if (callback)
        for (const Line& line : complete) callback(line);
    }
  }
  Line last;
  std::function<void(const Line&)> callback;
  {
    const std::lock_guard lock(mutex_);
    if (!partial_.empty()) {
      last = {partial_, Clock::now()};
      lines_.push_back(last);
      partial_.clear();
      callback = callback_;
    }
    closed_ = true;
  }
  changed_.notify_all();
  if (callback && !last.text.empty()) callback(last);
}

std::vector<Line> GameProcess::lines() const {
  const std::lock_guard lock(mutex_);
  return lines_;
}

std::string GameProcess::errors() const {
  const std::lock_guard lock(mutex_);
  return errors_;
}

std::optional<Line> GameProcess::waitForLine(std::size_t index, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The end of output also ends the wait, since no further line can come; hence the index is
  // checked again below.
  changed_.wait_for(lock, timeout, [&] { return lines_.size() > index || closed_; });
  if (lines_.size() > index) return lines_[index];
  return std::nullopt;
}

std::optional<Line> GameProcess::waitForPrefix(const std::string& prefix, std::size_t from,
                                               std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  std::optional<Line> found;
  // Runs with the mutex held and rescans from `from` at each wake-up, leaving the match in
  // `found`.
  changed_.wait_for(lock, timeout, [&] {
    for (std::size_t i = from; i < lines_.size(); ++i)
      if (lines_[i].text.starts_with(prefix)) {
        found = lines_[i];
        return true;
      }
    return closed_;
  });
  return found;
}

bool GameProcess::waitForCount(const std::string& prefix, std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, timeout, [&] { return countStartingWith(lines_, prefix) >= count || closed_; });
  return countStartingWith(lines_, prefix) >= count;
}

bool GameProcess::writeStdin(const std::string& text) {
  if (in_ < 0) return false;
  // True only when a single write took the whole text. With SIGPIPE ignored, a closed pipe shows
  // up here as false.
  return write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool GameProcess::waitForStdinRead(std::chrono::milliseconds timeout) {
  const auto end = Clock::now() + timeout;
  const std::string pipe = openFile("self", in_);
  for (;;) {
    if (!running() || pipe.empty()) return false;
    if (readsFrom(pipe) && outputTaken()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool GameProcess::outputTaken() const {
  const std::lock_guard lock(mutex_);
  int pending = 0;
  return out_ < 0 || closed_ || (!taking_ && ioctl(out_, FIONREAD, &pending) == 0 && pending == 0);
}

std::optional<int> GameProcess::waitExit(std::chrono::milliseconds timeout) {
  // waitpid can collect a child only once, so the status is remembered for later calls.
  if (status_ || pid_ <= 0) return status_;
  const auto end = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // A child ended by SIGKILL (9) gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      // The pipes reach their end once the child is gone (unless it left children holding them).
      if (reader_.joinable()) reader_.join();
      return status_;
    }
    // Tested after waitpid, so a timeout of 0 still looks once, which running() relies on.
    if (Clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Not a mere query: when the child has ended, this collects its status and joins the reader.
bool GameProcess::running() { return pid_ > 0 && !waitExit(std::chrono::milliseconds(0)); }

void GameProcess::kill() { signal(SIGKILL); }

// Once the child has been collected its pid may belong to another process, so nothing is sent
// after status_ is set.
bool GameProcess::signal(int number) { return pid_ > 0 && !status_ && ::kill(pid_, number) == 0; }

}  // namespace tools
