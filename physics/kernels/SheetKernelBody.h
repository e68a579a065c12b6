// SheetKernelBody: the sheet's loops written once over a lane-operations type V, with no instruction set of their own.
#pragma once

// Included once per instruction set by a kernel file, after its lane type and
// inside any target region; KernelIncludes.h gives the rules that keeps.
#include "physics/kernels/KernelIncludes.h"
#include "physics/kernels/LaneOps.h"
#include "physics/kernels/SheetKernels.h"

namespace sheet_kernels {
namespace {  // internal linkage: KernelIncludes.h says why

inline float* floats(glm::vec2* p) { return &p->x; }
inline const float* floats(const glm::vec2* p) { return &p->x; }
inline float* floats(PointMotion* m) { return &m->dx; }

// d = |p - c| and u = (p - c) / d: the sum of squares in float (dy first), its
// correctly rounded root, two divisions.
template <class V>
struct Radial {
  typename V::F d, ux, uy;

  Radial(glm::vec2 center, typename V::F px, typename V::F py) {
    const typename V::F dx = V::sub(px, V::set1(center.x));
    const typename V::F dy = V::sub(py, V::set1(center.y));
    d = V::sqrt(V::add(V::mul(dy, dy), V::mul(dx, dx)));
    ux = V::div(dx, d);
    uy = V::div(dy, d);
  }
};

// k = min(1 / |(d + 0.01) - radius|, 2); the push is (k ux, k uy).
template <class V>
void ring(const Radial<V>& r, float radius, typename V::F& vx, typename V::F& vy) {
  const typename V::F gap = V::sub(V::add(r.d, V::set1(0.01f)), V::set1(radius));
  const typename V::F k = V::min(V::div(V::set1(1.0f), V::abs(gap)), V::set1(2.0f));
  vx = V::mul(k, r.ux);
  vy = V::mul(k, r.uy);
}

template <class V>
void ring(const Ring& wave, typename V::F px, typename V::F py, typename V::F& vx, typename V::F& vy) {
  ring<V>(Radial<V>(wave.center, px, py), wave.radius, vx, vy);
}

// x as p + v dt and y as v dt + p.
template <class V>
void advance(typename V::F& px, typename V::F& py, typename V::F vx, typename V::F vy, typename V::F dt) {
  px = V::add(px, V::mul(vx, dt));
  py = V::add(V::mul(vy, dt), py);
}

template <class V>
void push(glm::vec2* positions, std::size_t i, typename V::F vx, typename V::F vy, typename V::F dt) {
  typename V::F px, py;
  V::split(floats(positions + i), px, py);
  advance<V>(px, py, vx, vy, dt);
  V::join(floats(positions + i), px, py);
}

template <class V>
void pushRing(const Ring& wave, const glm::vec2* rest, glm::vec2* positions, std::size_t count, float dt) {
  const typename V::F step = V::set1(dt);
  for (std::size_t i = 0; i < count; i += V::kWidth) {
    typename V::F rx, ry, vx, vy;
    V::split(floats(rest + i), rx, ry);
    ring<V>(wave, rx, ry, vx, vy);
    push<V>(positions, i, vx, vy, step);
  }
}

template <class V>
void pushRingPair(const RingPair& wave, const glm::vec2* rest, glm::vec2* positions, std::size_t count, float dt) {
  const typename V::F step = V::set1(dt);
  for (std::size_t i = 0; i < count; i += V::kWidth) {
    typename V::F rx, ry, ax, ay, bx, by;
    V::split(floats(rest + i), rx, ry);
    ring<V>(wave.first, rx, ry, ax, ay);
    ring<V>(wave.second, rx, ry, bx, by);
    push<V>(positions, i, V::add(ax, bx), V::add(ay, by), step);
  }
}

// Bit for bit the same centre, so the same d and direction at every point.
inline bool sameCentre(glm::vec2 a, glm::vec2 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Two pairs in one pass, the first pair's push before the second's as with two
// calls. Where the second pair's rings keep the first pair's centres (the
// level's two pairs do), each centre's root and direction serve both rings.
template <class V>
void pushRingPairs(const RingPair& one, const RingPair& two, const glm::vec2* rest, glm::vec2* positions,
                   std::size_t count, float dt) {
  if (!sameCentre(one.first.center, two.first.center) || !sameCentre(one.second.center, two.second.center)) {
    pushRingPair<V>(one, rest, positions, count, dt);
    pushRingPair<V>(two, rest, positions, count, dt);
    return;
  }
  const typename V::F step = V::set1(dt);
  for (std::size_t i = 0; i < count; i += V::kWidth) {
    typename V::F rx, ry, ax, ay, bx, by, px, py;
    V::split(floats(rest + i), rx, ry);
    const Radial<V> a(one.first.center, rx, ry);
    const Radial<V> b(one.second.center, rx, ry);
    V::split(floats(positions + i), px, py);
    ring<V>(a, one.first.radius, ax, ay);
    ring<V>(b, one.second.radius, bx, by);
    advance<V>(px, py, V::add(ax, bx), V::add(ay, by), step);
    ring<V>(a, two.first.radius, ax, ay);
    ring<V>(b, two.second.radius, bx, by);
    advance<V>(px, py, V::add(ax, bx), V::add(ay, by), step);
    V::join(floats(positions + i), px, py);
  }
}

// The game's own sine: sin((double)x) rounded to float, equal to the C
// library's wherever that is within an ulp of the true sine.
//
// Fast range |x| <= 2^20: k = x / pi rounded to an integer, r = x - k pi in
// three steps (Cody-Waite: pi as two 34-bit parts, so k < 2^19 times either is
// exact, and a third of 53 bits), then sin(r) on |r| <= pi / 2 by its Taylor
// series up to r^21 (truncation below 2^-59), its sign flipped for odd k.
// In double it is within 3 ulps of the true sine (2.42 at worst over every
// float from 2^-10 up: the reduction's two roundings, then the sum's;
// tests/kernel_sine_test.cpp measures it).
namespace sine {
inline constexpr float kLimit = 0x1p20f;
// The least float above zero: the sum below would turn sin(-0) into +0, so the zeros take the library.
inline constexpr float kLeast = 0x1p-149f;
inline constexpr double kInvPi = 0x1.45f306dc9c883p-2;
inline constexpr double kPi1 = 0x1.921fb54480000p+1;
inline constexpr double kPi2 = -0x1.e973dcb380000p-34;
inline constexpr double kPi3 = -0x1.9cceba3f91f19p-69;
// Adding and taking off 1.5 * 2^52 rounds to an integer; the sum's lowest bit is its parity.
inline constexpr double kRound = 0x1.8p52;
// (-1)^n / (2n + 1)! for n = 10 down to 1.
inline constexpr double kTaylor[] = {0x1.71b8ef6dcf572p-66,  -0x1.2f49b46814157p-57, 0x1.952c77030ad4ap-49,
                                     -0x1.ae7f3e733b81fp-41, 0x1.6124613a86d09p-33,  -0x1.ae64567f544e4p-26,
                                     0x1.71de3a556c734p-19,  -0x1.a01a01a01a01ap-13, 0x1.1111111111111p-7,
                                     -0x1.5555555555555p-3};
// Half the width, relative, of the band around the double in which the float
// is not yet decided: 2^-49 is at least 8 ulps, more than the 3 of this sine,
// the 1 a C library may be off and the band's own rounding.
inline constexpr double kBand = 0x1p-49;
}  // namespace sine

// Always inlined: called twice in sineFloats, it would otherwise stay a call
// on the portable path and pass its lanes through memory, three times slower.
template <class V>
[[gnu::always_inline]] inline typename V::D sineInDouble(typename V::D x) {
  using D = typename V::D;
  const D t = V::add(V::mul(x, V::set1(sine::kInvPi)), V::set1(sine::kRound));
  const D k = V::sub(t, V::set1(sine::kRound));
  D r = V::sub(x, V::mul(k, V::set1(sine::kPi1)));
  r = V::sub(r, V::mul(k, V::set1(sine::kPi2)));
  r = V::sub(r, V::mul(k, V::set1(sine::kPi3)));
  const D s = V::mul(r, r);
  D p = V::set1(sine::kTaylor[0]);
  for (std::size_t n = 1; n < sizeof sine::kTaylor / sizeof(double); ++n)
    p = V::add(V::mul(p, s), V::set1(sine::kTaylor[n]));
  return V::flipIfOdd(V::add(r, V::mul(V::mul(r, s), p)), t);
}

// The floats, and in `slow` the lanes the library must decide: outside the
// fast range (NaN and infinities too), the zeros, or where the float of the
// band's low end differs from its high end's.
template <class V>
typename V::F sineFloats(typename V::F x, int& slow) {
  using D = typename V::D;
  D low, high;
  V::widen(x, low, high);
  low = sineInDouble<V>(low);
  high = sineInDouble<V>(high);
  const D lowBand = V::mul(low, V::set1(sine::kBand));
  const D highBand = V::mul(high, V::set1(sine::kBand));
  const typename V::F below = V::narrow(V::sub(low, lowBand), V::sub(high, highBand));
  const typename V::F above = V::narrow(V::add(low, lowBand), V::add(high, highBand));
  const typename V::F size = V::abs(x);
  slow = V::notGreaterEqual(V::set1(sine::kLimit), size) | V::notGreaterEqual(size, V::set1(sine::kLeast)) |
         V::notGreaterEqual(below, above) | V::notGreaterEqual(above, below);
  return V::narrow(low, high);
}

// out[i] = (float)sin((double)x[i]); out may be x. Returns the lanes the
// library's sin decided.
template <class V>
std::size_t sines(const float* x, float* out, std::size_t count) {
  std::size_t slowLanes = 0;
  for (std::size_t i = 0; i < count; i += V::kWidth) {
    const typename V::F v = V::load(x + i);
    int slow = 0;
    const typename V::F s = sineFloats<V>(v, slow);
    if (slow == 0) {
      V::store(out + i, s);
      continue;
    }
    alignas(32) float in[V::kWidth];
    V::store(in, v);
    V::store(out + i, s);
    for (int k = 0; k < V::kWidth; ++k) {
      if ((slow >> k & 1) == 0) continue;
      out[i + k] = static_cast<float>(std::sin(static_cast<double>(in[k])));
      ++slowLanes;
    }
  }
  return slowLanes;
}

template <class V>
void sinesInDouble(const float* x, double* out, std::size_t count) {
  constexpr int kHalf = V::kWidth / 2;
  for (std::size_t i = 0; i < count; i += V::kWidth) {
    typename V::D low, high;
    V::widen(V::load(x + i), low, high);
    low = sineInDouble<V>(low);
    high = sineInDouble<V>(high);
    std::memcpy(out + i, &low, sizeof low);
    std::memcpy(out + i + kHalf, &high, sizeof high);
  }
}

// The sines run a block at a time between the vector steps around them.
template <class V>
void pushSwell(const Swell& wave, const glm::vec2* rest, glm::vec2* positions, std::size_t count, float dt) {
  constexpr std::size_t kBlock = 64;
  static_assert(kBlock % V::kWidth == 0);
  alignas(32) float phase[kBlock];
  alignas(32) float ux[kBlock];
  alignas(32) float uy[kBlock];
  const typename V::F step = V::set1(dt);
  for (std::size_t start = 0; start < count; start += kBlock) {
    const std::size_t block = count - start < kBlock ? count - start : kBlock;
    for (std::size_t k = 0; k < block; k += V::kWidth) {
      typename V::F rx, ry;
      V::split(floats(rest + start + k), rx, ry);
      const Radial<V> r(wave.center, rx, ry);
      // The phase is radius + d in float.
      V::store(phase + k, V::add(V::set1(wave.radius), r.d));
      V::store(ux + k, r.ux);
      V::store(uy + k, r.uy);
    }
    sines<V>(phase, phase, block);
    for (std::size_t k = 0; k < block; k += V::kWidth) {
      const typename V::F s = V::load(phase + k);
      push<V>(positions, start + k, V::mul(s, V::load(ux + k)), V::mul(s, V::load(uy + k)), step);
    }
  }
}

template <class V>
void measure(const glm::vec2* positions, PointMotion* motions, std::size_t count, float x, float y) {
  const typename V::F xs = V::set1(x);
  const typename V::F ys = V::set1(y);
  for (std::size_t i = 0; i < count; i += V::kWidth) {
    typename V::F px, py;
    V::split(floats(positions + i), px, py);
    const typename V::F ry = V::sub(ys, py);
    const typename V::F rx = V::sub(xs, px);
    V::storeThirds(floats(motions + i), V::add(V::mul(ry, ry), V::mul(rx, rx)));
  }
}

// p -= ((p - rest) dt) 0.7, the same for x and y, so it runs on (x, y) pairs;
// the motion is p - last, then last = p. The distSq of each record is read
// before its dx, dy are written, and only records below the current fifth
// nearest (or NaN) leave the vector path.
template <class V>
void relax(const glm::vec2* rest, glm::vec2* positions, glm::vec2* last, PointMotion* motions, std::size_t count,
           float dt, NearestFive& nearest) {
  constexpr std::size_t kHalf = V::kWidth / 2;
  const typename V::F step = V::set1(dt);
  // Return-to-rest rate, per second.
  const typename V::F rate = V::set1(0.7f);
  typename V::F threshold = V::set1(nearest.threshold());
  for (std::size_t i = 0; i < count; i += V::kWidth) {
    float* records = floats(motions + i);
    const int below = (V::notGreaterEqual(V::load(records), threshold) & V::kThirds[0]) |
                      (V::notGreaterEqual(V::load(records + V::kWidth), threshold) & V::kThirds[1]) |
                      (V::notGreaterEqual(V::load(records + 2 * V::kWidth), threshold) & V::kThirds[2]);
    if (below != 0) {
      for (std::size_t k = 0; k < V::kWidth; ++k)
        nearest.offer(motions[i + k].distSq, static_cast<std::uint32_t>(i + k));
      threshold = V::set1(nearest.threshold());
    }
    for (std::size_t h = 0; h < V::kWidth; h += kHalf) {
      float* p = floats(positions + i + h);
      float* l = floats(last + i + h);
      typename V::F now = V::load(p);
      now = V::sub(now, V::mul(V::mul(V::sub(now, V::load(floats(rest + i + h))), step), rate));
      V::storePairs(records + 3 * h, V::sub(now, V::load(l)));
      V::store(p, now);
      V::store(l, now);
    }
  }
}

// Row by row, kMeshStep points at a time while the lane type's reads stay
// inside the row, the rest and the last column (only P[255], P[511]) one by
// one; a vertex is (x, 0, y).
inline float* meshVertex(float* out, const float* p) {
  out[0] = p[0];
  out[1] = 0.0f;
  out[2] = p[1];
  return out + 3;
}

template <class V>
void mesh(const glm::vec2* positions, glm::vec3* vertices) {
  float* out = &vertices->x;
  for (int row = 0; row < kSide - 1; ++row) {
    const float* here = floats(positions + row * kSide);
    const float* above = here + 2 * kSide;
    int c = 0;
    for (; c + 2 * V::kMeshStep <= kSide; c += V::kMeshStep, out += 12 * V::kMeshStep)
      V::meshPoints(here + 2 * c, above + 2 * c, out);
    for (; c < kSide - 1; ++c) {
      out = meshVertex(out, here + 2 * c);
      out = meshVertex(out, here + 2 * c + 2);
      out = meshVertex(out, here + 2 * c);
      out = meshVertex(out, above + 2 * c);
    }
    out = meshVertex(out, here + 2 * c);
    out = meshVertex(out, above + 2 * c);
  }
}

// Constant, so no code of a wider instruction set runs while the program
// starts; here every lane type meets the contract.
template <LaneOps V>
constexpr Table kTable{&pushRing<V>, &pushSwell<V>, &pushRingPair<V>, &pushRingPairs<V>, &measure<V>,
                       &relax<V>,    &mesh<V>,      &sines<V>,        &sinesInDouble<V>};

}  // namespace
}  // namespace sheet_kernels
