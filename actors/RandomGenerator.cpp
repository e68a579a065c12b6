// RandomGenerator: the xorshift128 step, its seeding rule and the map of w into a range.
#include "actors/RandomGenerator.h"

void RandomGenerator::seed(std::uint32_t s) {
  // Unsigned arithmetic wraps modulo 2^32, as the rule requires.
  x = s ^ 0xAFFEAFFEu;
  y = (0x68F699BEu - s * 0x7FB375DCu) ^ 0xF9B2A750u;
  z = (s * 0x0FE56638u - 0x36E83732u) ^ 0x485EAC66u;
  w = (s * 0x57571DAEu - 0x31D4C42Fu) ^ 0xCBD02714u;
  for (int i = 0; i < 4; ++i) step();
}

void RandomGenerator::step() {
  const std::uint32_t t = x ^ (x << 11);
  x = y;
  y = z;
  z = w;
  w = w ^ (w >> 19) ^ t ^ (t >> 8);
}

float RandomGenerator::uniform(float lo, float hi) {
  step();
  // 2^-32 in float; the product and sum in double, so hi itself can come out after rounding.
  const float k = (hi - lo) * 0x1p-32f;
  const double r = static_cast<double>(k) * static_cast<double>(w) + static_cast<double>(lo);
  return static_cast<float>(r);
}
