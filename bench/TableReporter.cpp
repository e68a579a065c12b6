// TableReporter: stages by level, each with its time and its ratio to memcpy of its bytes or to the sine loop.
#include "bench/TableReporter.h"

#include "bench/References.h"
#include "bench/WarmLevel.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <utility>

namespace {

// Gathers benchmark results as the library reports them and prints them as one table at the end.
// ReportContext keeps a line about the machine, ReportRuns files each accepted run under its name
// in results_, and Finalize looks those names up once everything has run. Cells turn seconds into
// text through duration and timed, and a negative ratio is the shared sign for "no reference",
// which leaves the time standing alone. Names built in Finalize must match the registered ones
// exactly, or the cell shows a dash.
double secondsPerUnit(benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond: return 1e-9;
    case benchmark::kMicrosecond: return 1e-6;
    case benchmark::kMillisecond: return 1e-3;
    case benchmark::kSecond: return 1.0;
  }
  // Reached only by a value outside the four units, which then counts as seconds.
  return 1.0;
}

// The pattern must take exactly one double. Text beyond 31 characters is cut off.
std::string format(const char* pattern, double value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Why a run has no time, or nothing. Benchmark 1.8 added a skip with a message and 1.9 dropped the
// older error fields, so the fields are chosen by what the installed header's Run has.
template <typename Run>
std::string failureOf(const Run& run) {
  // The test depends on the template parameter, so the branch naming fields this Run lacks is
  // discarded instead of failing to compile. That is why this is a template although it is used
  // with one type.
  if constexpr (requires {
                  run.skipped;
                  run.skip_message;
                })
    return static_cast<bool>(run.skipped) ? run.skip_message : std::string();
  else
    return run.error_occurred ? run.error_message : std::string();
}

// Four significant figures at most: "365 µs", "1,455 µs", "31.2 ms".
std::string duration(double seconds) {
  const double us = seconds * 1e6;
  if (us < 100.0) return format("%.1f µs", us);
  if (us < 1000.0) return format("%.0f µs", us);
  if (us < 10000.0) {
    // Rounded before it is split, so a carry reaches the thousands: 1999.6 becomes 2000 and prints
    // as "2,000 µs".
    const int whole = static_cast<int>(std::lround(us));
    char text[32];
    // %03d keeps the inner zeros: 1005 prints as "1,005", not "1,5".
    std::snprintf(text, sizeof text, "%d,%03d µs", whole / 1000, whole % 1000);
    return text;
  }
  return format("%.1f ms", us / 1000.0);
}

// 5486616 -> "5,486,616 B".
std::string bytes(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits is left: 5486616 gets one with six left
    // and one with three left. The test on i keeps a six-digit number from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text + " B";
}

std::string padded(std::string text, std::size_t width) {
  // "µ" is two bytes but one column.
  std::size_t columns = 0;
  // UTF-8 continuation bytes have the top bits 10 and are not counted, so "365 µs" is 7 bytes but
  // 6 columns.
  for (const unsigned char c : text) columns += (c & 0xC0) != 0x80;
  // Text that already fills the width is returned whole, with no space added.
  if (columns < width) text.append(width - columns, ' ');
  return text;
}

// Three significant digits for a ratio below 1000.
const char* ratioFormat(double ratio) {
  // Each pattern fills six columns, so ratios line up: 2.5 gives "2.50" and 25 gives "25.0", both
  // right-aligned.
  if (ratio < 10.0) return " %5.2f";
  if (ratio < 100.0) return " %5.1f";
  return " %5.0f";
}

// A time, then its ratio with `tag` unless the ratio is negative (no reference).
std::string timed(double seconds, double ratio, const char* tag) {
  std::string text = duration(seconds);
  // Nine columns of time, six of ratio and at most seven of tag make 22, which fits the table's
  // 24-column cells.
  if (ratio >= 0.0) text = padded(text, 9) + format(ratioFormat(ratio), ratio) + tag;
  return text;
}

}  // namespace

bool TableReporter::ReportContext(const Context& context) {
  const benchmark::CPUInfo& cpu = context.cpu_info;
  context_ = std::to_string(cpu.num_cpus) + " CPUs";
  // The averages are indexed below, so they are added only when all three are there.
  if (cpu.load_avg.size() == 3)
    context_ += ", load average " + format("%.1f", cpu.load_avg[0]) + " " + format("%.1f", cpu.load_avg[1]) + " " +
                format("%.1f", cpu.load_avg[2]);
  // Returning false would tell the library not to run the benchmarks.
  return true;
}

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    const bool median = run.run_type == Run::RT_Aggregate;
    // Of the aggregates only the median is kept; mean, deviation and the like are dropped.
    if (median && run.aggregate_name != "median") continue;
    // function_name lacks the suffixes the library adds for settings such as minimum or manual
    // time, so the key stays the plain "gameCpuFrame/World01".
    Result& result = results_[run.run_name.function_name];
    // A stored median is not overwritten by a single repetition. Without a median, the last single
    // run stands.
    if (result.median && !median) continue;
    result.median = median;
    result.error = failureOf(run);
    // The adjusted time is per iteration in the run's own unit; storing seconds lets runs with
    // different units be divided.
    result.seconds = run.GetAdjustedRealTime() * secondsPerUnit(run.time_unit);
    // The entry may hold an earlier repetition's counters, and a key missing from this run would
    // otherwise linger.
    result.counters.clear();
    for (const auto& [key, counter] : run.counters) result.counters[key] = counter.value;
  }
}

