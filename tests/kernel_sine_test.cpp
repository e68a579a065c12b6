// The game's own sine on every kernel path: its edge rows, its error bound in doubles, and a sample of the fast range, against the C library.
#include "tests/support/SheetCases.h"
#include "tests/support/SineCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using sheet_kernels::Path;
using testsupport::bits;
using testsupport::fromBits;
using testsupport::kLimit;
using testsupport::kLimitBits;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kMax = std::numeric_limits<float>::max();

// The double sine is within this many ulps of the true sine in the fast range.
constexpr double kBoundUlps = 3.0;

// Each path's floats for `x` (a multiple of 8 long), and the lanes it handed the library.
std::vector<float> sines(const Path& path, const std::vector<float>& x, std::size_t* slow = nullptr) {
  std::vector<float> out(x.size());
  const std::size_t lanes = path.table().sines(x.data(), out.data(), x.size());
  if (slow != nullptr) *slow = lanes;
  return out;
}

// Pads with copies of the last argument to the kernels' multiple of 8.
void pad(std::vector<float>& x) {
  while (x.size() % 8 != 0) x.push_back(x.back());
}

// Names a float by value and bits in a failure.
std::string show(float f) {
  std::ostringstream out;
  out << f << " [0x" << std::hex << bits(f) << "]";
  return out.str();
}

class KernelSine : public ::testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    if (!GetParam().supported()) GTEST_SKIP() << "this CPU cannot run the " << GetParam().name << " path";
  }
};

// Every float of the table, checked bit for bit against the library, with
// whether the library must decide it: past the limits and the zeros always.
struct Edge {
  float x;
  bool library;
};

const Edge kEdges[] = {
    {0.0f, true},
    {-0.0f, true},
    {0x1p-149f, false},
    {-0x1p-149f, false},
    {0x1p-126f, false},
    {1.0f, false},
    {3.14159274f, false},
    {-3.14159274f, false},
    {kLimit, false},
    {-kLimit, false},
    {std::nextafter(kLimit, kInf), true},
    {-std::nextafter(kLimit, kInf), true},
    {std::nextafter(kLimit, 0.0f), false},
    {kMax, true},
    {-kMax, true},
    {kInf, true},
    {-kInf, true},
    {kNaN, true},
    {-kNaN, true},
};

// Ordinary arguments of the fast range, none of which the library decides.
constexpr float kOrdinary[] = {0.75f,  1.5f,  2.25f, 3.0f,  4.5f,   6.0f,  9.5f,  12.0f,
                               17.25f, 25.0f, 33.5f, 48.0f, 64.25f, 80.0f, 99.5f, 111.0f};

// `x` in each lane of two blocks of the widest path in turn, among ordinary
// arguments: every lane's float is the library's, and the library decides
// `x`'s lane alone exactly when `library` says. A fault that finishes only some
// lanes, or drops or flips one lane's slow flag, shows in the lane it hits.
void expectEveryLane(const Path& path, float x, bool library) {
  constexpr std::size_t kLanes = std::size(kOrdinary);
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    std::vector<float> in(std::begin(kOrdinary), std::end(kOrdinary));
    in[lane] = x;
    std::size_t slow = 0;
    const std::vector<float> got = sines(path, in, &slow);
    for (std::size_t i = 0; i < kLanes; ++i) {
      const float want = testsupport::librarySine(in[i]);
      EXPECT_EQ(bits(got[i]), bits(want))
          << "sin(" << show(in[i]) << ") in lane " << i << ", with " << show(x) << " in lane " << lane << ", gave "
          << show(got[i]) << ", the library " << show(want);
    }
    EXPECT_EQ(slow, library ? 1u : 0u) << "with " << show(x) << " in lane " << lane << " the library decided " << slow
                                       << " lanes; it "
                                       << (library ? "must decide that lane alone" : "need decide none");
  }
}

TEST_P(KernelSine, EdgeRowsGiveTheLibrarysBitsInEveryLaneAndTakeItWhereTheyMust) {
  for (const float x : kOrdinary)
    ASSERT_FALSE(testsupport::tookSlowPath(GetParam(), x)) << show(x) << " is no ordinary argument";
  for (const Edge& edge : kEdges) expectEveryLane(GetParam(), edge.x, edge.library);
}

