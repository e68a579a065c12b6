// GameFlow: the frame loop's decisions that need no window: repeat or continue, the post-win pause, the next level.
#pragma once

#include <cstdint>

// The frame time in seconds between two clock readings in milliseconds:
// (now - previous) / 1000.0, but never more than 0.25 s. A stopped or
// stalled process (SIGSTOP, a debugger, a suspended machine) would otherwise
// hand the level one huge step, in which the sheet's relaxation overshoots and
// throws the player; any frame rate above 4 per second is not affected.
float frameSeconds(std::int64_t previous, std::int64_t now);

class GameFlow {
 public:
  enum class Action {
    Play,    // update and draw the current level
    Wait,    // the post-win pause goes on; nothing else happens
    Switch,  // build level `levelIndex` (or close when there is none)
  };

  // R asks to replay, C to continue; R wins when both are held. The choice
  // lasts across passes and levels until the other key is held.
  void chooseRepeat(bool rHeld, bool cHeld);
  // What this pass does. While paused it adds dt to the pause and, once the
  // pause exceeds 3 s, moves `levelIndex` on (unless repeating) and resumes play.
  // The loop hands it the same capped frame time as the level, so a stall
  // during the pause counts 0.25 s and the winning frame still stays on
  // screen for three seconds of running time.
  Action next(float dt);
  // The result of the level's update in a playing pass.
  void played(bool won) { finished = won; }

  bool finished = false;
  bool repeat = true;
  float pauseTime = 0.0f;
  int levelIndex = 0;
};
