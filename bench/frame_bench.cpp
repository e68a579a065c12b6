// Timings of whole frames of each level: the CPU's share (update, mesh rebuild, upload) and the drawn frame.
#include "bench/Registry.h"
#include "bench/WarmLevel.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <string>

namespace bench {
namespace {

// Replays the level's schedule, one frame per iteration: its own update, then `finish`.
template <class Finish>
void timeFrames(benchmark::State& state, int index, Finish finish) {
  WarmLevel& warm = warmLevel(index);
  Scene& level = warm.restored();
  int frame = 0;
  for (auto _ : state) {
    warm.rewind(frame++);
    benchmark::DoNotOptimize(level.update(kDt));
    finish(level);
  }
}

// Everything the game's frame does on the CPU before the draw calls: the level's own update,
// then the sheet's vertex rebuild and its upload into the buffer object.
void BM_CpuFrame(benchmark::State& state, int index) {
  timeFrames(state, index, [](Scene& level) {
    level.grid.buildMesh();
    level.grid.mesh.upload();
  });
}

// The game's whole frame with the real shaders on the hidden window: update, then Scene::draw
// (clear, sheet, marker, particles, swap, poll), and glFinish, so the GL's work is inside the time.
void BM_DrawnFrame(benchmark::State& state, int index) {
  timeFrames(state, index, [](Scene& level) {
    level.draw(gContext.window);
    glFinish();
  });
}

}  // namespace

void registerFrameBenchmarks() {
  for (int index = 0; index < 3; ++index) {
    const std::string level = kLevelNames[index];
    benchmark::RegisterBenchmark(("cpuFrame/" + level).c_str(), BM_CpuFrame, index)
        ->Unit(benchmark::kMicrosecond);
  }
  for (int index = 0; index < 3; ++index) {
    const std::string level = kLevelNames[index];
    benchmark::RegisterBenchmark(("drawnFrame/" + level).c_str(), BM_DrawnFrame, index)
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(1.0);
  }
}

}  // namespace bench
