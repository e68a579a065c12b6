// A child process with piped standard streams: its output lines with the time each arrived, its exit status.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tools {

using Clock = std::chrono::steady_clock;

struct Line {
  std::string text;
  // When the reader saw the line's end.
  Clock::time_point time;
};

// How many of `lines` start with `prefix`.
std::size_t countStartingWith(const std::vector<Line>& lines, const std::string& prefix);

class GameProcess {
 public:
  // Starts `program` with no arguments in `directory`. `environment` entries
  // ("NAME=value") are added to, or replace, those of this process. The
  // standard descriptors listed in `closed` (0, 1 or 2) start closed in the child;
  // those in `unread` (1 or 2) are pipes whose read end is closed before it starts.
  GameProcess(const std::string& program, const std::string& directory,
              const std::vector<std::string>& environment = {}, const std::vector<int>& closed = {},
              const std::vector<int>& unread = {});
  // Kills the child if it still runs.
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // The child's process id (-1 when it did not start).
  int pid() const { return pid_; }

  // Called from the reader thread with each standard output line as it comes (set before output matters).
  void onLine(std::function<void(const Line&)> callback);

  // All standard output lines so far (a trailing unterminated piece counts once the stream ends).
  std::vector<Line> lines() const;
  // Everything the child wrote to standard error so far.
  std::string errors() const;
  // Waits until line number `index` (from 0) exists, or `timeout`; returns it.
  std::optional<Line> waitForLine(std::size_t index, std::chrono::milliseconds timeout) const;
  // Waits for the first line from number `from` on that starts with `prefix`.
  std::optional<Line> waitForPrefix(const std::string& prefix, std::size_t from,
                                    std::chrono::milliseconds timeout) const;
  // Waits until `count` lines start with `prefix`; whether they do.
  bool waitForCount(const std::string& prefix, std::size_t count, std::chrono::milliseconds timeout) const;

  // Writes to the child's standard input.
  bool writeStdin(const std::string& text);
  // Waits until a thread of the child (or of a process it started that shares its standard input) sleeps
  // in a read of its standard input (/proc/PID/task/*/syscall), and every line written before is in lines():
  // proof that it waits for input, without guessing how long it would take to go on. Whether that came
  // within `timeout` while the child ran.
  bool waitForStdinRead(std::chrono::milliseconds timeout);
  // The exit code (or 128 + signal) once the child has ended, waiting at most `timeout`.
  std::optional<int> waitExit(std::chrono::milliseconds timeout);
  bool running();
  void kill();
  // Sends `number` (SIGSTOP, SIGCONT, ...) to the child while it runs.
  bool signal(int number);

 private:
  void readLoop();
  // Whether everything the child wrote to standard output so far is in lines_.
  bool outputTaken() const;

  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  std::optional<int> status_;
  std::thread reader_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Line> lines_;
  std::string partial_;
  std::string errors_;
  bool closed_ = false;
  // The reader is between a read of a pipe and the lines it makes of it.
  bool taking_ = false;
  std::function<void(const Line&)> callback_;
};

}  // namespace tools
