// Timings of whole frames of each level: the CPU's share (update, mesh rebuild, upload) warm and after a drawn frame, the drawn frame, and the drawn frame fenced into its parts.
#include "bench/FrameFences.h"
#include "bench/Registry.h"
#include "bench/WarmLevel.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>

namespace bench {
namespace {

// Replays the level's schedule, one frame per iteration, each frame done by `frame`.
template <class Frame>
void timeFrames(benchmark::State& state, int index, Frame frame) {
  WarmLevel& warm = warmLevel(index);
  Scene& level = warm.restored();
  int count = 0;
  for ([[maybe_unused]] auto _ : state) {
    warm.rewind(count++);
    frame(level);
  }
}

// Everything the game's frame does on the CPU before the draw calls: the level's own update,
// then the sheet's vertex rebuild and its upload into the buffer object.
void BM_CpuFrame(benchmark::State& state, int index) {
  timeFrames(state, index, [](Scene& level) {
    benchmark::DoNotOptimize(level.update(kDt));
    level.grid.buildMesh();
    level.grid.mesh.upload();
  });
}

// The same CPU work as BM_CpuFrame the way the game meets it: right after a drawn frame, whose
// clear, draw calls and swap in the GL driver have swept the caches. Each iteration first draws
// the level's frame untimed (Scene::draw, glFinish), then times update, rebuild and upload on
// the same clock as BM_CpuFrame.
void BM_GameCpuFrame(benchmark::State& state, int index) {
  timeFrames(state, index, [&state](Scene& level) {
    level.draw(gContext.window);
    glFinish();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(level.update(kDt));
    level.grid.buildMesh();
    level.grid.mesh.upload();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  });
}

// The game's whole frame with the real shaders on the hidden window: update, then Scene::draw
// (clear, sheet, marker, particles, swap, poll), and glFinish, so the GL's work is inside the time.
void BM_DrawnFrame(benchmark::State& state, int index) {
  timeFrames(state, index, [](Scene& level) {
    benchmark::DoNotOptimize(level.update(kDt));
    level.draw(gContext.window);
    glFinish();
  });
}

// Drawn frames as BM_DrawnFrame's, every other one with glFinish fences after the clear, around
// the sheet's draw call and around the swap (see FrameFences). Taking turns, the plain and the
// fenced frames see the same load. Counters, in seconds per frame: `drawn`, the plain frame;
// `fenced`, the fenced one; its parts, and `rest`, what it took beyond them. The run's own time is
// the mean of the two kinds.
void BM_FencedFrame(benchmark::State& state, int index) {
  FrameFences fences;
  double plain = 0.0;
  double fenced = 0.0;
  long count = 0;
  timeFrames(state, index, [&](Scene& level) {
    const bool fencing = count++ % 2 == 1;
    if (fencing) fences.arm();
    const double start = FrameFences::now();
    benchmark::DoNotOptimize(level.update(kDt));
    if (fencing) fences.parts.cpuWork += FrameFences::now() - start;
    level.draw(gContext.window);
    glFinish();
    (fencing ? fenced : plain) += FrameFences::now() - start;
    fences.disarm();
  });
  const FrameFences::Parts& parts = fences.parts;
  // The frames alternate, plain first.
  const long plainCount = (count + 1) / 2;
  const long fencedCount = count / 2;
  const double plainFrames = static_cast<double>(plainCount);
  const double fencedFrames = static_cast<double>(fencedCount);
  if (fencedFrames == 0.0) return;
  state.counters["drawn"] = plain / plainFrames;
  state.counters["fenced"] = fenced / fencedFrames;
  state.counters["cpuWork"] = parts.cpuWork / fencedFrames;
  state.counters["clear"] = parts.clear / fencedFrames;
  state.counters["sheetDraw"] = parts.sheetDraw / fencedFrames;
  state.counters["swap"] = parts.swap / fencedFrames;
  // The marker, the particles, the event poll and the fences' own cost.
  state.counters["rest"] = (fenced - parts.cpuWork - parts.clear - parts.sheetDraw - parts.swap) / fencedFrames;
}

}  // namespace

void registerFrameBenchmarks() {
  using Case = void (*)(benchmark::State&, int);
  for (int index = 0; index < 3; ++index) {
    const std::string level = kLevelNames[index];
    registerNamed("cpuFrame/" + level, BM_CpuFrame, index)->Unit(benchmark::kMicrosecond);
    // Only the CPU work counts towards the minimum time, and each iteration also draws a frame.
    registerNamed("gameCpuFrame/" + level, BM_GameCpuFrame, index)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->MinTime(0.1);
  }
  // The drawn and the fenced frame of a level run one after the other, under the same load.
  for (int index = 0; index < 3; ++index) {
    const std::string level = kLevelNames[index];
    for (const auto& [name, run] : {std::pair<const char*, Case>{"drawnFrame/", BM_DrawnFrame},
                                    std::pair<const char*, Case>{"fencedFrame/", BM_FencedFrame}})
      registerNamed(name + level, run, index)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
  }
}

}  // namespace bench
