// WaveGrid against the plain reference sheet: each level's own schedule frame by frame, every bit, on every kernel path.
#include "levels/Worlds.h"
#include "physics/WaveGrid.h"
#include "physics/kernels/SheetKernels.h"
#include "testing/ReferenceSheet.h"
#include "tests/support/GlTest.h"
#include "tests/support/SheetCases.h"

#include <string>
#include <tuple>
#include <vector>

// Frames a schedule runs; tests/CMakeLists.txt sets fewer for the slow sanitizer tree.
#ifndef KANU_EXACT_FRAMES
#error "KANU_EXACT_FRAMES is set by the build"
#endif

namespace {

namespace reference = testsupport::reference;

using Physics::Ring;
using Physics::RingPair;
using Physics::Swell;
using sheet_kernels::Path;

constexpr int kPoints = WaveGrid::kPoints;

using testsupport::bits;
using testsupport::firstDifference;
using testsupport::kFrameTimes;
using testsupport::kPlayers;
using testsupport::sameBits;

const auto kPaths = testsupport::everyPath();
using testsupport::pathName;

// Forces one kernel path for the test, back to the preferred one afterwards.
class ExactTest : public testsupport::GlTest {
 protected:
  void force(const Path& path) {
    if (!path.supported()) GTEST_SKIP() << "this CPU cannot run the " << path.name << " path";
    sheet_kernels::use(path);
  }
  void TearDown() override {
    sheet_kernels::use(sheet_kernels::preferred());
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
        ADD_FAILURE() << "distSq of point " << i << ": " << grid.motions[i].distSq << " vs " << sheet.records[i].distSq;
        return false;
      }
    }
    return true;
  }

  // The player's part of a frame on both sheets: the distances to the player,
  // then the settle, compared in that order with the carries between; the
  // fast sheet's carry goes to `carry`. False (after a failure) at the first
  // difference.
  bool settleAlike(WaveGrid& grid, reference::Sheet& sheet, glm::vec2 player, float dt, glm::vec2& carry) {
    grid.measureDistances(player.x, player.y);
    sheet.measureDistances(player.x, player.y);
    if (!sameDistances(grid, sheet)) return false;
    carry = grid.settle(dt);
    const glm::vec2 expected = sheet.settle(dt);
    if (!sameBits(carry, expected)) {
      ADD_FAILURE() << "carry (" << carry.x << ", " << carry.y << ") vs (" << expected.x << ", " << expected.y
                    << ") with the player at (" << player.x << ", " << player.y << ")";
      return false;
    }
    return sameSheets(grid, sheet, "settle");
  }

  bool sameMesh(WaveGrid& grid, const reference::Sheet& sheet) {
    grid.buildMesh();
    sheet.buildMesh(referenceMesh);
    const long v = firstDifference(grid.mesh.vertices, referenceMesh);
    EXPECT_EQ(grid.mesh.vertices.size(), referenceMesh.size());
    EXPECT_EQ(v, -1) << "mesh vertex differs";
    return v == -1;
  }

  std::vector<glm::vec3> referenceMesh;
};

RingPair ringPair(const reference::Wave& w) {
  return RingPair{Ring{w.center, w.radius}, Ring{w.otherCenter, w.otherRadius}};
}

// The production form of one reference wave: the plain value or the same
// value inside a WaveFunction, so both overloads are checked.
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

// The levels' own wave steps, which the fast sheet runs; the reference runs
// its own transcription of the same schedules.
using LevelWaves = void (*)(WaveGrid& grid, float e, float dt);
constexpr LevelWaves kLevelWaves[] = {World01::applyWaves, World02::applyWaves, World03::applyWaves};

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
    for (const reference::Wave& w : reference::levelWaves(level, elapsed)) sheet.applyWave(w, dt);
    kLevelWaves[level](grid, elapsed, dt);
    elapsed = elapsed + dt;
    ASSERT_TRUE(sameSheets(grid, sheet, "the waves"));

    const int which = frame % kPlayerCount;
    const glm::vec2 player = which == kPlayerCount - 1 ? carried : kPlayers[which];
    glm::vec2 carry;
    ASSERT_TRUE(settleAlike(grid, sheet, player, dt, carry));
    if (which == kPlayerCount - 1) carried += carry;
    ASSERT_TRUE(sameMesh(grid, sheet));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevelEveryPath, LevelSchedule, ::testing::Combine(::testing::Values(0, 1, 2), kPaths),
                         [](const auto& info) {
                           return "World0" + std::to_string(std::get<0>(info.param) + 1) + "_" +
                                  std::get<1>(info.param).name;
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
      together.applyRingPairs(first, c.second, dt);
      apart.applyWave(first, dt);
      apart.applyWave(c.second, dt);
      EXPECT_EQ(firstDifference(together.positions, apart.positions), -1) << c.what << ", dt " << dt;
      EXPECT_NE(together.positions, together.restPositions) << c.what << ": the waves moved nothing";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, TwoPairs, kPaths, pathName);

// Each wave shape passed plainly and inside a WaveFunction, on fresh sheets,
// with a ring crossing the sheet, a sinusoid and a pair of rings.
class WaveForms : public ExactTest, public ::testing::WithParamInterface<Path> {};

TEST_P(WaveForms, PlainAndWrappedMatchTheReference) {
  force(GetParam());
  if (IsSkipped()) return;
  using Shape = reference::Wave::Shape;
  const reference::Wave waves[] = {
      {Shape::Ring, {50.1f, 50.1f}, 17.3f},
      {Shape::Swell, {80.1f, 50.1f}, 3.9f},
      {Shape::RingPair, {50.1f, 50.1f}, 9.6f, {30.1f, 45.1f}, 3.2f},
  };
  for (const reference::Wave& w : waves) {
    for (bool wrapped : {false, true}) {
      SCOPED_TRACE(std::string(wrapped ? "wrapped" : "plain") + " wave of shape " +
                   std::to_string(static_cast<int>(w.shape)));
      WaveGrid grid(0.5f);
      reference::Sheet sheet;
      applyBoth(grid, sheet, w, 1 / 60.0f, wrapped);
      applyBoth(grid, sheet, w, 0.25f, wrapped);
      ASSERT_TRUE(sameSheets(grid, sheet, "the waves"));
      EXPECT_NE(grid.positions, grid.restPositions) << "the wave moved nothing";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, WaveForms, kPaths, pathName);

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
      glm::vec2 carry;
      ASSERT_TRUE(settleAlike(grid, sheet, player, dt, carry));
      EXPECT_EQ(grid.positions, grid.restPositions);
    }
  }
  ASSERT_TRUE(sameMesh(grid, sheet));
}

INSTANTIATE_TEST_SUITE_P(EveryPath, SheetAtRest, kPaths, pathName);

}  // namespace