// Arguments where the reduction works hardest: the floats on either side of
// each multiple of pi in the fast range; and every 4099th positive float.
std::vector<float> hardArguments() {
  std::vector<float> x;
  const long double pi = 3.141592653589793238462643383279502884L;
  for (long k = 1; k * pi <= kLimit; ++k) {
    const float near = static_cast<float>(k * pi);
    x.push_back(std::nextafter(near, 0.0f));
    x.push_back(near);
    x.push_back(std::nextafter(near, kInf));
  }
  for (std::uint32_t b = 1; b <= kLimitBits; b += 4099) x.push_back(fromBits(b));
  pad(x);
  return x;
}

// The double before its rounding to float, in ulps of double from the long
// double sine (x87's 64-bit or a 113-bit significand, whose own error is
// far below an ulp of double); the same bits on every path.
TEST_P(KernelSine, TheDoubleIsWithinItsBoundOfTheTrueSine) {
  if (std::numeric_limits<long double>::digits < 64)
    GTEST_SKIP() << "long double has " << std::numeric_limits<long double>::digits
                 << " bits here, too few to measure an ulp of double";
#ifdef _WIN32
  // MinGW's sinl is the x87's fsin, which reduces large arguments by a 66-bit pi: millions of ulps off.
  GTEST_SKIP() << "this C library's long double sine is no true sine to measure against";
#endif
  static const std::vector<float> x = hardArguments();
  std::vector<double> got(x.size());
  GetParam().table().sinesInDouble(x.data(), got.data(), x.size());
  std::vector<double> portable(x.size());
  sheet_kernels::paths().back().table().sinesInDouble(x.data(), portable.data(), x.size());
  double worst = 0.0;
  float worstAt = 0.0f;
  std::size_t differ = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const long double truth = std::sin(static_cast<long double>(x[i]));
    const double ulp = std::ldexp(1.0, std::ilogb(static_cast<double>(truth)) - 52);
    const double error = static_cast<double>(std::fabs(static_cast<long double>(got[i]) - truth) / ulp);
    if (error > worst) {
      worst = error;
      worstAt = x[i];
    }
    if (std::memcmp(&got[i], &portable[i], sizeof(double)) != 0) ++differ;
  }
  std::cout << GetParam().name << ": at most " << worst << " ulps, at " << show(worstAt) << ", over " << x.size()
            << " arguments\n";
  EXPECT_LE(worst, kBoundUlps) << "at " << show(worstAt);
  EXPECT_EQ(differ, 0u) << GetParam().name << "'s doubles differ from the portable path's";
}

// Every 257th positive float of the fast range and the arguments the
// exhaustive run saw take the library, with both signs; under emulation this
// stands in for that run.
TEST_P(KernelSine, ASampleOfTheFastRangeGivesTheLibrarysBits) {
  std::vector<float> x;
  for (std::uint32_t b = 0; b <= kLimitBits; b += 257) {
    x.push_back(fromBits(b));
    x.push_back(-fromBits(b));
  }
  pad(x);
  std::size_t mismatches = 0;
  const std::vector<float> got = sines(GetParam(), x);
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (bits(got[i]) == bits(testsupport::librarySine(x[i]))) continue;
    if (++mismatches <= 10)
      ADD_FAILURE() << "sin(" << show(x[i]) << ") gave " << show(got[i]) << ", the library "
                    << show(testsupport::librarySine(x[i]));
  }
  EXPECT_EQ(mismatches, 0u) << "of " << x.size();
  for (std::uint32_t b : testsupport::kSlowArguments) {
    for (const float v : {fromBits(b), -fromBits(b)}) expectEveryLane(GetParam(), v, true);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, KernelSine,
                         ::testing::ValuesIn(sheet_kernels::paths().begin(), sheet_kernels::paths().end()),
                         [](const ::testing::TestParamInfo<Path>& info) { return std::string(info.param.name); });

}  // namespace
