// Timings of whole frames of each level: the CPU's share (update, mesh rebuild, upload), the drawn frame, and the drawn frame fenced into its parts.
#include "bench/FrameFences.h"
#include "bench/Registry.h"
#include "bench/WarmLevel.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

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
  for (auto _ : state) {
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

// The game's whole frame with the real shaders on the hidden window: update, then Scene::draw
// (clear, sheet, marker, particles, swap, poll), and glFinish, so the GL's work is inside the time.
void BM_DrawnFrame(benchmark::State& state, int index) {
  timeFrames(state, index, [](Scene& level) {
    benchmark::DoNotOptimize(level.update(kDt));
    level.draw(gContext.window);
    glFinish();
  });
}

// The drawn frame again, with glFinish fences after the clear, around the sheet's draw call and
// around the swap; the counters are each part's seconds per frame (see FrameFences), rest what the
// frame took beyond them.
void BM_FencedFrame(benchmark::State& state, int index) {
  FrameFences fences;
  double frames = 0.0;
  timeFrames(state, index, [&fences, &frames](Scene& level) {
    const double start = FrameFences::now();
    benchmark::DoNotOptimize(level.update(kDt));
    fences.parts.cpuWork += FrameFences::now() - start;
    level.draw(gContext.window);
    glFinish();
    frames += FrameFences::now() - start;
  });
  const FrameFences::Parts& parts = fences.parts;
  const auto perFrame = [](double seconds) { return benchmark::Counter(seconds, benchmark::Counter::kAvgIterations); };
  state.counters["cpuWork"] = perFrame(parts.cpuWork);
  state.counters["sheetDraw"] = perFrame(parts.sheetDraw);
  state.counters["clear"] = perFrame(parts.clear);
  state.counters["swap"] = perFrame(parts.swap);
  // The marker, the particles, the event poll and the fences' own cost.
  state.counters["rest"] = perFrame(frames - parts.cpuWork - parts.clear - parts.sheetDraw - parts.swap);
}

}  // namespace

void registerFrameBenchmarks() {
  using Case = void (*)(benchmark::State&, int);
  for (int index = 0; index < 3; ++index) {
    const std::string level = kLevelNames[index];
    benchmark::RegisterBenchmark(("cpuFrame/" + level).c_str(), BM_CpuFrame, index)
        ->Unit(benchmark::kMicrosecond);
  }
  // The drawn and the fenced frame of a level run one after the other, under the same load.
  for (int index = 0; index < 3; ++index) {
    const std::string level = kLevelNames[index];
    for (const auto& [name, run] : {std::pair<const char*, Case>{"drawnFrame/", BM_DrawnFrame},
                                    std::pair<const char*, Case>{"fencedFrame/", BM_FencedFrame}})
      benchmark::RegisterBenchmark((name + level).c_str(), run, index)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
  }
}

}  // namespace bench
