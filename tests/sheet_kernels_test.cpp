// Every kernel table of this build on plain arrays against the plain reference sheet, bit for bit; needs no GL.
#include "physics/kernels/Settle.h"
#include "physics/kernels/SheetKernels.h"
#include "testing/ReferenceSheet.h"
#include "tests/support/SheetCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

// Frames a schedule runs from each start; tests/CMakeLists.txt sets fewer under emulation.
#ifndef KANU_KERNEL_FRAMES
#error "KANU_KERNEL_FRAMES is set by the build"
#endif

namespace {

namespace reference = testsupport::reference;

using sheet_kernels::Path;
using sheet_kernels::Table;
using testsupport::bits;
using testsupport::firstDifference;
using testsupport::sameBits;
using Shape = reference::Wave::Shape;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

Physics::Ring ring(glm::vec2 center, float radius) { return Physics::Ring{center, radius}; }
Physics::RingPair ringPair(const reference::Wave& w) {
  return Physics::RingPair{ring(w.center, w.radius), ring(w.otherCenter, w.otherRadius)};
}

// The fast sheet's arrays as WaveGrid holds them, worked by one table.
struct FastSheet {
  explicit FastSheet(const reference::Sheet& start)
      : rest(start.rest), positions(start.positions), last(start.last), motions(start.rest.size()) {}

  void apply(const Table& table, const reference::Wave& w, float dt) {
    const std::size_t n = rest.size();
    switch (w.shape) {
      case Shape::Ring: table.pushRing(ring(w.center, w.radius), rest.data(), positions.data(), n, dt); break;
      case Shape::Swell:
        table.pushSwell(Physics::Swell{w.center, w.radius}, rest.data(), positions.data(), n, dt);
        break;
      case Shape::RingPair: table.pushRingPair(ringPair(w), rest.data(), positions.data(), n, dt); break;
    }
  }

  std::vector<glm::vec2> rest, positions, last;
  std::vector<PointMotion> motions;
  std::vector<glm::vec3> vertices = std::vector<glm::vec3>(sheet_kernels::kMeshVertices);
};

class KernelTest : public ::testing::Test {
 protected:
  // One frame on both sheets: the waves, the distances to `player`, the
  // settle and the mesh, each step compared in every bit. Returns the carry,
  // or nothing after the first failure.
  bool frame(const Table& table, FastSheet& fast, reference::Sheet& plain, const std::vector<reference::Wave>& waves,
             float dt, glm::vec2 player, glm::vec2* carried = nullptr) {
    // The level's two pairs of rings take the one-pass form.
    if (waves.size() == 2 && waves[1].shape == Shape::RingPair) {
      table.pushRingPairs(ringPair(waves[0]), ringPair(waves[1]), fast.rest.data(), fast.positions.data(),
                          fast.rest.size(), dt);
    } else {
      for (const reference::Wave& w : waves) fast.apply(table, w, dt);
    }
    for (const reference::Wave& w : waves) plain.applyWave(w, dt);
    if (!same(fast.positions, plain.positions, "positions after the waves")) return false;

    table.measure(fast.positions.data(), fast.motions.data(), fast.motions.size(), player.x, player.y);
    plain.measureDistances(player.x, player.y);
    bool unordered = false;
    for (std::size_t i = 0; i < fast.motions.size(); ++i) {
      unordered = unordered || std::isnan(plain.records[i].distSq);
      if (bits(fast.motions[i].distSq) != bits(plain.records[i].distSq)) {
        ADD_FAILURE() << "distSq of point " << i << ": " << fast.motions[i].distSq << " vs " << plain.records[i].distSq;
        return false;
      }
    }

    const glm::vec2 carry = sheet_kernels::settle(table, fast.rest, fast.positions, fast.last, fast.motions, dt);
    const glm::vec2 expected = plain.settle(dt);
    if (!sameBits(carry, expected)) {
      ADD_FAILURE() << "carry (" << carry.x << ", " << carry.y << ") vs (" << expected.x << ", " << expected.y
                    << ") with the player at (" << player.x << ", " << player.y << ")";
      return false;
    }
    if (!same(fast.positions, plain.positions, "positions after settle") ||
        !same(fast.last, plain.last, "last positions after settle"))
      return false;
    // With a NaN among the distances the heap itself decides, so its whole
    // array must be the reference's too.
    if (unordered && !same(fast.motions, plain.records, "records after the heap")) return false;

    table.mesh(fast.positions.data(), fast.vertices.data());
    plain.buildMesh(referenceMesh);
    if (!same(fast.vertices, referenceMesh, "mesh")) return false;
    if (carried != nullptr) *carried = carry;
    return true;
  }

  template <class T, class U>
  static bool same(const std::vector<T>& a, const std::vector<U>& b, const char* what) {
    const long at = firstDifference(a, b);
    EXPECT_EQ(at, -1) << what << " differ";
    return at == -1;
  }

