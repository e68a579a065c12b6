// Every float of the game's sine's fast range through every kernel path this CPU runs, against the C library's sine, bit for bit.
#include "tests/support/SineCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// 1 in the optimised tree: every float; more in the slow sanitizer tree.
#ifndef KANU_SINE_STRIDE
#error "KANU_SINE_STRIDE is set by the build"
#endif

namespace {

using sheet_kernels::Path;
using testsupport::bits;
using testsupport::fromBits;
using testsupport::kLimitBits;

// The arguments are the bit patterns i kStride for i = 0 .. kLast, taken in
// chunks of a multiple of 8 as the kernels ask.
constexpr std::uint64_t kStride = KANU_SINE_STRIDE;
constexpr std::uint64_t kLast = kLimitBits / kStride;
constexpr std::uint32_t kChunk = 1 << 16;

struct Mismatch {
  const char* path;
  float x, got, want;
};

// What the threads find, merged under the lock.
struct Findings {
  std::mutex lock;
  std::vector<Mismatch> mismatches;
  std::size_t mismatchCount = 0;
  // Per path, the arguments its sine handed to the library.
  std::vector<std::vector<std::uint32_t>> slow;
};

// The slow lanes of one chunk, found group of eight by group of eight.
void collectSlow(const Path& path, const std::vector<float>& x, std::size_t count, std::vector<std::uint32_t>& slow) {
  alignas(32) float out[8];
  for (std::size_t i = 0; i < count; i += 8) {
    if (path.table().sines(x.data() + i, out, 8) == 0) continue;
    for (std::size_t k = i; k < i + 8; ++k)
      if (testsupport::tookSlowPath(path, x[k])) slow.push_back(bits(x[k]));
  }
}

void work(const std::vector<const Path*>& paths, std::atomic<std::uint64_t>& next, Findings& findings) {
  std::vector<float> x(kChunk), want(kChunk), got(kChunk), negative(kChunk), gotNegative(kChunk);
  std::vector<Mismatch> mismatches;
  std::size_t mismatchCount = 0;
  std::vector<std::vector<std::uint32_t>> slow(paths.size());
  for (;;) {
    const std::uint64_t first = next.fetch_add(kChunk);
    if (first > kLast) break;
    const std::uint64_t last = std::min<std::uint64_t>(first + kChunk - 1, kLast);
    const std::size_t count = static_cast<std::size_t>(last - first + 1);
    // A short last chunk is padded to a multiple of 8 with its last argument.
    const std::size_t padded = (count + 7) / 8 * 8;
    for (std::size_t i = 0; i < padded; ++i)
      x[i] = fromBits(static_cast<std::uint32_t>((first + std::min(i, count - 1)) * kStride));
    for (std::size_t i = 0; i < padded; ++i) {
      want[i] = testsupport::librarySine(x[i]);
      negative[i] = -x[i];
    }
    for (std::size_t p = 0; p < paths.size(); ++p) {
      const std::size_t slowLanes = paths[p]->table().sines(x.data(), got.data(), padded);
      paths[p]->table().sines(negative.data(), gotNegative.data(), padded);
      for (std::size_t i = 0; i < padded; ++i) {
        if (bits(got[i]) == bits(want[i]) && bits(gotNegative[i]) == (bits(want[i]) ^ 0x80000000u)) continue;
        ++mismatchCount;
        const bool positive = bits(got[i]) != bits(want[i]);
        if (mismatches.size() < 20)
          mismatches.push_back({paths[p]->name, positive ? x[i] : negative[i], positive ? got[i] : gotNegative[i],
                                positive ? want[i] : -want[i]});
      }
      if (slowLanes != 0) collectSlow(*paths[p], x, count, slow[p]);
    }
  }
  const std::lock_guard<std::mutex> hold(findings.lock);
  findings.mismatchCount += mismatchCount;
  findings.mismatches.insert(findings.mismatches.end(), mismatches.begin(), mismatches.end());
  for (std::size_t p = 0; p < paths.size(); ++p)
    findings.slow[p].insert(findings.slow[p].end(), slow[p].begin(), slow[p].end());
}

// KANU_JOBS threads, as the scripts run their jobs; else one per core.
unsigned workerThreads() {
  const char* jobs = std::getenv("KANU_JOBS");
  if (jobs != nullptr && *jobs != '\0') {
    char* end = nullptr;
    const unsigned long n = std::strtoul(jobs, &end, 10);
    if (*end == '\0' && n > 0 && n <= 1024) return static_cast<unsigned>(n);
    ADD_FAILURE() << "KANU_JOBS must be a positive whole number, not \"" << jobs << "\"";
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

std::string listing(const std::vector<std::uint32_t>& arguments) {
  std::ostringstream out;
  out << std::hex;
  for (std::uint32_t b : arguments) out << "0x" << b << ", ";
  return out.str();
}

// About 1.2e9 arguments, most of them below 1; the threads take chunks in turn.
// Each negative one must give the positive one's float with its sign flipped,
// as an odd library sine does (glibc's and MinGW's are); the sample test
// holds the negative ones against the library itself.
TEST(KernelSineExhaustive, EveryFloatOfTheFastRangeGivesTheLibrarysFloatOnEveryPath) {
  const std::vector<const Path*> paths = testsupport::runnablePaths();
  ASSERT_FALSE(paths.empty()) << "no kernel path runs on this CPU";
  for (const Path& path : sheet_kernels::paths())
    std::cout << path.name << ": " << (path.supported() ? "checked" : "skipped, this CPU cannot run it") << "\n";
  const unsigned threads = workerThreads();
  Findings findings;
  findings.slow.resize(paths.size());
  std::atomic<std::uint64_t> next{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work, std::cref(paths), std::ref(next), std::ref(findings));
  for (std::thread& t : pool) t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << kLast + 1 << " arguments, " << paths.size() << " paths, " << threads << " threads: " << seconds
            << " s\n";

  EXPECT_EQ(findings.mismatchCount, 0u);
  for (const Mismatch& m : findings.mismatches)
    ADD_FAILURE() << m.path << ": sin(" << m.x << ") [0x" << std::hex << bits(m.x) << "] gave 0x" << bits(m.got)
                  << ", the library 0x" << bits(m.want);

  // Every path takes the library at the same arguments (its doubles are the
  // same bits), and the emulated sample's table lists exactly those.
  std::vector<std::uint32_t> table;
  for (std::uint32_t b : testsupport::kSlowArguments)
    if (b % kStride == 0) table.push_back(b);
  for (std::size_t p = 0; p < paths.size(); ++p) {
    std::vector<std::uint32_t>& slow = findings.slow[p];
    std::sort(slow.begin(), slow.end());
    std::cout << paths[p]->name << ": " << slow.size() << " arguments took the library's sin\n";
    EXPECT_EQ(slow, table) << paths[p]->name
                           << " took the library at other arguments than tests/support/SineSlowArguments.h lists; "
                              "they are: "
                           << listing(slow);
  }
}

}  // namespace
