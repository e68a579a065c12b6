// GameFlow: repeat flag, pause and level index of the frame loop.
#include "app/GameFlow.h"

#include <algorithm>

namespace {

// Seconds the winning frame stays on screen before the next level.
constexpr float kPause = 3.0f;
// Longest frame handed to a level, in milliseconds.
constexpr std::int64_t kLongestFrame = 250;

}  // namespace

float frameSeconds(std::int64_t previous, std::int64_t now) {
  const std::int64_t millis = std::min(now - previous, kLongestFrame);
  return static_cast<float>(static_cast<double>(millis) / 1000.0);
}

void GameFlow::chooseRepeat(bool rHeld, bool cHeld) {
  if (rHeld) {
    repeat = true;
  } else if (cHeld) {
    repeat = false;
  }
}

GameFlow::Action GameFlow::next(float dt) {
  if (!finished) return Action::Play;
  pauseTime = pauseTime + dt;
  if (!(pauseTime > kPause)) return Action::Wait;
  if (!repeat) levelIndex = levelIndex + 1;
  finished = false;
  pauseTime = 0.0f;
  return Action::Switch;
}
