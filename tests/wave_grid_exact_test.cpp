// WaveGrid against the plain reference sheet: each level's schedule frame by frame, every bit, on every SIMD path.
#include "physics/SheetKernels.h"
#include "physics/WaveGrid.h"
#include "tests/support/GlContext.h"
#include "tests/support/ReferenceSheet.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

// Frames a schedule runs; tests/CMakeLists.txt sets fewer for the slow sanitizer tree.
#ifndef KANU_EXACT_FRAMES
#error "KANU_EXACT_FRAMES is set by the build"
#endif

namespace {

using sheet_kernels::Path;
using Physics::Ring;
using Physics::RingPair;
using Physics::Swell;

constexpr int kPoints = WaveGrid::kPoints;

std::uint32_t bits(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

bool sameBits(glm::vec2 a, glm::vec2 b) { return bits(a.x) == bits(b.x) && bits(a.y) == bits(b.y); }

// The first index where two arrays differ in any bit, or -1.
template <class T>
long firstDifference(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return 0;
  if (std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0) return -1;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0) return static_cast<long>(i);
  return -1;
}

const char* pathName(Path path) { return path == Path::Avx2 ? "Avx2" : "Sse2"; }

// Forces one kernel path for the test, back to the widest afterwards.
class ExactTest : public testgl::GlTest {
 protected:
  void force(Path path) {
    if (!sheet_kernels::supported(path)) GTEST_SKIP() << "this CPU cannot run the " << pathName(path) << " path";
    sheet_kernels::use(path);
  }
  void TearDown() override {
    sheet_kernels::use(sheet_kernels::supported(Path::Avx2) ? Path::Avx2 : Path::Sse2);
    GlTest::TearDown();
  }

  // Compares the whole state of both sheets; returns false (after a failure) at the first difference.
  bool sameSheets(const WaveGrid& grid, const reference::Sheet& sheet, const char* step) {
    const long p = firstDifference(grid.positions, sheet.positions);
    const long l = firstDifference(grid.lastPositions, sheet.last);
    EXPECT_EQ(p, -1) << "positions differ after " << step;
    EXPECT_EQ(l, -1) << "lastPositions differ after " << step;
    return p == -1 && l == -1;
  }

  bool sameDistances(const WaveGrid& grid, const reference::Sheet& sheet) {
    for (int i = 0; i < kPoints; ++i) {
      if (bits(grid.motions[i].distSq) != bits(sheet.records[i].distSq)) {
        ADD_FAILURE() << "distSq of point " << i << ": " << grid.motions[i].distSq << " vs "
                      << sheet.records[i].distSq;
        return false;
      }
    }
    return true;
  }

