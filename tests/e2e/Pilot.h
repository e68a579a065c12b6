// The automatic pilot: wins a level of the running game by steering the pointer towards the swarm of sparks it sees.
#pragma once

#include "tests/e2e/Film.h"
#include "tests/e2e/GameProcess.h"
#include "tests/e2e/Image.h"
#include "tests/e2e/Vision.h"
#include "tests/e2e/XSession.h"

#include <chrono>
#include <optional>

namespace e2e {

// Every level starts the player at (50, 20) with its goal at (40, 60).
inline constexpr Vec kStart{50, 20};
inline constexpr Vec kGoal{40, 60};
inline constexpr const char* kWinPrefix = "Finished level in: ";
// After a win the game shows the winning frame for this long before the next level.
inline constexpr std::chrono::milliseconds kPause{3000};

class Pilot {
 public:
  Pilot(XSession& x, GameProcess& game) : x_(x), game_(game) {}

  // Plays the level whose first frame comes at about `start` until the game
  // prints its win, and returns that line; nothing when `timeout` passes or the game ends first.
  std::optional<Line> win(Clock::time_point start, std::chrono::milliseconds timeout);
  // Puts the cursor on the centre, where it asks for no speed.
  void rest();
  // Waits until the window shows the sheet, that is until a level has drawn a
  // frame and so polled the keys once: a key held before then may go unseen.
  bool waitForSheet(std::chrono::milliseconds timeout);

  // The game's window, found by the caller.
  XWindow window = 0;
  // The screenshot, from the last level played, in which the swarm was nearest the player.
  Image picture;
  // The last three seconds of the last level played, eight frames a second at
  // the most, a fifth of the window's size: a few hundred kilobytes as a GIF.
  Film film{std::chrono::seconds(3), std::chrono::milliseconds(125), 5};
  // Screenshots looked at and those with the swarm in view, in the last level played.
  int looks = 0;
  int sightings = 0;

 private:
  XSession& x_;
  GameProcess& game_;
};

// How many lines of `lines` are win messages.
std::size_t countWins(const std::vector<Line>& lines);

}  // namespace e2e
