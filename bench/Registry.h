// Benchmark families of kanu_bench; main registers them in the order they run.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace bench {

// Registers a benchmark under `name`. Benchmark 1.7 (Debian 12) takes the name as a C string, 1.9
// (Debian 13) as a std::string, which the C string becomes: the one call both accept.
template <class... Args>
benchmark::internal::Benchmark* registerNamed(const std::string& name, Args&&... args) {
  return benchmark::RegisterBenchmark(name.c_str(),  // NOLINT(readability-redundant-string-cstr)
                                      std::forward<Args>(args)...);
}

// memcpy of each stage's bytes and the loop of 65,536 sines: the references the table divides by.
void registerReferenceBenchmarks();
// applyWave, measureDistances, settle, buildMesh and the mesh upload on each level's sheet.
void registerStageBenchmarks();
// Each level's whole CPU frame and whole drawn frame.
void registerFrameBenchmarks();

}  // namespace bench
