// NearestFive: the five smallest distSq of one pass over the motion records, and whether they alone fix the carry.
#pragma once

#include <cstdint>
#include <limits>

// The four nearest records and their order follow from the five smallest
// distSq when those five are all different: then the heap would take exactly
// the first four, nearest first. Any tie among them (which the heap's sift
// order would break), a NaN anywhere, or fewer than five records leaves the
// choice to the heap itself.
struct NearestFive {
  static constexpr int kSize = 5;

  // Nearest first; only the first `count` entries are filled.
  float distSq[kSize] = {};
  std::uint32_t slot[kSize] = {};
  int count = 0;
  bool unordered = false;

  // A record must lie strictly below this to be among the five smallest.
  float threshold() const { return count < kSize ? std::numeric_limits<float>::infinity() : distSq[kSize - 1]; }

  // A record equal to the fifth adds nothing: the five smallest values stay the same.
  void offer(float d, std::uint32_t at) {
    if (d != d) {
      unordered = true;
      return;
    }
    if (!(d < threshold())) return;
    int k = count < kSize ? count++ : kSize - 1;
    for (; k > 0 && d < distSq[k - 1]; --k) {
      distSq[k] = distSq[k - 1];
      slot[k] = slot[k - 1];
    }
    distSq[k] = d;
    slot[k] = at;
  }

  bool decisive() const {
    if (unordered || count < kSize) return false;
    for (int k = 0; k + 1 < kSize; ++k)
      if (!(distSq[k] < distSq[k + 1])) return false;
    return true;
  }
};
