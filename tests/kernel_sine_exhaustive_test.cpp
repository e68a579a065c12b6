// The floats of the game's sine's fast range (every one in a native optimised build) through every kernel path this CPU runs, against the C library's sine, bit for bit.
#include "tests/support/SineCases.h"
#include "tests/support/SineSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The build's strides, for the path this CPU's players run and for the others:
// 1 and 1 in the optimised tree, every float; more in the slow sanitizer tree,
// and for the others under an emulator. KANU_SINE_STRIDE in the environment
// sets both for a run by hand.
#if !defined(KANU_SINE_PREFERRED_STRIDE) || !defined(KANU_SINE_OTHER_STRIDE)
#error "KANU_SINE_PREFERRED_STRIDE and KANU_SINE_OTHER_STRIDE are set by the build"
#endif

namespace {

using sheet_kernels::Path;
using testsupport::bits;
using testsupport::kLimitBits;

using testsupport::SineSweep;

// The threads take the sweep's arguments in chunks of a multiple of 8, as the kernels ask.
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

void work(const SineSweep& sweep, const std::vector<const Path*>& paths, std::atomic<std::uint64_t>& next,
          Findings& findings) {
  std::vector<float> x(kChunk), want(kChunk), got(kChunk), negative(kChunk), gotNegative(kChunk);
  std::vector<Mismatch> mismatches;
  std::size_t mismatchCount = 0;
  std::vector<std::vector<std::uint32_t>> slow(paths.size());
  for (;;) {
    const std::size_t count = sweep.chunk(next.fetch_add(kChunk), x);
    if (count == 0) break;
    const std::size_t padded = (count + 7) / 8 * 8;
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

// The stride for the preferred path and for the others: the environment's
// KANU_SINE_STRIDE for both, else the build's.
struct Strides {
  std::uint32_t preferred, others;
};

Strides strides() {
  const char* text = std::getenv("KANU_SINE_STRIDE");
  if (text == nullptr) return {KANU_SINE_PREFERRED_STRIDE, KANU_SINE_OTHER_STRIDE};
  if (const std::optional<std::uint32_t> stride = testsupport::parseStride(text)) return {*stride, *stride};
  ADD_FAILURE() << "KANU_SINE_STRIDE must be a whole number from 1 to " << kLimitBits << ", not \"" << text << "\"";
  return {KANU_SINE_PREFERRED_STRIDE, KANU_SINE_OTHER_STRIDE};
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

// The sweep's arguments and their negatives through the paths, the threads taking chunks in turn.
void check(const SineSweep& sweep, const std::vector<const Path*>& paths, unsigned threads) {
  Findings findings;
  findings.slow.resize(paths.size());
  std::atomic<std::uint64_t> next{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back(work, std::cref(sweep), std::cref(paths), std::ref(next), std::ref(findings));
  for (std::thread& t : pool) t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const Path* path : paths)
    std::cout << path->name << ": checked " << sweep.count() << " floats of " << SineSweep(1).count() << ", stride "
              << sweep.stride() << ", and their negatives (" << paths.size() << " paths, " << threads
              << " threads: " << seconds << " s)\n";

  EXPECT_EQ(findings.mismatchCount, 0u);
  for (const Mismatch& m : findings.mismatches)
    ADD_FAILURE() << m.path << ": sin(" << m.x << ") [0x" << std::hex << bits(m.x) << "] gave 0x" << bits(m.got)
                  << ", the library 0x" << bits(m.want);

  // Every path takes the library at the same arguments (its doubles are the
  // same bits), and the emulated sample's table lists exactly those.
  std::vector<std::uint32_t> table;
  for (std::uint32_t b : testsupport::kSlowArguments)
    if (sweep.visits(b)) table.push_back(b);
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

// About 1.2e9 arguments at stride 1, most of them below 1. Each negative one
// must give the positive one's float with its sign flipped, as an odd library
// sine does (glibc's and MinGW's are); the sample test holds the negative ones
// against the library itself.
TEST(KernelSineExhaustive, EveryFloatOfTheFastRangeGivesTheLibrarysFloatOnEveryPath) {
  const std::vector<const Path*> runnable = testsupport::runnablePaths();
  ASSERT_FALSE(runnable.empty()) << "no kernel path runs on this CPU";
  for (const Path& path : sheet_kernels::paths())
    if (!path.supported()) std::cout << path.name << ": skipped, this CPU cannot run it\n";
  const Strides stride = strides();
  const unsigned threads = workerThreads();
  for (const testsupport::PathSweep& sweep :
       testsupport::sweepsByStride(runnable, &sheet_kernels::preferred(), stride.preferred, stride.others))
    check(sweep.sweep, sweep.paths, threads);
}

}  // namespace
