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

// The sines run one by one in double through the library; the rest runs a
// block at a time in vectors around them.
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
    for (std::size_t k = 0; k < block; ++k) phase[k] = static_cast<float>(std::sin(static_cast<double>(phase[k])));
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
constexpr Table kTable{&pushRing<V>, &pushSwell<V>, &pushRingPair<V>, &pushRingPairs<V>,
                       &measure<V>,  &relax<V>,     &mesh<V>};

}  // namespace
}  // namespace sheet_kernels
