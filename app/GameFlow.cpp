// GameFlow: repeat flag, pause and level index of the frame loop.
#include "app/GameFlow.h"

namespace {

// Seconds the winning frame stays on screen before the next level.
constexpr float kPause = 3.0f;

}  // namespace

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
