// Benchmark support: warm-up, snapshot and replay of the three levels' mid-level states.
#include "bench/WarmLevel.h"

#include "levels/Worlds.h"

#include <array>

namespace bench {

// Each level is built on first request, stepped by its own update and then has its positions
// copied, so a benchmark can put the sheet back before it times anything. gContext must hold the
// window and Renderer before that first request, since the constructor dereferences the renderer.
Context gContext;

namespace {

std::array<std::unique_ptr<WarmLevel>, 3> gLevels;

// Frame 130 wraps to 10, which gives 8 + 10/60, about 8.17 s.
float replayTime(int frame) { return kWarmSeconds + static_cast<float>(frame % kReplayFrames) * kDt; }

}  // namespace

WarmLevel::WarmLevel(int index)
    : index(index), level(buildLevel(index, gContext.window, *gContext.renderer)), post_(level->player.position) {
  // The post is restored before each step, so movement from one update never adds up over the
  // warm-up.
  while (level->elapsed < kWarmSeconds) {
    level->player.position = post_;
    level->update(kDt);
  }
  positions_ = level->grid.positions;
  lastPositions_ = level->grid.lastPositions;
}

Scene& WarmLevel::restored() {
  level->grid.positions = positions_;
  level->grid.lastPositions = lastPositions_;
  rewind(0);
  return *level;
}

void WarmLevel::rewind(int frame) {
  level->elapsed = replayTime(frame);
  level->player.position = post_;
}

void WarmLevel::applyWaves(int frame) {
  using Waves = void (*)(WaveGrid&, float, float);
  constexpr Waves kWaves[] = {World01::applyWaves, World02::applyWaves, World03::applyWaves};
  kWaves[index](level->grid, replayTime(frame), kDt);
}

WarmLevel& warmLevel(int index) {
  if (gLevels[index] == nullptr) gLevels[index] = std::make_unique<WarmLevel>(index);
  return *gLevels[index];
}

void releaseWarmLevels() {
  for (auto& level : gLevels) level.reset();
}

}  // namespace bench
