// Benchmark families of kanu_bench; main registers them in the order they run.
#pragma once

namespace bench {

// memcpy of each stage's bytes and the loop of 65,536 sines: the references the table divides by.
void registerReferenceBenchmarks();
// applyWave, measureDistances, settle, buildMesh and the mesh upload on each level's sheet.
void registerStageBenchmarks();
// Each level's whole CPU frame and whole drawn frame.
void registerFrameBenchmarks();

}  // namespace bench
