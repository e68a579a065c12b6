// Avx2Ops: the eight-lane float operations the sheet's kernels use on CPUs with AVX2 (included only inside an AVX2 region).
#pragma once

#include "physics/kernels/KernelIncludes.h"

#include <immintrin.h>

namespace sheet_kernels {
namespace {  // internal linkage: KernelIncludes.h says why

// The lane operations of LaneOps, twice as wide as Sse2Ops. Only ever compiled
// inside SheetKernelsAvx2.cpp's AVX2 region, and only run once the CPU has
// been asked.
struct Avx2Ops {
  using F = __m256;
  static constexpr int kWidth = 8;
  static constexpr int kMeshStep = 2;

  static F load(const float* p) { return _mm256_loadu_ps(p); }
  static void store(float* p, F v) { _mm256_storeu_ps(p, v); }
  static F set1(float v) { return _mm256_set1_ps(v); }
  static F add(F a, F b) { return _mm256_add_ps(a, b); }
  static F sub(F a, F b) { return _mm256_sub_ps(a, b); }
  static F mul(F a, F b) { return _mm256_mul_ps(a, b); }
  static F div(F a, F b) { return _mm256_div_ps(a, b); }
  static F sqrt(F a) { return _mm256_sqrt_ps(a); }
  static F min(F a, F b) { return _mm256_min_ps(a, b); }
  static F abs(F a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
  static int notGreaterEqual(F a, F b) { return _mm256_movemask_ps(_mm256_cmp_ps(a, b, _CMP_NGE_UQ)); }

  using D = __m256d;
  static void widen(F v, D& low, D& high) {
    low = _mm256_cvtps_pd(_mm256_castps256_ps128(v));
    high = _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
  }
  static F narrow(D low, D high) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(low)), _mm256_cvtpd_ps(high), 1);
  }
  static D set1(double v) { return _mm256_set1_pd(v); }
  static D add(D a, D b) { return _mm256_add_pd(a, b); }
  static D sub(D a, D b) { return _mm256_sub_pd(a, b); }
  static D mul(D a, D b) { return _mm256_mul_pd(a, b); }
  static D flipIfOdd(D v, D t) {
    return _mm256_xor_pd(v, _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_castpd_si256(t), 63)));
  }

  // The in-lane shuffles leave points in the order 0 1 4 5 | 2 3 6 7; the
  // swap of the middle 64-bit quarters puts them back (and is its own inverse).
  static F swapMiddle(F v) {
    return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), _MM_SHUFFLE(3, 1, 2, 0)));
  }
  static void split(const float* xy, F& xs, F& ys) {
    const F a = load(xy);
    const F b = load(xy + 8);
    xs = swapMiddle(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    ys = swapMiddle(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
  }
  static void join(float* xy, F xs, F ys) {
    xs = swapMiddle(xs);
    ys = swapMiddle(ys);
    store(xy, _mm256_unpacklo_ps(xs, ys));
    store(xy + 8, _mm256_unpackhi_ps(xs, ys));
  }
  static void storePairs(float* records, F v) {
    const __m128 low = _mm256_castps256_ps128(v);
    const __m128 high = _mm256_extractf128_ps(v, 1);
    _mm_storel_pi(reinterpret_cast<__m64*>(records), low);
    _mm_storeh_pi(reinterpret_cast<__m64*>(records + 3), low);
    _mm_storel_pi(reinterpret_cast<__m64*>(records + 6), high);
    _mm_storeh_pi(reinterpret_cast<__m64*>(records + 9), high);
  }
  static void storeThirds(float* records, F v) {
    alignas(32) float lanes[kWidth];
    _mm256_store_ps(lanes, v);
    for (int k = 0; k < kWidth; ++k) records[3 * k + 2] = lanes[k];
  }
  // Third floats of 8 records: 2, 5 | 8, 11, 14 | 17, 20, 23.
  static constexpr int kThirds[3] = {0b00100100, 0b01001001, 0b10010010};

  // Points c and c + 1 side by side, one per 128-bit lane, with Sse2Ops'
  // shuffles; the lanes' 12-float outputs are then put back in order with
  // three stores.
  static void meshPoints(const float* here, const float* above, float* out) {
    const F a = _mm256_loadu2_m128(here + 2, here);
    const F b = _mm256_loadu2_m128(above + 2, above);
    const F zero = _mm256_setzero_ps();
    const F z = _mm256_unpacklo_ps(a, zero);
    const F t = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1));
    const F v0 = _mm256_shuffle_ps(z, a, _MM_SHUFFLE(2, 1, 1, 0));
    const F v1 = _mm256_shuffle_ps(_mm256_unpackhi_ps(zero, a), z, _MM_SHUFFLE(1, 0, 3, 0));
    const F v2 = _mm256_shuffle_ps(t, _mm256_unpacklo_ps(b, zero), _MM_SHUFFLE(2, 1, 2, 0));
    store(out, _mm256_permute2f128_ps(v0, v1, 0x20));
    store(out + 8, _mm256_permute2f128_ps(v2, v0, 0x30));
    store(out + 16, _mm256_permute2f128_ps(v1, v2, 0x31));
  }
};

}  // namespace
}  // namespace sheet_kernels
