// The references the stages are measured against: bytes a stage reads and writes, and the sheet's sines.
#pragma once

#include "physics/WaveGrid.h"

#include <cstddef>
#include <string>

namespace bench {

// restPositions, positions and lastPositions hold 8-byte points; motions 12-byte records;
// the mesh WaveGrid::kMeshVertices vertices of 12 bytes.
constexpr std::size_t kPointArrayBytes = std::size_t{WaveGrid::kPoints} * 8;
constexpr std::size_t kMotionBytes = std::size_t{WaveGrid::kPoints} * 12;
constexpr std::size_t kVertexBytes = WaveGrid::kMeshVertices * 12;

// applyWave: restPositions and positions.
constexpr std::size_t kApplyWaveBytes = 2 * kPointArrayBytes;
// measureDistances: positions and motions.
constexpr std::size_t kMeasureBytes = kPointArrayBytes + kMotionBytes;
// settle: the three point arrays and motions.
constexpr std::size_t kSettleBytes = 3 * kPointArrayBytes + kMotionBytes;
// buildMesh: the vertex array it writes; the upload: the vertex array it reads.
constexpr std::size_t kMeshBytes = kVertexBytes;
// A whole frame: all five arrays, 5,486,616 bytes.
constexpr std::size_t kFrameBytes = 3 * kPointArrayBytes + kMotionBytes + kVertexBytes;
static_assert(kFrameBytes == 5'486'616);

constexpr std::size_t kReferenceSizes[] = {kApplyWaveBytes, kMeasureBytes, kSettleBytes, kMeshBytes, kFrameBytes};

// One std::sin(double) per point, as World02's wave takes.
constexpr int kSines = WaveGrid::kPoints;

// The references' benchmark names, as registered and as the table looks them up.
inline std::string memcpyName(std::size_t bytes) { return "memcpy/" + std::to_string(bytes); }
inline std::string sinesName() { return "sines/" + std::to_string(kSines); }

}  // namespace bench
