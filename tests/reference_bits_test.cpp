// The plain reference sheet after 400 frames of each level has the bits it has on x86-64 Linux: this platform's C library sine and arithmetic change nothing.
#include "tests/support/ReferenceSheet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// FNV-1a over the bytes of `data`, folded into `hash`.
template <class T>
std::uint64_t fold(std::uint64_t hash, const std::vector<T>& data) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  for (std::size_t i = 0; i < data.size() * sizeof(T); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// Every level's waves at 60 frames a second, the player held at (50, 20):
// the positions, the last positions and every frame's carry, hashed.
std::uint64_t playedSheet(int level) {
  reference::Sheet sheet;
  std::vector<glm::vec2> carries;
  constexpr float dt = 1 / 60.0f;
  float elapsed = 0.0f;
  for (int frame = 0; frame < 400; ++frame) {
    for (const reference::Wave& wave : reference::levelWaves(level, elapsed)) sheet.applyWave(wave, dt);
    sheet.measureDistances(50.0f, 20.0f);
    carries.push_back(sheet.settle(dt));
    elapsed += dt;
  }
  std::uint64_t hash = 14695981039346656037ull;
  return fold(fold(fold(hash, sheet.positions), sheet.last), carries);
}

// Recorded with GCC and glibc on x86-64 Linux. The other platforms' kernels are
// checked against their own build of the reference; this ties that reference to
// Linux's bits, so a C library whose sine rounds differently (World02 takes a
// sine per point per frame) or an x87 build shows here. A deliberate change to
// what the sheet computes records new values from the failure's message.
constexpr std::uint64_t kLinuxHashes[] = {0x4f060a2cb741ee76, 0x8fa67f404b94e561, 0x664f27b24aa9048e};

TEST(ReferenceBits, EveryLevelGivesTheBitsOfLinux) {
  for (int level = 0; level < 3; ++level) {
    const std::uint64_t hash = playedSheet(level);
    EXPECT_EQ(hash, kLinuxHashes[level]) << "World0" << level + 1 << " after 400 frames, as hex: " << std::hex << hash;
  }
}

}  // namespace
