// GameFlow: the frame loop's decisions that need no window: repeat or continue, the post-win pause, the next level.
#pragma once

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
  Action next(float dt);
  // The result of the level's update in a playing pass.
  void played(bool won) { finished = won; }

  bool finished = false;
  bool repeat = true;
  float pauseTime = 0.0f;
  int levelIndex = 0;
};
