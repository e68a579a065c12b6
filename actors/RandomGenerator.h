// RandomGenerator: Marsaglia's xorshift128 with its own seeding rule, the source of the spark directions.
#pragma once

#include <cstdint>

class RandomGenerator {
 public:
  void seed(std::uint32_t seed);
  // One step, then the new w mapped into [lo, hi] (hi itself can come out).
  float uniform(float lo, float hi);
  // One xorshift step (shift triple 11, 8, 19).
  void step();

  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t z = 0;
  std::uint32_t w = 0;
};
