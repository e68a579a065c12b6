// PortableOps: the sheet's lane operations in plain C++, four floats at a time, for any CPU without a SIMD table.
#pragma once

#include "physics/kernels/KernelIncludes.h"

namespace sheet_kernels {
namespace {  // internal linkage: KernelIncludes.h says why

// The lane operations of LaneOps as plain float arithmetic, which the
// compiler may vectorise but, with -ffp-contract=off, never fuses.
struct PortableOps {
  struct F {
    float lane[4];
  };
  static constexpr int kWidth = 4;
  static constexpr int kMeshStep = 1;

  // Half as many lanes as F, so one F widens into two of these: lanes 0 and 1 go to low, 2 and 3
  // to high.
  struct D {
    double lane[2];
  };

  // The lane count comes from the array's own size. One-operand steps such as sqrt and abs pass
  // their operand twice and ignore the second.
  template <class T, class Op>
  static T each(T a, T b, Op op) {
    T out;
    for (std::size_t k = 0; k < sizeof a.lane / sizeof a.lane[0]; ++k) out.lane[k] = op(a.lane[k], b.lane[k]);
    return out;
  }

  static F load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
  static void store(float* p, F v) {
    for (int k = 0; k < 4; ++k) p[k] = v.lane[k];
  }
  static F set1(float v) { return {{v, v, v, v}}; }
  static F add(F a, F b) {
    return each(a, b, [](float x, float y) { return x + y; });
  }
  static F sub(F a, F b) {
    return each(a, b, [](float x, float y) { return x - y; });
  }
  static F mul(F a, F b) {
    return each(a, b, [](float x, float y) { return x * y; });
  }
  static F div(F a, F b) {
    return each(a, b, [](float x, float y) { return x / y; });
  }
  static F sqrt(F a) {
    return each(a, a, [](float x, float) { return std::sqrt(x); });
  }
  static F min(F a, F b) {
    // The comparison is false for a NaN on either side and for equal values, so y is returned; in
    // ring a NaN quotient thus becomes the cap of 2.
    return each(a, b, [](float x, float y) { return x < y ? x : y; });
  }
  static F abs(F a) {
    return each(a, a, [](float x, float) { return std::fabs(x); });
  }
  // Negating >= instead of writing < makes unordered lanes count: a = (1, 5, NaN, 2) against b =
  // (2, 2, 2, 2) sets bits 0 and 2, giving 5.
  static int notGreaterEqual(F a, F b) {
    int mask = 0;
    for (int k = 0; k < 4; ++k)
      if (!(a.lane[k] >= b.lane[k])) mask |= 1 << k;
    return mask;
  }

  static void widen(F v, D& low, D& high) {
    low = {{v.lane[0], v.lane[1]}};
    high = {{v.lane[2], v.lane[3]}};
  }
  static F narrow(D low, D high) {
    return {{static_cast<float>(low.lane[0]), static_cast<float>(low.lane[1]), static_cast<float>(high.lane[0]),
             static_cast<float>(high.lane[1])}};
  }
  static D set1(double v) { return {{v, v}}; }
  static D add(D a, D b) { return {{a.lane[0] + b.lane[0], a.lane[1] + b.lane[1]}}; }
  static D sub(D a, D b) { return {{a.lane[0] - b.lane[0], a.lane[1] - b.lane[1]}}; }
  static D mul(D a, D b) { return {{a.lane[0] * b.lane[0], a.lane[1] * b.lane[1]}}; }
  static D flipIfOdd(D v, D t) {
    for (int k = 0; k < 2; ++k) {
      std::uint64_t value, odd;
      std::memcpy(&value, &v.lane[k], sizeof value);
      std::memcpy(&odd, &t.lane[k], sizeof odd);
      // The shift leaves only t's lowest bit, now in the sign position, so the xor negates v for
      // an odd k (3, say) and keeps it for an even one. The bits are copied with memcpy because
      // reading a double through an integer pointer is undefined.
      value ^= odd << 63;
      std::memcpy(&v.lane[k], &value, sizeof value);
    }
    return v;
  }

  static void split(const float* xy, F& xs, F& ys) {
    for (int k = 0; k < 4; ++k) {
      xs.lane[k] = xy[2 * k];
      ys.lane[k] = xy[2 * k + 1];
    }
  }
  static void join(float* xy, F xs, F ys) {
    for (int k = 0; k < 4; ++k) {
      xy[2 * k] = xs.lane[k];
      xy[2 * k + 1] = ys.lane[k];
    }
  }
  // Floats 2 and 5 are skipped: they hold distSq, which relax must leave as measure wrote it.
  static void storePairs(float* records, F v) {
    records[0] = v.lane[0];
    records[1] = v.lane[1];
    records[3] = v.lane[2];
    records[4] = v.lane[3];
  }
  static void storeThirds(float* records, F v) {
    for (int k = 0; k < 4; ++k) records[3 * k + 2] = v.lane[k];
  }
  // Four records fill 12 floats, with the thirds at 2, 5, 8 and 11: lane 2 of the first vector,
  // lane 1 of the second, lanes 0 and 3 of the last.
  static constexpr int kThirds[3] = {0b0100, 0b0010, 0b1001};

  // Reads points c and c + 1 of the row and one point of the next, and writes 12 floats. With a
  // step of 1, mesh's first loop reaches every column but the last.
  static void meshPoints(const float* here, const float* above, float* out) {
    const float vertices[4][2] = {{here[0], here[1]}, {here[2], here[3]}, {here[0], here[1]}, {above[0], above[1]}};
    for (int v = 0; v < 4; ++v) {
      out[3 * v] = vertices[v][0];
      out[3 * v + 1] = 0.0f;
      out[3 * v + 2] = vertices[v][1];
    }
  }
};

}  // namespace
}  // namespace sheet_kernels
