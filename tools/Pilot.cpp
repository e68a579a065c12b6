// The pilot's loop: look, estimate where the goal lies, point the cursor there at top speed.
#include "tools/Pilot.h"

#include "tools/FilmCamera.h"

#include "tools/StartUpLines.h"

#include <X11/keysym.h>

#include <cmath>
#include <thread>

namespace tools {

namespace {

// Time between looks: fast enough to correct for the waves, slow enough to leave the game its processor.
constexpr std::chrono::milliseconds kLookInterval{25};
// How long a key is held: long enough to span a frame's key poll.
constexpr std::chrono::milliseconds kKeyHold{500};
// A level has drawn its first frame by this long after it starts.
constexpr std::chrono::milliseconds kFirstFrame{500};
// A swarm this far from the centre (in pixels) or nearer makes a picture worth keeping.
constexpr double kPictureReach = 250.0;
// Half-size (in lattice units) by which each search square grows; the view reaches 10 units up and down.
constexpr double kSearchStep = 8.0;

double length(Vec v) { return std::hypot(v.x, v.y); }

// Corner `n` of the search squares around `centre`, growing by one step every four corners.
Vec searchCorner(Vec centre, int n) {
  static constexpr Vec corners[] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  const int ring = 1 + n / 4;
  const double size = kSearchStep * ring;
  return {centre.x + corners[n % 4].x * size, centre.y + corners[n % 4].y * size};
}

}  // namespace

XWindow showGameWindow(XSession& x, std::chrono::milliseconds wait) {
  const XWindow window = x.findWindow("ka nu", wait);
  if (window != 0) x.focus(window);
  return window;
}

Pilot::Pilot(XSession& x, GameProcess& game, XWindow window) : window(window), x_(x), game_(game) { rest(); }

std::optional<Line> Pilot::waitForStartUp() {
  return game_.waitForLine(startUpLines().size() - 1, std::chrono::minutes(1));
}

bool Pilot::goOn() {
  if (!waitForSheet(std::chrono::seconds(30))) return false;
  x_.holdKey(XK_c, kKeyHold);
  return true;
}

std::optional<int> Pilot::quit() {
  // One press, as a player gives it: a game that misses it must fail the test, not get another.
  x_.holdKey(XK_Escape, kKeyHold);
  return game_.waitExit(std::chrono::seconds(20));
}

std::optional<int> Pilot::quitInLevel(Clock::time_point start) {
  std::this_thread::sleep_until(start + kFirstFrame);
  return quit();
}

bool Pilot::waitForFirstFrame(Clock::time_point start, Clock::time_point end) {
  std::this_thread::sleep_until(start);
  // The window keeps showing the last level's winning frame, swarm and all,
  // until the new level draws its first frame, in which the goal is far out of view.
  while (findSwarm(x_.screenshot(window)).seen) {
    if (Clock::now() >= end || !game_.running()) return false;
    std::this_thread::sleep_for(kLookInterval);
  }
  return true;
}

void Pilot::rest() {
  x_.movePointer(window, static_cast<int>(InputController::kCentreX), static_cast<int>(InputController::kCentreY));
}

bool Pilot::waitForSheet(std::chrono::milliseconds timeout) {
  const Clock::time_point end = Clock::now() + timeout;
  // A frame of the sheet covers a twentieth of the window or more with green lines.
  while (countPixels(x_.screenshot(window), isSheet) < 1366 * 768 / 20) {
    if (Clock::now() >= end || !game_.running()) return false;
    std::this_thread::sleep_for(kLookInterval);
  }
  return true;
}

std::optional<Line> Pilot::win(Clock::time_point start, std::chrono::milliseconds timeout) {
  const std::size_t from = game_.lines().size();
  const Clock::time_point deadline = Clock::now() + timeout;
  picture = Image{};
  film.clear();
  looks = sightings = 0;
  double nearest = kPictureReach;

  rest();
  if (!waitForFirstFrame(start, deadline)) return std::nullopt;
  // Films at half the window's size until the level is won or given up, when it goes out of scope.
  std::optional<FilmCamera> camera;
  if (filming) camera.emplace(window, film, 2);
  // Where the player is believed to be: dead reckoning from the asked
  // velocity, re-anchored on the goal whenever the swarm is in view.
  Vec position = kStart;
  Vec asked;
  Clock::time_point last = Clock::now();
  bool searching = false;
  int corner = 0;
  Vec searchCentre;

  while (Clock::now() < deadline) {
    if (const std::optional<Line> won = game_.waitForPrefix(kWinPrefix, from, std::chrono::milliseconds(0))) {
      rest();
      return won;
    }
    if (!game_.running()) return std::nullopt;

    Image shot = x_.screenshot(window);
    const Clock::time_point now = Clock::now();
    const double seconds = std::chrono::duration<double>(now - last).count();
    last = now;
    position = {position.x + asked.x * seconds, position.y + asked.y * seconds};
    ++looks;

    Vec direction;
    const Swarm swarm = findSwarm(shot);
    if (swarm.seen) {
      ++sightings;
      searching = false;
      direction = groundOffset(swarm.centre);
      position = {kGoal.x - direction.x, kGoal.y - direction.y};
      const double away =
          std::hypot(swarm.centre.x - InputController::kCentreX, swarm.centre.y - InputController::kCentreY);
      if (away < nearest) {
        nearest = away;
        picture = std::move(shot);
      }
    } else {
      Vec toGoal{kGoal.x - position.x, kGoal.y - position.y};
      // Arrived by reckoning without a sight of the goal: the waves carried
      // the player elsewhere, so sweep squares around the believed goal.
      if (!searching && length(toGoal) < 1.0) {
        searching = true;
        corner = 0;
        searchCentre = position;
      }
      if (searching) {
        Vec target = searchCorner(searchCentre, corner);
        if (length({target.x - position.x, target.y - position.y}) < 1.0) target = searchCorner(searchCentre, ++corner);
        toGoal = {target.x - position.x, target.y - position.y};
      }
      direction = toGoal;
    }
    const Vec cursor = cursorFor(direction, kTopSpeed);
    x_.movePointer(window, static_cast<int>(std::lround(cursor.x)), static_cast<int>(std::lround(cursor.y)));
    asked = velocityFor({std::round(cursor.x), std::round(cursor.y)});
    std::this_thread::sleep_for(kLookInterval);
  }
  rest();
  return std::nullopt;
}

}  // namespace tools
