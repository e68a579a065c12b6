// The plain reference sheet after a stretch of each level's schedule, hashed: every compiler and CPU gives these bits.
#include "testing/ReferenceSheet.h"
#include "tests/support/SheetCases.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ios>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>

namespace {

namespace reference = testsupport::reference;

// The kernel and exact tests compare the fast sheet with a reference that the
// same compiler built for the same CPU, so a difference both share (x87's long
// intermediates, another sine, a compiler's own folding) passes them. The
// hashes below came from GCC 12 on x86-64; clang 14, 32-bit x86 with SSE2
// arithmetic and arm64 give the same.
constexpr int kCheckpoints[] = {100, 400};

// tests/CMakeLists.txt sets how many checkpoints a build reaches: the slow sanitizer tree stops at the first.
#ifndef KANU_REFERENCE_CHECKPOINTS
#error "KANU_REFERENCE_CHECKPOINTS is set by the build"
#endif
static_assert(KANU_REFERENCE_CHECKPOINTS >= 1 && KANU_REFERENCE_CHECKPOINTS <= std::size(kCheckpoints));

struct Golden {
  int level;
  std::uint64_t hash[std::size(kCheckpoints)];
};

// For the test's parameter listing.
void PrintTo(const Golden& golden, std::ostream* out) { *out << "World0" << golden.level + 1; }

// FNV-1a over each float's bits, low byte first, so the byte order of the CPU does not matter.
struct Hash {
  std::uint64_t value = 14695981039346656037u;
  void add(float f) {
    const std::uint32_t b = testsupport::bits(f);
    for (int shift = 0; shift < 32; shift += 8) {
      value ^= (b >> shift) & 0xffu;
      value *= 1099511628211u;
    }
  }
};

std::string hex(std::uint64_t h) {
  std::ostringstream out;
  out << std::hex << std::showbase << h;
  return out.str();
}

void add(Hash& hash, const reference::Sheet& sheet) {
  for (std::size_t i = 0; i < sheet.positions.size(); ++i) {
    hash.add(sheet.positions[i].x);
    hash.add(sheet.positions[i].y);
    hash.add(sheet.last[i].x);
    hash.add(sheet.last[i].y);
    hash.add(sheet.records[i].dx);
    hash.add(sheet.records[i].dy);
    hash.add(sheet.records[i].distSq);
  }
}

class ReferenceHash : public ::testing::TestWithParam<Golden> {};

// The level's schedule from its start with the exact test's frame times and
// players; the hash takes every carry on the way and the whole sheet at each checkpoint.
TEST_P(ReferenceHash, IsTheSameOnEveryBuild) {
  const Golden& golden = GetParam();
  const int level = golden.level;
  reference::Sheet sheet;
  Hash hash;
  float elapsed = 0.0f;
  glm::vec2 carried(50, 20);
  constexpr int kPlayerCount = sizeof testsupport::kPlayers / sizeof testsupport::kPlayers[0];
  int frame = 0;
  for (int checkpoint = 0; checkpoint < KANU_REFERENCE_CHECKPOINTS; ++checkpoint) {
    for (; frame < kCheckpoints[checkpoint]; ++frame) {
      const float dt = testsupport::kFrameTimes[frame % (sizeof testsupport::kFrameTimes / sizeof(float))];
      for (const reference::Wave& w : reference::levelWaves(level, elapsed)) sheet.applyWave(w, dt);
      elapsed = elapsed + dt;
      const int which = frame % kPlayerCount;
      const glm::vec2 player = which == kPlayerCount - 1 ? carried : testsupport::kPlayers[which];
      sheet.measureDistances(player.x, player.y);
      const glm::vec2 carry = sheet.settle(dt);
      hash.add(carry.x);
      hash.add(carry.y);
      if (which == kPlayerCount - 1) carried += carry;
    }
    add(hash, sheet);
    ASSERT_EQ(hex(hash.value), hex(golden.hash[checkpoint]))
        << "this build computes the plain sheet differently from GCC on x86-64 by frame " << frame;
  }
}

// After 100 and after 400 frames.
const Golden kGolden[] = {
    {0, {0x5a785191faffc05a, 0xcdb998b15633e194}},
    {1, {0x1dd4c9d01d98d955, 0x5ce23356e49dbf4d}},
    {2, {0xdb3e5109b48cfbfa, 0xe120a6d15c72618a}},
};

INSTANTIATE_TEST_SUITE_P(EveryLevel, ReferenceHash, ::testing::ValuesIn(kGolden),
                         [](const auto& info) { return "World0" + std::to_string(info.param.level + 1); });

}  // namespace