const TableReporter::Result* TableReporter::find(const std::string& name) const {
  const auto at = results_.find(name);
  return at == results_.end() ? nullptr : &at->second;
}

double TableReporter::ratio(double seconds, const std::string& reference) const {
  const Result* base = find(reference);
  // The null test must come first, as the others read through the pointer. The last one also
  // prevents a division by zero.
  if (base == nullptr || !base->error.empty() || base->seconds <= 0.0) return -1.0;
  return seconds / base->seconds;
}

std::string TableReporter::cell(const std::string& name, const std::string& reference, const char* tag) const {
  const Result* stage = find(name);
  if (stage == nullptr) return "-";
  if (!stage->error.empty()) return "error";
  return timed(stage->seconds, ratio(stage->seconds, reference), tag);
}

std::string TableReporter::counterCell(const std::string& name, const std::string& counter, const std::string& base,
                                       const char* tag) const {
  const Result* run = find(name);
  if (run == nullptr) return "-";
  if (!run->error.empty()) return "error";
  const auto value = run->counters.find(counter);
  const auto by = run->counters.find(base);
  if (value == run->counters.end() || by == run->counters.end()) return "-";
  // Both counters are in seconds, so their quotient needs no conversion. A base of zero gives the
  // time alone.
  return timed(value->second, by->second > 0.0 ? value->second / by->second : -1.0, tag);
}

void TableReporter::Finalize() {
  using bench::kLevelNames;
  using bench::memcpyName;
  using bench::sinesName;
  struct Row {
    const char* label = nullptr;
    const char* stage = nullptr;
    // Picks the memcpy run to divide by; a size with no such run leaves the cell without a ratio.
    std::size_t bytes = 0;
    // The stage whose floor is the sine in World02 is measured against the sine loop there.
    bool sineInWorld02 = false;
    // Instead, over this stage of the same level (the in-game CPU frame over the warm one).
    const char* over = nullptr;
  };
  const Row rows[] = {
      {"applyWave", "applyWave", bench::kApplyWaveBytes, true},
      {"measureDistances", "measureDistances", bench::kMeasureBytes, false},
      {"settle", "settle", bench::kSettleBytes, false},
      {"vertex rebuild", "buildMesh", bench::kMeshBytes, false},
      {"upload", "upload", bench::kMeshBytes, false},
      {"CPU frame, warm", "cpuFrame", bench::kFrameBytes, true},
      {"CPU frame in game", "gameCpuFrame", bench::kFrameBytes, false, "cpuFrame"},
      {"drawn frame", "drawnFrame", bench::kFrameBytes, true},
  };
  std::ostream& out = GetOutputStream();
  out << padded("per frame", 18);
  for (const char* level : kLevelNames) out << padded(level, 24);
  out << "\n";
  for (const Row& row : rows) {
    out << padded(row.label, 18);
    for (int index = 0; index < 3; ++index) {
      const std::string name = std::string(row.stage) + "/" + kLevelNames[index];
      // Index 1 is World02 in kLevelNames, so reordering those names would move the sine reference
      // to another level.
      const bool sine = row.sineInWorld02 && index == 1;
      // A row with `over` set uses neither the sine loop nor memcpy.
      if (row.over != nullptr) {
        out << padded(cell(name, std::string(row.over) + "/" + kLevelNames[index], "× warm"), 24);
      } else {
        out << padded(sine ? cell(name, sinesName(), "× sin") : cell(name, memcpyName(row.bytes), "× mem"), 24);
      }
    }
    out << "\n";
  }
  // The fenced frame and its parts, each over the plain drawn frame it took turns with.
  const std::pair<const char*, const char*> parts[] = {{"fenced frame", "fenced"}, {"  CPU work", "cpuWork"},
                                                       {"  clear", "clear"},       {"  sheet draw", "sheetDraw"},
                                                       {"  buffer swap", "swap"},  {"  rest", "rest"}};
  // The second strings must equal the counter names BM_FencedFrame sets. The five parts below
  // "fenced" add up to it, since `rest` is computed as the remainder.
  for (const auto& [label, counter] : parts) {
    out << padded(label, 18);
    for (const char* level : kLevelNames)
      out << padded(counterCell(std::string("fencedFrame/") + level, counter, "drawn", "× drawn"), 24);
    out << "\n";
  }
  out << "× mem: over memcpy of the bytes the stage reads and writes; × sin: over 65,536 std::sin(double)\n";
  out << "CPU frame: update, vertex rebuild and upload; warm: frame after frame, the sheet's arrays left in the\n"
         "  caches; in game: each right after a drawn frame (untimed), whose clear, draw calls and swap in the GL\n"
         "  driver sweep the caches, as in the game; × warm: over the warm figure of the same level\n";
  out << "fenced frame: drawn frames taking turns, every other one with glFinish after the clear, before and\n"
         "  after the sheet's glDrawArrays and before and after the swap; × drawn: over the plain ones of those.\n"
         "  CPU work: update, then uniforms, vertex rebuild and upload up to the sheet's draw call; clear: glClear\n"
         "  and its GL work; sheet draw: that draw call and its GL work; buffer swap: glfwSwapBuffers (resolve,\n"
         "  copy out) and its GL work; rest: marker, particles, event poll and the fences themselves\n";
  out << "references:";
  for (const std::size_t n : bench::kReferenceSizes)
    out << " memcpy " << bytes(n) << " " << cell(memcpyName(n), "", "") << ";";
  out << " sines " << cell(sinesName(), "", "") << "\n";
  out << "(" << context_ << "; other work on the machine makes the times noisy)\n";
}
