// Timings of the sheet's stages, one level's mid-level state each: wave pushes, distances, relaxation, mesh rebuild.
#include "bench/Registry.h"
#include "bench/WarmLevel.h"

#include <benchmark/benchmark.h>

#include <string>

namespace bench {
namespace {

// The level's waves of one frame, the sheet sampled where the level has brought it.
void BM_ApplyWave(benchmark::State& state, int index) {
  WarmLevel& warm = warmLevel(index);
  warm.restored();
  int frame = 0;
  for (auto _ : state) {
    warm.applyWaves(frame++);
    benchmark::ClobberMemory();
  }
  warm.restored();
}

void BM_MeasureDistances(benchmark::State& state, int index) {
  WarmLevel& warm = warmLevel(index);
  Scene& level = warm.restored();
  for (auto _ : state) {
    level.grid.measureDistances(level.player.position.x, level.player.position.y);
    benchmark::ClobberMemory();
  }
}

// Relaxing over and over would bring the sheet to rest, where every distance ties; so each
// timed settle follows, untimed, the frame's waves and distances, as in the game.
void BM_Settle(benchmark::State& state, int index) {
  WarmLevel& warm = warmLevel(index);
  Scene& level = warm.restored();
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    warm.applyWaves(frame++);
    level.grid.measureDistances(level.player.position.x, level.player.position.y);
    state.ResumeTiming();
    benchmark::DoNotOptimize(level.grid.settle(kDt));
  }
  warm.restored();
}

void BM_BuildMesh(benchmark::State& state, int index) {
  WaveGrid& grid = warmLevel(index).restored().grid;
  for (auto _ : state) {
    grid.buildMesh();
    benchmark::DoNotOptimize(grid.mesh.vertices.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace

void registerStageBenchmarks() {
  for (int index = 0; index < 3; ++index) {
    const std::string level = kLevelNames[index];
    benchmark::RegisterBenchmark(("applyWave/" + level).c_str(), BM_ApplyWave, index)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("measureDistances/" + level).c_str(), BM_MeasureDistances, index)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("settle/" + level).c_str(), BM_Settle, index)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("buildMesh/" + level).c_str(), BM_BuildMesh, index)->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace bench
