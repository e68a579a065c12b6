// The exhaustive sine test's choice of floats: which bit patterns a stride visits, in chunks, up to the range's top.
#include "tests/support/SineSweep.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::bits;
using testsupport::kLimitBits;
using testsupport::SineSweep;

// Stride 1 is every float; the others leave a remainder at the top, or none
// (2 divides the limit's bit pattern), or step past it at once.
const std::uint32_t kStrides[] = {1, 2, 3, 97, 4099, 1u << 20, kLimitBits - 1, kLimitBits};

TEST(SineSweep, StrideOneVisitsEveryFloatOfTheRange) {
  const SineSweep every(1);
  EXPECT_EQ(every.count(), std::uint64_t{kLimitBits} + 1);
  EXPECT_EQ(every.argument(0), 0u);
  EXPECT_EQ(every.argument(12345), 12345u);
  EXPECT_EQ(every.argument(kLimitBits), kLimitBits);
  for (std::uint32_t b : {0u, 1u, kLimitBits - 1, kLimitBits}) EXPECT_TRUE(every.visits(b)) << b;
  EXPECT_FALSE(every.visits(kLimitBits + 1));
}

// Every multiple of the stride from +0, in order, then the limit itself: no
// gap wider than the stride, nothing past the range.
TEST(SineSweep, EachStrideVisitsItsMultiplesAndTheLimit) {
  for (std::uint32_t stride : kStrides) {
    SCOPED_TRACE("stride " + std::to_string(stride));
    const SineSweep sweep(stride);
    const std::uint64_t last = sweep.count() - 1;
    EXPECT_EQ(sweep.argument(0), 0u);
    EXPECT_EQ(sweep.argument(last), kLimitBits);
    // The first hundred and the last hundred.
    for (std::uint64_t i = 1; i <= last; i = i < 100 || i + 100 >= last ? i + 1 : last - 100) {
      const std::uint32_t b = sweep.argument(i);
      ASSERT_GT(b, sweep.argument(i - 1)) << "argument " << i;
      ASSERT_LE(b - sweep.argument(i - 1), stride) << "argument " << i;
      if (i < last) {
        ASSERT_EQ(b, i * stride) << "argument " << i;
      }
      ASSERT_TRUE(sweep.visits(b)) << "argument " << i;
    }
    if (stride > 1) {
      EXPECT_FALSE(sweep.visits(1));
      if (stride + 1 < kLimitBits) {
        EXPECT_FALSE(sweep.visits(stride + 1));
      }
      EXPECT_EQ(sweep.visits(kLimitBits - 1), (kLimitBits - 1) % stride == 0);
    }
    EXPECT_FALSE(sweep.visits(kLimitBits + 1));
    EXPECT_FALSE(sweep.visits(0xffffffffu));
  }
}

// Chunk by chunk, as the threads take them: together exactly the sweep's
// arguments, the short last chunk padded to the kernels' block with its last.
TEST(SineSweep, ChunksHandOutEveryArgumentOnceUpToTheLast) {
  for (std::uint32_t stride : {97u, 4099u, 1u << 20, kLimitBits}) {
    SCOPED_TRACE("stride " + std::to_string(stride));
    const SineSweep sweep(stride);
    std::vector<float> x(1000);
    std::uint64_t next = 0;
    for (std::size_t n; (n = sweep.chunk(next, x)) != 0; next += n) {
      ASSERT_LE(n, x.size());
      for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(bits(x[i]), sweep.argument(next + i)) << "argument " << next + i;
      for (std::size_t i = n; i < (n + 7) / 8 * 8; ++i) ASSERT_EQ(bits(x[i]), bits(x[n - 1])) << "padding " << i;
    }
    EXPECT_EQ(next, sweep.count());
    EXPECT_EQ(sweep.chunk(sweep.count() + 5, x), 0u);
  }
  // The top of stride 1, which is too long to walk here.
  const SineSweep every(1);
  std::vector<float> x(16, 0.0f);
  ASSERT_EQ(every.chunk(every.count() - 3, x), 3u);
  const std::uint32_t want[] = {kLimitBits - 2, kLimitBits - 1, kLimitBits, kLimitBits,
                                kLimitBits,     kLimitBits,     kLimitBits, kLimitBits};
  for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(bits(x[i]), want[i]) << i;
}

// Which path takes which stride: the preferred one first at its own, wherever
// the list has it; the others together at theirs, or with it when the strides
// agree, as in a native optimised build, where every path takes every float.
TEST(SineSweep, ThePreferredPathTakesItsStrideAndTheOthersTheirs) {
  using sheet_kernels::Path;
  const Path a{"A", nullptr, nullptr}, b{"B", nullptr, nullptr}, c{"C", nullptr, nullptr};
  const std::vector<const Path*> all = {&a, &b, &c};
  struct Case {
    const char* what;
    std::vector<const Path*> runnable;
    const Path* preferred;
    std::uint32_t preferredStride, otherStride;
    std::vector<std::pair<std::uint32_t, std::vector<const Path*>>> want;
  };
  const Case cases[] = {
      {"one stride", all, &a, 1, 1, {{1, {&a, &b, &c}}}},
      {"the others every second", all, &a, 1, 2, {{1, {&a}}, {2, {&b, &c}}}},
      {"the preferred path not first", all, &b, 1, 2, {{1, {&b}}, {2, {&a, &c}}}},
      {"the preferred path alone", {&a}, &a, 1, 2, {{1, {&a}}}},
      {"the preferred path missing", {&b, &c}, &a, 1, 2, {{2, {&b, &c}}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::uint32_t, std::vector<const Path*>>> got;
    for (const testsupport::PathSweep& s :
         testsupport::sweepsByStride(c.runnable, c.preferred, c.preferredStride, c.otherStride))
      got.emplace_back(s.sweep.stride(), s.paths);
    EXPECT_EQ(got, c.want) << c.what;
  }
}

TEST(SineSweep, StrideFromTheEnvironment) {
  struct Case {
    std::string text;
    std::optional<std::uint32_t> stride;
  };
  const Case cases[] = {{"1", 1u},
                        {"2", 2u},
                        {"0097", 97u},
                        {std::to_string(kLimitBits), kLimitBits},
                        {std::to_string(std::uint64_t{kLimitBits} + 1), std::nullopt},
                        {"99999999999", std::nullopt},
                        {"0", std::nullopt},
                        {"", std::nullopt},
                        {"-1", std::nullopt},
                        {"+2", std::nullopt},
                        {" 2", std::nullopt},
                        {"2x", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(testsupport::parseStride(c.text), c.stride) << '"' << c.text << '"';
}

}  // namespace
