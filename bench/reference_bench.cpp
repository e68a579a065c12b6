// The references: memcpy of each stage's bytes, and a plain loop of one double-precision sine per point.
#include "bench/References.h"
#include "bench/Registry.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace bench {
namespace {

// Both buffers are written once first, so no page fault lands inside the timing.
void BM_Memcpy(benchmark::State& state, std::size_t bytes) {
  std::vector<unsigned char> from(bytes, 1);
  std::vector<unsigned char> to(bytes, 0);
  for ([[maybe_unused]] auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// The arguments World02's wave hands the sine at 8 s: the phase plus each rest point's distance
// from the centre (80.1, 50.1), from about 8 to 122 radians. The results are stored as the wave's
// floats are, so none of the calls can be dropped.
void BM_Sines(benchmark::State& state) {
  std::vector<double> phases(kSines);
  for (int i = 0; i < kSines; ++i) {
    const int column = i % WaveGrid::kSide;
    const int row = i / WaveGrid::kSide;
    const double x = column * 0.5 - 80.1;
    const double y = row * 0.5 - 50.1;
    phases[i] = 8.0 + std::sqrt(x * x + y * y);
  }
  std::vector<float> results(kSines);
  for ([[maybe_unused]] auto _ : state) {
    for (int i = 0; i < kSines; ++i) results[i] = static_cast<float>(std::sin(phases[i]));
    benchmark::DoNotOptimize(results.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace

void registerReferenceBenchmarks() {
  for (const std::size_t bytes : kReferenceSizes)
    registerNamed(memcpyName(bytes), BM_Memcpy, bytes)->Unit(benchmark::kMicrosecond);
  registerNamed(sinesName(), BM_Sines)->Unit(benchmark::kMicrosecond);
}

}  // namespace bench