  bool sameMesh(WaveGrid& grid, const reference::Sheet& sheet) {
    grid.buildMesh();
    sheet.buildMesh(referenceMesh);
    const long v = firstDifference(grid.mesh.vertices, referenceMesh);
    EXPECT_EQ(grid.mesh.vertices.size(), 260'610u);
    EXPECT_EQ(v, -1) << "mesh vertex differs";
    return v == -1;
  }

  std::vector<glm::vec3> referenceMesh;
};

RingPair ringPair(const reference::Wave& w) {
  return RingPair{Ring{w.center, w.radius}, Ring{w.otherCenter, w.otherRadius}};
}

// The production form of one reference wave: the plain value or, on odd
// frames, the same value inside a WaveFunction, so both overloads are checked.
void applyBoth(WaveGrid& grid, reference::Sheet& sheet, const reference::Wave& w, float dt, bool wrapped) {
  sheet.applyWave(w, dt);
  const Ring ring{w.center, w.radius};
  switch (w.shape) {
    case reference::Wave::Shape::Ring:
      wrapped ? grid.applyWave(WaveFunction(ring), dt) : grid.applyWave(ring, dt);
      break;
    case reference::Wave::Shape::Swell: {
      const Swell swell{w.center, w.radius};
      wrapped ? grid.applyWave(WaveFunction(swell), dt) : grid.applyWave(swell, dt);
      break;
    }
    case reference::Wave::Shape::RingPair: {
      const RingPair pair = ringPair(w);
      wrapped ? grid.applyWave(WaveFunction(pair), dt) : grid.applyWave(pair, dt);
      break;
    }
  }
}

// Mostly a player's frame times, with a frame of 0 and a few long stalls.
constexpr float kFrameTimes[] = {1 / 60.0f, 1 / 60.0f, 0.0f,      0.016f,    1 / 60.0f, 0.033f, 1 / 60.0f, 0.25f,
                                 1 / 60.0f, 0.007f,    1 / 60.0f, 1 / 60.0f, 0.02f,     1 / 60.0f, 1.0f,  1 / 60.0f,
                                 0.05f,     1 / 60.0f, 1 / 60.0f, 0.0f,      0.016f,    1 / 60.0f, 0.1f,  1 / 60.0f};

// Lattice points, cell centres, points halfway between two lattice points,
// the diagonal through the first ring centre (the rings push its two sides as
// mirror images, so distances tie there) and places off the sheet; the last
// entry stands for the player carried by the sheet as in play.
const glm::vec2 kPlayers[] = {{50, 20},    {45.5f, 47},    {50.25f, 20.25f}, {40.75f, 60.25f},
                              {60.3f, 60.3f}, {42, 42},     {50.25f, 20},     {-10, 140},
                              {200, 60},   {64, -3},       {0, 0}};

class LevelSchedule : public ExactTest, public ::testing::WithParamInterface<std::tuple<int, Path>> {};

TEST_P(LevelSchedule, MatchesTheReferenceBitForBit) {
  const auto [level, path] = GetParam();
  force(path);
  if (IsSkipped()) return;
  WaveGrid grid(0.5f);
  reference::Sheet sheet;
  float elapsed = 0.0f;
  glm::vec2 carried(50, 20);
  constexpr int kFrames = KANU_EXACT_FRAMES;
  constexpr int kPlayerCount = sizeof kPlayers / sizeof kPlayers[0];
  for (int frame = 0; frame < kFrames; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame) + ", elapsed " + std::to_string(elapsed));
    const float dt = kFrameTimes[frame % (sizeof kFrameTimes / sizeof kFrameTimes[0])];
    const std::vector<reference::Wave> waves = reference::levelWaves(level, elapsed);
    // Every third frame with two pairs of rings takes the level's own one-pass form.
    if (waves.size() == 2 && waves[1].shape == reference::Wave::Shape::RingPair && frame % 3 == 2) {
      sheet.applyWave(waves[0], dt);
      sheet.applyWave(waves[1], dt);
      grid.applyWaves(ringPair(waves[0]), ringPair(waves[1]), dt);
    } else {
      for (const reference::Wave& w : waves) applyBoth(grid, sheet, w, dt, frame % 2);
    }
    elapsed = elapsed + dt;
    ASSERT_TRUE(sameSheets(grid, sheet, "the waves"));

    const int which = frame % kPlayerCount;
    const glm::vec2 player = which == kPlayerCount - 1 ? carried : kPlayers[which];
    grid.measureDistances(player.x, player.y);
    sheet.measureDistances(player.x, player.y);
    ASSERT_TRUE(sameDistances(grid, sheet));

