// Benchmark support: the shared window and Renderer, and the levels brought to a mid-level state by their own schedule.
#pragma once

#include "levels/Scene.h"
#include "physics/WaveGrid.h"

#include <glm/vec2.hpp>

#include <memory>
#include <vector>

struct GLFWwindow;
class Renderer;

namespace bench {

// A 60 Hz frame.
constexpr float kDt = 1.0f / 60.0f;
// The levels' schedules run this long before anything is timed: World01's ring and both of
// World03's pairs are spreading then, and the trail and sparks have reached their steady count.
constexpr float kWarmSeconds = 8.0f;
// Timed frames replay the schedule from kWarmSeconds over this many frames (two seconds), again and again.
constexpr int kReplayFrames = 120;

constexpr const char* kLevelNames[] = {"World01", "World02", "World03"};

// Set by main before any benchmark runs.
struct Context {
  GLFWwindow* window = nullptr;
  Renderer* renderer = nullptr;
};
extern Context gContext;

// One level of the game after kWarmSeconds of its own update, with a snapshot of that state.
// The player is held at its start position, so no frame can win the level or carry it off the
// sheet, whatever the pointer does.
class WarmLevel {
 public:
  explicit WarmLevel(int index);

  // The level as the warm-up left it: sheet, clock and player restored.
  Scene& restored();
  // Before timed frame `frame`: the clock at the frame's place in the replayed schedule, the player at its post.
  void rewind(int frame);
  // Applies this level's waves for frame `frame` of the replay to the sheet, by the level's own wave step.
  void applyWaves(int frame);

  const int index;
  std::unique_ptr<Scene> level;

 private:
  glm::vec2 post_;
  std::vector<glm::vec2> positions_;
  std::vector<glm::vec2> lastPositions_;
  // No copy of the motion records: each frame's distances and relaxation rewrite them before they are read.
};

// The warm level of index 0, 1 or 2, built on first use and kept for the run.
WarmLevel& warmLevel(int index);
// Drops the warm levels while the context is current.
void releaseWarmLevels();

}  // namespace bench
