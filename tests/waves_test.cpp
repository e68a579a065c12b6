// Wave shapes: worked values of the ring and the sinusoid, the pack's sum, every lattice point against the plain formulas, and WaveFunction's ownership.
#include "physics/Waves.h"
#include "testing/ReferenceSheet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>

namespace {

namespace reference = testsupport::reference;

using Physics::CircularWave;
using Physics::Single;
using Physics::Sinus;
using Physics::WavePack;
using Ring = CircularWave<Single>;
using Ripple = CircularWave<Sinus>;

constexpr float kPi = 3.14159265f;

static_assert(std::is_trivially_copyable_v<Ring> && sizeof(Ring) == 12);
static_assert(sizeof(WavePack<Ring, Ring>) == 24);
static_assert(std::is_copy_constructible_v<WaveFunction> && std::is_nothrow_move_constructible_v<WaveFunction>);

// A radial push has no part across the line from the centre to p.
float across(glm::vec2 center, glm::vec2 p, glm::vec2 push) {
  const glm::vec2 r = p - center;
  return push.x * r.y - push.y * r.x;
}

struct WaveCase {
  const char* what;
  glm::vec2 center;
  float radius;
  glm::vec2 p;
  glm::vec2 expected;
  float tolerance;  // 0: exact
};

void expectPush(const WaveCase& c, glm::vec2 got) {
  SCOPED_TRACE(c.what);
  if (c.tolerance == 0.0f) {
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
  } else {
    EXPECT_NEAR(got.x, c.expected.x, c.tolerance);
    EXPECT_NEAR(got.y, c.expected.y, c.tolerance);
  }
  EXPECT_TRUE(std::isfinite(got.x) && std::isfinite(got.y));
  EXPECT_NEAR(across(c.center, c.p, got), 0.0f, 1e-5f);
}

TEST(RingWave, WorkedValuesAroundTheRing) {
  const WaveCase cases[] = {
      // g = 5.01: k = 1 / 5.01.
      {"outside the ring", {0, 0}, 5, {10, 0}, {0.199601f, 0}, 1e-5f},
      // g = 0.01: k = 100, clamped.
      {"on the ring", {0, 0}, 5, {5, 0}, {2, 0}, 0},
      // g = -1.99: inside the ring the push still points away from the centre.
      {"inside the ring", {0, 0}, 5, {0, -3}, {0, -0.502513f}, 1e-5f},
      // g is 0 up to rounding: an infinite quotient clamps to 2, not inf.
      {"at radius - 0.01", {0, 0}, 5, {4.99f, 0}, {2, 0}, 0},
      {"at radius - 0.01, off axis", {1, 1}, 5.01f, {4, 5}, {1.2f, 1.6f}, 1e-6f},
      // |g| = 0.41 and 0.49: still in the band of full strength.
      {"band, outer half", {0, 0}, 5, {5.4f, 0}, {2, 0}, 0},
      {"band, inner half", {0, 0}, 5, {0, 4.5f}, {0, 2}, 0},
      // |g| = 0.61 and 0.99: past the band the push falls off as 1 / |g|.
      {"just past the band outside", {0, 0}, 5, {5.6f, 0}, {1.0f / 0.61f, 0}, 1e-4f},
      {"just past the band inside", {0, 0}, 5, {-4, 0}, {-1.0f / 0.99f, 0}, 1e-4f},
      // d = 5 along (3, 4) from (2, -1); g = 5.01 - 2 = 3.01.
      {"diagonal", {2, -1}, 2, {5, 3}, {0.6f / 3.01f, 0.8f / 3.01f}, 1e-5f},
  };
  for (const WaveCase& c : cases) expectPush(c, Ring{c.center, c.radius}(c.p));
}

TEST(SinusWave, WorkedValuesAlternateOutAndIn) {
  const WaveCase cases[] = {
      {"crest at pi/2", {0, 0}, 0, {kPi / 2, 0}, {1, 0}, 1e-6f},
      {"trough at 3pi/2 pulls inward", {0, 0}, 0, {3 * kPi / 2, 0}, {-1, 0}, 1e-6f},
      // The phase shifts the crest: sin(pi/2 + pi/2) = 0 up to rounding.
      {"phase moves the crest", {0, 0}, kPi / 2, {0, kPi / 2}, {0, 0}, 1e-6f},
      // d = 5 along (0.6, 0.8); sin(0.5 + 5) = -0.7055403.
      {"off axis", {10, 20}, 0.5f, {13, 24}, {-0.4233242f, -0.5644322f}, 1e-6f},
  };
  for (const WaveCase& c : cases) expectPush(c, Ripple{c.center, c.radius}(c.p));
}

TEST(WavePackTest, SumsItsTwoRings) {
  const Ring ring{{50.1f, 50.1f}, 7.3f};
  const Ring other{{30.1f, 45.1f}, 7.3f};
  const WavePack<Ring, Ring> same{ring, ring};
  const WavePack<Ring, Ring> pair{ring, other};
  for (glm::vec2 p : {glm::vec2(0, 0), glm::vec2(57, 50.5f), glm::vec2(31, 45), glm::vec2(127.5f, 3)}) {
    const glm::vec2 one = ring(p);
    // x + x == 2x exactly in float.
    EXPECT_EQ(same(p), 2.0f * one);
    EXPECT_EQ(pair(p), one + other(p));
  }
}

// One wave both ways: the game's value and the plain formulas' description of it.
struct LatticeCase {
  const char* what;
  reference::Wave plain;
};

WaveFunction gameWave(const reference::Wave& w) {
  using Shape = reference::Wave::Shape;
  switch (w.shape) {
    case Shape::Ring: return Ring{w.center, w.radius};
    case Shape::Swell: return Ripple{w.center, w.radius};
    case Shape::RingPair: return WavePack<Ring, Ring>{{w.center, w.radius}, {w.otherCenter, w.otherRadius}};
  }
  return {};
}

// Mismatching points of `call` against the plain formulas over the sheet's 256 x 256 rest
// positions (spacing 0.5), compared by bits so that NaN must match NaN; the first is reported.
template <class Call>
int latticeMismatches(const reference::Wave& plain, const Call& call) {
  int wrong = 0;
  for (int row = 0; row < 256; ++row) {
    for (int column = 0; column < 256; ++column) {
      const glm::vec2 p(static_cast<float>(column) * 0.5f, static_cast<float>(row) * 0.5f);
      const glm::vec2 want = reference::push(plain, p);
      const glm::vec2 got = call(p);
      if (std::bit_cast<std::uint32_t>(got.x) == std::bit_cast<std::uint32_t>(want.x) &&
          std::bit_cast<std::uint32_t>(got.y) == std::bit_cast<std::uint32_t>(want.y))
        continue;
      if (wrong++ == 0)
        ADD_FAILURE() << "first at (" << p.x << ", " << p.y << "): got (" << got.x << ", " << got.y << "), want ("
                      << want.x << ", " << want.y << ")";
    }
  }
  return wrong;
}

TEST(WaveLattice, EveryPointMatchesThePlainFormulasBitForBit) {
  using Shape = reference::Wave::Shape;
  // The levels' centres sit at cell centres (x.1); a centre on a lattice point makes that
  // point's direction 0/0 and, with radius 5.01, puts points 5 away exactly on the ring.
  const glm::vec2 level(50.1f, 50.1f), other(30.1f, 45.1f), onPoint(64.0f, 32.0f), offSheet(-20.3f, 140.7f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const LatticeCase cases[] = {
      {"ring at the levels' centre, just raised", {Shape::Ring, level, 1.0f}},
      {"ring at the levels' centre, grown", {Shape::Ring, level, 29.7f}},
      {"ring on a lattice point", {Shape::Ring, onPoint, 5.01f}},
      {"ring of radius 0 on a lattice point", {Shape::Ring, onPoint, 0.0f}},
      {"ring centred off the sheet", {Shape::Ring, offSheet, 90.25f}},
      {"ring of NaN radius", {Shape::Ring, level, nan}},
      {"swell at its level's centre", {Shape::Swell, glm::vec2(80.1f, 50.1f), 12.34f}},
      {"swell on a lattice point", {Shape::Swell, onPoint, 0.0f}},
      {"swell off the sheet, far into its phase", {Shape::Swell, offSheet, 2000.5f}},
      {"swell of negative phase", {Shape::Swell, level, -3.0f}},
      {"pair as the third level raises it", {Shape::RingPair, level, 8.4f, other, 8.4f}},
      {"pair with one ring on a lattice point", {Shape::RingPair, onPoint, 5.01f, level, 20.0f}},
      {"pair, one ring off the sheet", {Shape::RingPair, offSheet, 100.0f, other, 3.5f}},
  };
  for (const LatticeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const WaveFunction held = gameWave(c.plain);
    // Directly through the wave's own call, and through the holder the levels pass on.
    const auto direct = [&](glm::vec2 p) {
      if (const Ring* ring = held.target<Ring>()) return (*ring)(p);
      if (const Ripple* ripple = held.target<Ripple>()) return (*ripple)(p);
      return (*held.target<WavePack<Ring, Ring>>())(p);
    };
    EXPECT_EQ(latticeMismatches(c.plain, direct), 0) << "direct call";
    EXPECT_EQ(latticeMismatches(c.plain, held), 0) << "through WaveFunction";
  }
}

TEST(WaveFunctionTest, CallsLikeTheWaveItHolds) {
  const Ring ring{{0, 0}, 5};
  const Ripple ripple{{0, 0}, 0};
  const WavePack<Ring, Ring> pack{ring, Ring{{1, 0}, 2}};
  const glm::vec2 p(10, 0);
  EXPECT_EQ(WaveFunction(ring)(p), ring(p));
  EXPECT_EQ(WaveFunction(ripple)(p), ripple(p));
  EXPECT_EQ(WaveFunction(pack)(p), pack(p));
}

TEST(WaveFunctionTest, HoldsItsOwnCopyAndSharesNothing) {
  Ring ring{{0, 0}, 5};
  const glm::vec2 p(10, 0);
  const glm::vec2 before = ring(p);
  WaveFunction held(ring);
  ring.radius = 9;
  EXPECT_EQ(held(p), before);

  WaveFunction copy = held;
  held = WaveFunction(Ripple{{0, 0}, 0});
  EXPECT_EQ(copy(p), before);
  EXPECT_EQ(held(p), (Ripple{{0, 0}, 0}(p)));

  WaveFunction moved(std::move(copy));
  EXPECT_EQ(moved(p), before);
}

TEST(WaveFunctionTest, EmptyOneThrowsBadFunctionCall) {
  WaveFunction empty;
  EXPECT_FALSE(empty);
  EXPECT_THROW(empty(glm::vec2(1, 2)), std::bad_function_call);
  EXPECT_TRUE(WaveFunction(Ring{{0, 0}, 1}));
}

}  // namespace