    const glm::vec2 carry = grid.settle(dt);
    const glm::vec2 expected = sheet.settle(dt);
    ASSERT_TRUE(sameBits(carry, expected)) << "carry (" << carry.x << ", " << carry.y << ") vs (" << expected.x
                                           << ", " << expected.y << ") with the player at (" << player.x << ", "
                                           << player.y << ")";
    ASSERT_TRUE(sameSheets(grid, sheet, "settle"));
    if (which == kPlayerCount - 1) carried += carry;
    ASSERT_TRUE(sameMesh(grid, sheet));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevelEveryPath, LevelSchedule,
                         ::testing::Combine(::testing::Values(0, 1, 2), ::testing::Values(Path::Sse2, Path::Avx2)),
                         [](const auto& info) {
                           return "World0" + std::to_string(std::get<0>(info.param) + 1) + "_" +
                                  pathName(std::get<1>(info.param));
                         });

// The one-pass form of two pairs against two calls, on fresh sheets: with the
// level's shared centres (four different radii, so no ring can stand in for
// another) and with centres that differ, where no root may be shared.
class TwoPairs : public ExactTest, public ::testing::WithParamInterface<Path> {};

TEST_P(TwoPairs, InOnePassMatchTwoCalls) {
  force(GetParam());
  if (IsSkipped()) return;
  const glm::vec2 a(50.1f, 50.1f), b(30.1f, 45.1f), moved(0.0f, 0.5f);
  const RingPair first{Ring{a, 9.6f}, Ring{b, 3.2f}};
  const struct {
    const char* what;
    RingPair second;
  } cases[] = {
      {"shared centres", {Ring{a, 6.7f}, Ring{b, 12.1f}}},
      {"first centre moved", {Ring{a + moved, 6.7f}, Ring{b, 12.1f}}},
      {"second centre moved", {Ring{a, 6.7f}, Ring{b + moved, 12.1f}}},
      {"centres swapped", {Ring{b, 6.7f}, Ring{a, 12.1f}}},
  };
  for (const auto& c : cases) {
    for (float dt : {1 / 60.0f, 0.25f}) {
      WaveGrid together(0.5f);
      WaveGrid apart(0.5f);
      together.applyWaves(first, c.second, dt);
      apart.applyWave(first, dt);
      apart.applyWave(c.second, dt);
      EXPECT_EQ(firstDifference(together.positions, apart.positions), -1) << c.what << ", dt " << dt;
      EXPECT_NE(together.positions, together.restPositions) << c.what << ": the waves moved nothing";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, TwoPairs, ::testing::Values(Path::Sse2, Path::Avx2),
                         [](const auto& info) { return std::string(pathName(info.param)); });

// At rest every distance from a lattice point or a cell centre ties with
// several others; the motions are tagged (column, row) so the carry names the
// four points the heap's order took.
class SheetAtRest : public ExactTest, public ::testing::WithParamInterface<Path> {};

TEST_P(SheetAtRest, TakesTheSameTiedPointsAsTheReference) {
  force(GetParam());
  if (IsSkipped()) return;
  WaveGrid grid(0.5f);
  reference::Sheet sheet;
  for (const glm::vec2& player : kPlayers) {
    for (float dt : {0.0f, 1 / 60.0f, 1.0f}) {
      SCOPED_TRACE("player (" + std::to_string(player.x) + ", " + std::to_string(player.y) + "), dt " +
                   std::to_string(dt));
      for (int i = 0; i < kPoints; ++i) {
        const glm::vec2 tag(static_cast<float>(i % 256), static_cast<float>(i / 256));
        grid.lastPositions[i] = grid.restPositions[i] - tag;
        sheet.last[i] = sheet.rest[i] - tag;
      }
      grid.measureDistances(player.x, player.y);
      sheet.measureDistances(player.x, player.y);
      ASSERT_TRUE(sameDistances(grid, sheet));
      const glm::vec2 carry = grid.settle(dt);
      const glm::vec2 expected = sheet.settle(dt);
      EXPECT_TRUE(sameBits(carry, expected))
          << "carry (" << carry.x << ", " << carry.y << ") vs (" << expected.x << ", " << expected.y << ")";
      ASSERT_TRUE(sameSheets(grid, sheet, "settle"));
      EXPECT_EQ(grid.positions, grid.restPositions);
    }
  }
  ASSERT_TRUE(sameMesh(grid, sheet));
}

INSTANTIATE_TEST_SUITE_P(EveryPath, SheetAtRest, ::testing::Values(Path::Sse2, Path::Avx2),
                         [](const auto& info) { return std::string(pathName(info.param)); });

}  // namespace
