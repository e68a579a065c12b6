// Fixture for the end-to-end tests: the real game binary in the X server of DISPLAY, its window, and the pilot.
#pragma once

#include "tools/GameProcess.h"
#include "tools/Pilot.h"
#include "tools/StartUpLines.h"
#include "tools/Vision.h"
#include "tools/XSession.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

// The pilot and its parts are the product's tools; the tests call them by their plain names.
using namespace tools;

inline std::vector<std::string> texts(const std::vector<Line>& lines) {
  std::vector<std::string> out;
  for (const Line& line : lines) out.push_back(line.text);
  return out;
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x.ok()) << "no X server at DISPLAY"; }

  // Starts `program` in `directory` (with the standard descriptors in `closed` closed, and those in `unread`
  // pipes that nobody reads) and waits for its window, which it then focuses. Its failures are fatal: call it
  // through ASSERT_NO_FATAL_FAILURE, since what follows uses the pilot that a missing window leaves unset.
  void launch(const std::string& directory = KANU_GAME_DIR, const std::vector<std::string>& environment = {},
              const std::vector<int>& closed = {}, const std::vector<int>& unread = {}) {
    game = std::make_unique<GameProcess>(program, directory, environment, closed, unread);
    ASSERT_TRUE(game->started());
    window = showGameWindow(x, windowWait);
    ASSERT_NE(window, 0ul) << "no window titled \"ka nu\" after " << windowWait.count()
                           << " ms; standard error: " << game->errors();
    pilot = std::make_unique<Pilot>(x, *game, window);
  }

  // Waits for the start-up lines; the first frame follows the last of them.
  Clock::time_point loaded() {
    const std::optional<Line> last = pilot->waitForStartUp();
    EXPECT_TRUE(last) << "the start-up did not finish";
    return last ? last->time : Clock::now();
  }

  // Starts the game and, once its first level shows, presses C: every win then goes on to the next level.
  // When the first level began.
  Clock::time_point launchGoingOn() {
    launch();
    if (HasFatalFailure()) return Clock::now();
    const Clock::time_point start = loaded();
    EXPECT_TRUE(pilot->goOn()) << "the first level did not show";
    return start;
  }

  // Wins the level that starts about `start`: its win line, or nothing (and a failure).
  std::optional<Line> win(Clock::time_point start) {
    const std::optional<Line> won = pilot->win(start, 120s);
    EXPECT_TRUE(won) << "the pilot did not win (" << pilot->looks << " looks, " << pilot->sightings
                     << " with the swarm in view)";
    return won;
  }

  // The seconds that a win line reports.
  static double reported(const Line& win) { return std::stod(win.text.substr(std::string(kWinPrefix).size())); }

  // Esc until the game ends; its exit status.
  std::optional<int> quit() { return pilot->quit(); }
  // Esc in the level after the win `win`.
  std::optional<int> quitAfterPause(const Line& win) { return pilot->quitInLevel(win.time + kPause); }

  // A screenshot once the window shows a frame drawn `after` the call.
  Image lookAfter(std::chrono::milliseconds after = 200ms) {
    std::this_thread::sleep_for(after);
    return x.screenshot(window);
  }

  // Waits until the window has shown `count` new frames, each a picture unlike the one before (the sheet's
  // waves and the goal's sparks change every frame): frames seen, not time passed, however loaded the
  // machine. Whether they came within `timeout` while the game ran.
  bool waitForFrames(int count, std::chrono::milliseconds timeout) {
    const Clock::time_point end = Clock::now() + timeout;
    Image last = x.screenshot(window);
    for (int seen = 0; seen < count;) {
      if (Clock::now() >= end || !game->running()) return false;
      Image next = x.screenshot(window);
      if (next.rgb != last.rgb) {
        ++seen;
        last = std::move(next);
      }
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  // What launch() starts: the built game, or whatever runs it in the end (the installed launcher execs it).
  std::string program = KANU_GAME;
  // How long launch() waits for the window.
  std::chrono::milliseconds windowWait = 30s;
  XSession x;
  std::unique_ptr<GameProcess> game;
  std::unique_ptr<Pilot> pilot;
  XWindow window = 0;
};

}  // namespace e2e
