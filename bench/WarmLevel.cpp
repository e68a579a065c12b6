// Benchmark support: warm-up, snapshot and replay of the three levels' mid-level states.
#include "bench/WarmLevel.h"

#include "levels/Worlds.h"

#include <array>

namespace bench {

Context gContext;

namespace {

using Physics::Ring;
using Physics::RingPair;
using Physics::Swell;

std::array<std::unique_ptr<WarmLevel>, 3> gLevels;

float replayTime(int frame) { return kWarmSeconds + static_cast<float>(frame % kReplayFrames) * kDt; }

}  // namespace

WarmLevel::WarmLevel(int index) : index(index), level(buildLevel(index, gContext.window, *gContext.renderer)) {
  post_ = level->player.position;
  while (level->elapsed < kWarmSeconds) {
    level->player.position = post_;
    level->update(kDt);
  }
  positions_ = level->grid.positions;
  lastPositions_ = level->grid.lastPositions;
  motions_ = level->grid.motions;
}

Scene& WarmLevel::restored() {
  level->grid.positions = positions_;
  level->grid.lastPositions = lastPositions_;
  level->grid.motions = motions_;
  rewind(0);
  return *level;
}

void WarmLevel::rewind(int frame) {
  level->elapsed = replayTime(frame);
  level->player.position = post_;
}

// The waves levels/Worlds.cpp builds at elapsed time e; in the replayed span, from 8 s to 10 s,
// World01's ring and both of World03's pairs are always on.
void WarmLevel::applyWaves(int frame) {
  const float e = replayTime(frame);
  WaveGrid& grid = level->grid;
  const glm::vec2 a(50.1f, 50.1f);
  const glm::vec2 b(30.1f, 45.1f);
  switch (index) {
    case 0:
      grid.applyWave(Ring{a, e}, kDt);
      break;
    case 1:
      grid.applyWave(Swell{glm::vec2(80.1f, 50.1f), e}, kDt);
      break;
    default:
      grid.applyWave(RingPair{Ring{a, e * 1.2f}, Ring{b, e * 1.2f}}, kDt);
      grid.applyWave(RingPair{Ring{a, e * 1.4f - 4.5f}, Ring{b, e * 1.4f - 4.5f}}, kDt);
      break;
  }
}

WarmLevel& warmLevel(int index) {
  if (gLevels[index] == nullptr) gLevels[index] = std::make_unique<WarmLevel>(index);
  return *gLevels[index];
}

void releaseWarmLevels() {
  for (auto& level : gLevels) level.reset();
}

}  // namespace bench
