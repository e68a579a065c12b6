// The automatic pilot: wins a level of the running game by steering the pointer towards the swarm of sparks it sees.
#pragma once

#include "tools/Film.h"
#include "tools/GameProcess.h"
#include "tools/Image.h"
#include "tools/Vision.h"
#include "tools/XSession.h"

#include <chrono>
#include <optional>

namespace tools {

// Every level starts the player at (50, 20) with its goal at (40, 60).
inline constexpr Vec kStart{50, 20};
inline constexpr Vec kGoal{40, 60};
inline constexpr const char* kWinPrefix = "Finished level in: ";
// After a win the game shows the winning frame for this long before the next level.
inline constexpr std::chrono::milliseconds kPause{3000};

// The game's window once it shows, `wait` at the most, with the keyboard focus; 0 when it does not show.
XWindow showGameWindow(XSession& x, std::chrono::milliseconds wait = std::chrono::seconds(30));

class Pilot {
 public:
  // Takes the pointer in the game's `window` and rests it there.
  Pilot(XSession& x, GameProcess& game, XWindow window);

  // Waits, a minute at the most, for the last line of the game's start-up, right after which the first level starts.
  std::optional<Line> waitForStartUp();
  // Once the first level shows, presses C: every win then goes on to the next
  // level. False, and no key pressed, when no level shows within 30 s.
  bool goOn();
  // Plays the level whose first frame comes at about `start` until the game
  // prints its win, and returns that line; nothing when `timeout` passes or the game ends first.
  std::optional<Line> win(Clock::time_point start, std::chrono::milliseconds timeout);
  // From `start` on, waits until the last level's winning frame has left the
  // window; false when `end` passes or the game ends first.
  bool waitForFirstFrame(Clock::time_point start, Clock::time_point end);
  // Puts the cursor on the centre, where it asks for no speed.
  void rest();
  // Waits until the window shows the sheet, that is until a level has drawn a
  // frame and so polled the keys once: a key held before then may go unseen.
  bool waitForSheet(std::chrono::milliseconds timeout);
  // Holds Esc once (long enough to span a frame's key poll) and waits for the game to end; its exit status.
  std::optional<int> quit();
  // Esc in the level that starts about `start`: during the pause after a win
  // the game reads no keys, only once the next level has drawn its first frame.
  std::optional<int> quitInLevel(Clock::time_point start);

  // The game's window.
  const XWindow window;
  // The screenshot, from the last level played, in which the swarm was nearest the player.
  Image picture;
  // The last second and a half of the last level played, a frame every 60 ms
  // (about seventeen a second) at half the window's size, filmed by a FilmCamera
  // beside the looks: under 2 MiB as a GIF, whose every frame of the moving
  // sheet costs some 70 kB.
  Film film{std::chrono::milliseconds(1500), std::chrono::milliseconds(60)};
  // Whether win() films at all: off, the play has the processor to itself.
  bool filming = false;
  // Screenshots looked at and those with the swarm in view, in the last level played.
  int looks = 0;
  int sightings = 0;

 private:
  XSession& x_;
  GameProcess& game_;
};

}  // namespace tools
