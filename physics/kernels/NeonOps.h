// NeonOps: the four-lane float operations of AArch64's Advanced SIMD, part of every arm64 CPU.
#pragma once

#include "physics/kernels/KernelIncludes.h"

#include <arm_neon.h>

namespace sheet_kernels {
namespace {  // internal linkage: KernelIncludes.h says why

// The lane operations of LaneOps over NEON. Its add, sub, mul, div and sqrt
// are the IEEE ones, correctly rounded; fmla is kept out by -ffp-contract=off.
struct NeonOps {
  using F = float32x4_t;
  static constexpr int kWidth = 4;
  static constexpr int kMeshStep = 4;

  static F load(const float* p) { return vld1q_f32(p); }
  static void store(float* p, F v) { vst1q_f32(p, v); }
  static F set1(float v) { return vdupq_n_f32(v); }
  static F add(F a, F b) { return vaddq_f32(a, b); }
  static F sub(F a, F b) { return vsubq_f32(a, b); }
  static F mul(F a, F b) { return vmulq_f32(a, b); }
  static F div(F a, F b) { return vdivq_f32(a, b); }
  static F sqrt(F a) { return vsqrtq_f32(a); }
  // vminq_f32 would return the NaN; the select gives b unless a < b.
  static F min(F a, F b) { return vbslq_f32(vcltq_f32(a, b), a, b); }
  static F abs(F a) { return vabsq_f32(a); }
  // vcgeq is false when unordered, so its complement is true there.
  static int notGreaterEqual(F a, F b) {
    const uint32x4_t bit = {1, 2, 4, 8};
    return static_cast<int>(vaddvq_u32(vandq_u32(vmvnq_u32(vcgeq_f32(a, b)), bit)));
  }

  using D = float64x2_t;
  static void widen(F v, D& low, D& high) {
    low = vcvt_f64_f32(vget_low_f32(v));
    high = vcvt_high_f64_f32(v);
  }
  static F narrow(D low, D high) { return vcvt_high_f32_f64(vcvt_f32_f64(low), high); }
  static D set1(double v) { return vdupq_n_f64(v); }
  static D add(D a, D b) { return vaddq_f64(a, b); }
  static D sub(D a, D b) { return vsubq_f64(a, b); }
  static D mul(D a, D b) { return vmulq_f64(a, b); }
  static D flipIfOdd(D v, D t) {
    const uint64x2_t sign = vshlq_n_u64(vreinterpretq_u64_f64(t), 63);
    return vreinterpretq_f64_u64(veorq_u64(vreinterpretq_u64_f64(v), sign));
  }

  static void split(const float* xy, F& xs, F& ys) {
    const float32x4x2_t v = vld2q_f32(xy);
    xs = v.val[0];
    ys = v.val[1];
  }
  // clang's vst2q_f32 and vst3q_f32 are macros, which a braced argument would split.
  static void join(float* xy, F xs, F ys) {
    const float32x4x2_t pairs{{xs, ys}};
    vst2q_f32(xy, pairs);
  }
  static void storePairs(float* records, F v) {
    vst1_f32(records, vget_low_f32(v));
    vst1_f32(records + 3, vget_high_f32(v));
  }
  static void storeThirds(float* records, F v) {
    vst1q_lane_f32(records + 2, v, 0);
    vst1q_lane_f32(records + 5, v, 1);
    vst1q_lane_f32(records + 8, v, 2);
    vst1q_lane_f32(records + 11, v, 3);
  }
  static constexpr int kThirds[3] = {0b0100, 0b0010, 0b1001};

  // Points c .. c + 3. Each point's four vertices take their x from
  // (P[c], P[c + 1], P[c], P[c + 256]): a 4 x 4 transpose of the rows
  // here, next, here, above; likewise y. vst3q_f32 then interleaves x, 0, y.
  static void meshPoints(const float* here, const float* above, float* out) {
    const float32x4x2_t h = vld2q_f32(here);
    const float32x4x2_t n = vld2q_f32(here + 2);
    const float32x4x2_t a = vld2q_f32(above);
    const F zero = vdupq_n_f32(0.0f);
    F x[4], y[4];
    transpose(h.val[0], n.val[0], a.val[0], x);
    transpose(h.val[1], n.val[1], a.val[1], y);
    for (int k = 0; k < 4; ++k) {
      const float32x4x3_t vertices{{x[k], zero, y[k]}};
      vst3q_f32(out + 12 * k, vertices);
    }
  }
  // column[k] = (here[k], next[k], here[k], above[k]).
  static void transpose(F here, F next, F above, F column[4]) {
    const float32x4x2_t hn = vzipq_f32(here, next);
    const float32x4x2_t ha = vzipq_f32(here, above);
    column[0] = vcombine_f32(vget_low_f32(hn.val[0]), vget_low_f32(ha.val[0]));
    column[1] = vcombine_f32(vget_high_f32(hn.val[0]), vget_high_f32(ha.val[0]));
    column[2] = vcombine_f32(vget_low_f32(hn.val[1]), vget_low_f32(ha.val[1]));
    column[3] = vcombine_f32(vget_high_f32(hn.val[1]), vget_high_f32(ha.val[1]));
  }
};

}  // namespace
}  // namespace sheet_kernels
