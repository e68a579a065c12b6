// Sse2Ops: the four-lane float operations of the SSE2 baseline that the sheet's kernels are written in.
#pragma once

#include "physics/kernels/KernelIncludes.h"

#include <emmintrin.h>

namespace sheet_kernels {
namespace {  // internal linkage: KernelIncludes.h says why

// The lane operations of LaneOps over SSE2; minps is a < b ? a : b and
// cmpnge is true when unordered, as the contract asks.
struct Sse2Ops {
  using F = __m128;
  static constexpr int kWidth = 4;
  static constexpr int kMeshStep = 1;

  static F load(const float* p) { return _mm_loadu_ps(p); }
  static void store(float* p, F v) { _mm_storeu_ps(p, v); }
  static F set1(float v) { return _mm_set1_ps(v); }
  static F add(F a, F b) { return _mm_add_ps(a, b); }
  static F sub(F a, F b) { return _mm_sub_ps(a, b); }
  static F mul(F a, F b) { return _mm_mul_ps(a, b); }
  static F div(F a, F b) { return _mm_div_ps(a, b); }
  static F sqrt(F a) { return _mm_sqrt_ps(a); }
  static F min(F a, F b) { return _mm_min_ps(a, b); }
  static F abs(F a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
  static int notGreaterEqual(F a, F b) { return _mm_movemask_ps(_mm_cmpnge_ps(a, b)); }

  using D = __m128d;
  static void widen(F v, D& low, D& high) {
    low = _mm_cvtps_pd(v);
    high = _mm_cvtps_pd(_mm_movehl_ps(v, v));
  }
  static F narrow(D low, D high) { return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)); }
  static D set1(double v) { return _mm_set1_pd(v); }
  static D add(D a, D b) { return _mm_add_pd(a, b); }
  static D sub(D a, D b) { return _mm_sub_pd(a, b); }
  static D mul(D a, D b) { return _mm_mul_pd(a, b); }
  static D flipIfOdd(D v, D t) { return _mm_xor_pd(v, _mm_castsi128_pd(_mm_slli_epi64(_mm_castpd_si128(t), 63))); }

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
  static void storePairs(float* records, F v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(records), v);
    _mm_storeh_pi(reinterpret_cast<__m64*>(records + 3), v);
  }
  static void storeThirds(float* records, F v) {
    alignas(16) float lanes[kWidth];
    _mm_store_ps(lanes, v);
    for (int k = 0; k < kWidth; ++k) records[3 * k + 2] = lanes[k];
  }
  static constexpr int kThirds[3] = {0b0100, 0b0010, 0b1001};

  // One point c from a = (P[c], P[c + 1]) and b = (P[c + 256], -):
  //
  //   a = x  y  x' y'        out: x 0 y x' | 0 y' x 0 | y X 0 Y
  //   b = X  Y  .  .
  //
  // The same in-lane shuffles serve one point in 128 bits or two in 256 (Avx2Ops).
  static void meshPoints(const float* here, const float* above, float* out) {
    const F a = _mm_loadu_ps(here);
    const F b = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(above));
    const F zero = _mm_setzero_ps();
    const F z = _mm_unpacklo_ps(a, zero);                                                  // x 0 y 0
    const F t = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1));                             // y y X X
    store(out, _mm_shuffle_ps(z, a, _MM_SHUFFLE(2, 1, 1, 0)));                             // x 0 y x'
    store(out + 4, _mm_shuffle_ps(_mm_unpackhi_ps(zero, a), z, _MM_SHUFFLE(1, 0, 3, 0)));  // 0 y' x 0
    store(out + 8, _mm_shuffle_ps(t, _mm_unpacklo_ps(b, zero), _MM_SHUFFLE(2, 1, 2, 0)));  // y X 0 Y
  }
};

}  // namespace
}  // namespace sheet_kernels
