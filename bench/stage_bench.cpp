// Timings of the sheet's stages in each level's mid-level state: wave pushes, distances, relaxation, mesh rebuild and upload.
#include "bench/Registry.h"
#include "bench/WarmLevel.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace bench {
namespace {

// The level's waves of one frame, pushed onto the sheet as the level has bent it.
void BM_ApplyWave(benchmark::State& state, int index) {
  WarmLevel& warm = warmLevel(index);
  warm.restored();
  int frame = 0;
  for ([[maybe_unused]] auto _ : state) {
    warm.applyWaves(frame++);
    benchmark::ClobberMemory();
  }
}

void BM_MeasureDistances(benchmark::State& state, int index) {
  WarmLevel& warm = warmLevel(index);
  Scene& level = warm.restored();
  for ([[maybe_unused]] auto _ : state) {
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
  for ([[maybe_unused]] auto _ : state) {
    state.PauseTiming();
    warm.applyWaves(frame++);
    level.grid.measureDistances(level.player.position.x, level.player.position.y);
    state.ResumeTiming();
    benchmark::DoNotOptimize(level.grid.settle(kDt));
  }
}

void BM_BuildMesh(benchmark::State& state, int index) {
  WaveGrid& grid = warmLevel(index).restored().grid;
  for ([[maybe_unused]] auto _ : state) {
    grid.buildMesh();
    benchmark::DoNotOptimize(grid.mesh.vertices.data());
    benchmark::ClobberMemory();
  }
}

// The vertex array into the buffer object, as each frame replaces its whole store.
void BM_Upload(benchmark::State& state, int index) {
  WaveGrid& grid = warmLevel(index).restored().grid;
  grid.buildMesh();
  for ([[maybe_unused]] auto _ : state) grid.mesh.upload();
}

}  // namespace

void registerStageBenchmarks() {
  using Case = void (*)(benchmark::State&, int);
  const std::pair<const char*, Case> stages[] = {{"applyWave", BM_ApplyWave},
                                                 {"measureDistances", BM_MeasureDistances},
                                                 {"settle", BM_Settle},
                                                 {"buildMesh", BM_BuildMesh},
                                                 {"upload", BM_Upload}};
  for (int index = 0; index < 3; ++index)
    for (const auto& [stage, run] : stages)
      registerNamed(std::string(stage) + "/" + kLevelNames[index], run, index)->Unit(benchmark::kMicrosecond);
}

}  // namespace bench
