// LaneOps: the contract every instruction set's lane-operations type keeps, so one kernel body gives the same bits on all.
#pragma once

#include "physics/kernels/KernelIncludes.h"

namespace sheet_kernels {

// A lane-operations type V holds kWidth floats in a V::F and offers the steps
// below, each lane by lane. What a concept cannot check, every type keeps too:
//   - add, sub, mul, div are single IEEE operations: no fused or contracted
//     steps, no reciprocal estimates;
//   - sqrt is correctly rounded (so equal to the double root rounded back);
//   - min(a, b) is exactly a < b ? a : b, so a NaN in a yields b;
//   - abs clears the sign bit and nothing else;
//   - notGreaterEqual(a, b) sets bit k where lane k is not a >= b: less, or unordered.
// The memory steps move floats unchanged:
//   - split / join: kWidth (x, y) pairs to and from their x and y lanes, in point order;
//   - storePairs: the kWidth / 2 pairs of v into the first two floats of
//     consecutive 3-float records, leaving each third float alone;
//   - storeThirds: lane k into the third float of record k;
//   - kThirds: the masks of the third floats in the three vectors that kWidth records fill;
//   - meshPoints: for kMeshStep consecutive points c of a row, the four
//     vertices (x, 0, y) of P[c], P[c + 1], P[c], P[c + 256], from the row's
//     pairs `here` and the next row's `above`, reading no point past
//     c + 2 kMeshStep - 1 of either row (the mesh loop stops where that ends).
// The sine works in doubles, half as many to a V::D as floats to a V::F:
//   - widen(v, low, high): the floats of v exactly as doubles, the first
//     half's lanes in low; narrow(low, high) is its inverse, each double
//     rounded to the nearest float (ties to even);
//   - add, sub, mul on doubles are single IEEE operations, as for floats;
//   - flipIfOdd(v, t): v with its sign flipped in the lanes where the lowest
//     bit of t's significand is set.
// Four or eight lanes: the kernels' counts are multiples of 8 and their
// scratch blocks 32-byte aligned.
template <class V>
concept LaneOps =
    requires(typename V::F a, typename V::F b, typename V::F& out, const float* in, float* to, typename V::D c,
             typename V::D d, typename V::D& wide) {
      { V::kWidth } -> std::convertible_to<int>;
      { V::kMeshStep } -> std::convertible_to<int>;
      { V::load(in) } -> std::same_as<typename V::F>;
      V::store(to, a);
      { V::set1(1.0f) } -> std::same_as<typename V::F>;
      { V::add(a, b) } -> std::same_as<typename V::F>;
      { V::sub(a, b) } -> std::same_as<typename V::F>;
      { V::mul(a, b) } -> std::same_as<typename V::F>;
      { V::div(a, b) } -> std::same_as<typename V::F>;
      { V::sqrt(a) } -> std::same_as<typename V::F>;
      { V::min(a, b) } -> std::same_as<typename V::F>;
      { V::abs(a) } -> std::same_as<typename V::F>;
      { V::notGreaterEqual(a, b) } -> std::same_as<int>;
      V::split(in, out, out);
      V::join(to, a, b);
      V::storePairs(to, a);
      V::storeThirds(to, a);
      { V::kThirds[2] } -> std::convertible_to<int>;
      V::meshPoints(in, in, to);
      V::widen(a, wide, wide);
      { V::narrow(c, d) } -> std::same_as<typename V::F>;
      { V::set1(1.0) } -> std::same_as<typename V::D>;
      { V::add(c, d) } -> std::same_as<typename V::D>;
      { V::sub(c, d) } -> std::same_as<typename V::D>;
      { V::mul(c, d) } -> std::same_as<typename V::D>;
      { V::flipIfOdd(c, d) } -> std::same_as<typename V::D>;
    } &&
    (V::kWidth == 4 || V::kWidth == 8) && V::kMeshStep >= 1;

}  // namespace sheet_kernels
