// Sse2Ops: the four-lane float operations of the SSE2 baseline that the sheet's kernels are written in.
#pragma once

#include <emmintrin.h>

// Each operation is the lane-wise IEEE one (no fused steps), so a kernel gives
// the bits of the scalar formula it transcribes.
struct Sse2Ops {
  using F = __m128;
  static constexpr int kWidth = 4;

  static F load(const float* p) { return _mm_loadu_ps(p); }
  static void store(float* p, F v) { _mm_storeu_ps(p, v); }
  static F set1(float v) { return _mm_set1_ps(v); }
  static F add(F a, F b) { return _mm_add_ps(a, b); }
  static F sub(F a, F b) { return _mm_sub_ps(a, b); }
  static F mul(F a, F b) { return _mm_mul_ps(a, b); }
  static F div(F a, F b) { return _mm_div_ps(a, b); }
  // Correctly rounded, so equal to the double root of the widened float rounded back.
  static F sqrt(F a) { return _mm_sqrt_ps(a); }
  // a < b ? a : b, lane by lane; a NaN in a yields b.
  static F min(F a, F b) { return _mm_min_ps(a, b); }
  static F abs(F a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
  // Bit k is set where lane k of a is not >= b: less, or unordered.
  static int notGreaterEqual(F a, F b) { return _mm_movemask_ps(_mm_cmpnge_ps(a, b)); }

  // kWidth points stored as (x, y) pairs, split into their x and y lanes, in point order.
  static void split(const float* xy, F& xs, F& ys) {
    const F a = load(xy);
    const F b = load(xy + 4);
    xs = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    ys = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
  }
  static void join(float* xy, F xs, F ys) {
    store(xy, _mm_unpacklo_ps(xs, ys));
    store(xy + 4, _mm_unpackhi_ps(xs, ys));
  }
  // The kWidth / 2 (x, y) pairs of v into the first two floats of consecutive
  // 3-float records from `records` on; the third float of each is left alone.
  static void storePairs(float* records, F v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(records), v);
    _mm_storeh_pi(reinterpret_cast<__m64*>(records + 3), v);
  }
  // Lane k of v into records[3 k + 2], the third float of record k, for kWidth records.
  static void storeThirds(float* records, F v) {
    alignas(16) float lanes[kWidth];
    _mm_store_ps(lanes, v);
    for (int k = 0; k < kWidth; ++k) records[3 * k + 2] = lanes[k];
  }
  // Masks of the third floats in the three vectors that kWidth 3-float records fill.
  static constexpr int kThirds[3] = {0b0100, 0b0010, 0b1001};
};