  std::vector<glm::vec3> referenceMesh;
};

const auto kPaths = testsupport::everyPath();
using testsupport::pathName;

// A level's schedule from a start time, so a few frames reach each of its
// phases: World01's ring as it starts and ends, World03's second pair.
struct Stretch {
  int level;
  float start;
};
constexpr Stretch kStretches[] = {{0, 0.9f}, {0, 29.9f}, {1, 0.0f}, {1, 40.0f}, {2, 0.0f}, {2, 4.3f}};

class LevelWaves : public KernelTest, public ::testing::WithParamInterface<Path> {};

TEST_P(LevelWaves, EveryStretchMatchesTheReference) {
  const Path& path = GetParam();
  if (!path.supported()) GTEST_SKIP() << "this CPU cannot run the " << path.name << " path";
  const Table& table = path.table();
  for (const Stretch& stretch : kStretches) {
    reference::Sheet plain;
    FastSheet fast(plain);
    float elapsed = stretch.start;
    glm::vec2 carried(50, 20);
    constexpr int kPlayerCount = sizeof testsupport::kPlayers / sizeof testsupport::kPlayers[0];
    for (int n = 0; n < KANU_KERNEL_FRAMES; ++n) {
      SCOPED_TRACE("World0" + std::to_string(stretch.level + 1) + ", frame " + std::to_string(n) + ", elapsed " +
                   std::to_string(elapsed));
      const float dt = testsupport::kFrameTimes[n % (sizeof testsupport::kFrameTimes / sizeof(float))];
      const int which = n % kPlayerCount;
      const glm::vec2 player = which == kPlayerCount - 1 ? carried : testsupport::kPlayers[which];
      glm::vec2 carry;
      ASSERT_TRUE(frame(table, fast, plain, reference::levelWaves(stretch.level, elapsed), dt, player, &carry));
      elapsed = elapsed + dt;
      if (which == kPlayerCount - 1) carried += carry;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, LevelWaves, kPaths, pathName);

// One frame on a fresh sheet.
struct OneFrame {
  const char* what;
  reference::Wave wave;
  float dt;
  glm::vec2 player;
};

const glm::vec2 kCentre(50.1f, 50.1f);

// Cases whose carry depends on NaN: a ring centred on a lattice point makes
// that point's direction 0 / 0, so the scan must leave the choice to the heap
// (which carries the NaN); a NaN radius makes every k NaN, which min(k, 2)
// turns into 2 and min(2, k) would not.
const OneFrame kNaNCases[] = {
    {"ring on a lattice point, player beside it", {Shape::Ring, {50, 50}, 6.0f}, 1 / 60.0f, {50.2f, 50.1f}},
    {"ring on a lattice point, player far away", {Shape::Ring, {50, 50}, 6.0f}, 1 / 60.0f, {10.3f, 100.6f}},
    {"pair with one ring on a lattice point",
     {Shape::RingPair, {20, 30}, 4.0f, {60.1f, 40.1f}, 8.0f},
     0.25f,
     {20.1f, 30}},
    {"ring of NaN radius", {Shape::Ring, kCentre, kNaN}, 1 / 60.0f, {30.2f, 40.1f}},
    {"NaN player", {Shape::Ring, kCentre, 7.0f}, 1 / 60.0f, {kNaN, kNaN}},
    {"player NaN in y only", {Shape::Ring, kCentre, 7.0f}, 1 / 60.0f, {40.0f, kNaN}},
};

// Frame times of 0, negative, huge, infinite and NaN; centres and players on
// lattice points, cell centres and far off the sheet.
const OneFrame kEdgeCases[] = {
    {"dt 0", {Shape::Ring, kCentre, 9.0f}, 0.0f, {50, 20}},
    {"negative dt", {Shape::Swell, {80.1f, 50.1f}, 2.0f}, -1 / 60.0f, {45.5f, 47}},
    {"huge dt", {Shape::RingPair, kCentre, 9.6f, {30.1f, 45.1f}, 3.2f}, 1e30f, {60.3f, 60.3f}},
    {"infinite dt", {Shape::Ring, kCentre, 12.0f}, kInf, {42, 42}},
    {"NaN dt", {Shape::Swell, {80.1f, 50.1f}, 1.0f}, kNaN, {50.25f, 20.25f}},
    {"swell on a lattice point", {Shape::Swell, {64, 64}, 0.5f}, 1 / 60.0f, {64.1f, 64}},
    {"ring on a cell centre", {Shape::Ring, {40.25f, 60.25f}, 3.0f}, 1 / 60.0f, {40.25f, 60.25f}},
    {"ring far off the sheet", {Shape::Ring, {-500, 900}, 700.0f}, 1 / 60.0f, {-10, 140}},
    {"player far off the sheet", {Shape::Ring, kCentre, 30.0f}, 0.1f, {1e6f, -1e6f}},
    {"player at infinity", {Shape::Ring, kCentre, 30.0f}, 0.1f, {kInf, 20}},
};

class OneFrameCases : public KernelTest, public ::testing::WithParamInterface<std::tuple<bool, Path>> {};

TEST_P(OneFrameCases, MatchTheReference) {
  const auto& [nan, path] = GetParam();
  if (!path.supported()) GTEST_SKIP() << "this CPU cannot run the " << path.name << " path";
  for (const OneFrame& c : nan ? std::span<const OneFrame>(kNaNCases) : std::span<const OneFrame>(kEdgeCases)) {
    SCOPED_TRACE(c.what);
    reference::Sheet plain;
    FastSheet fast(plain);
    EXPECT_TRUE(frame(path.table(), fast, plain, {c.wave}, c.dt, c.player));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, OneFrameCases, ::testing::Combine(::testing::Bool(), kPaths), [](const auto& info) {
  return std::string(std::get<0>(info.param) ? "NaN_" : "Edges_") + std::get<1>(info.param).name;
});

}  // namespace
