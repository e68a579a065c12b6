// TableReporter: stages by level, each with its time and its ratio to memcpy of its bytes or to the sine loop.
#include "bench/TableReporter.h"

#include "bench/References.h"
#include "bench/WarmLevel.h"

#include <cstdio>
#include <ostream>

namespace {

double secondsPerUnit(benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond: return 1e-9;
    case benchmark::kMicrosecond: return 1e-6;
    case benchmark::kMillisecond: return 1e-3;
    case benchmark::kSecond: return 1.0;
  }
  return 1.0;
}

std::string format(const char* pattern, double value) {
  char text[32];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Four significant figures at most: "365 µs", "1,455 µs", "31.2 ms".
std::string duration(double seconds) {
  const double us = seconds * 1e6;
  if (us < 100.0) return format("%.1f µs", us);
  if (us < 1000.0) return format("%.0f µs", us);
  if (us < 10000.0) {
    const int whole = static_cast<int>(us + 0.5);
    char text[32];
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
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text + " B";
}

std::string padded(std::string text, std::size_t width) {
  // "µ" is two bytes but one column.
  std::size_t columns = 0;
  for (unsigned char c : text) columns += (c & 0xC0) != 0x80;
  if (columns < width) text.append(width - columns, ' ');
  return text;
}

}  // namespace

bool TableReporter::ReportContext(const Context& context) {
  const benchmark::CPUInfo& cpu = context.cpu_info;
  context_ = std::to_string(cpu.num_cpus) + " CPUs";
  if (cpu.load_avg.size() == 3)
    context_ += ", load average " + format("%.1f", cpu.load_avg[0]) + " " + format("%.1f", cpu.load_avg[1]) +
                " " + format("%.1f", cpu.load_avg[2]);
  return true;
}

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    const bool median = run.run_type == Run::RT_Aggregate;
    if (median && run.aggregate_name != "median") continue;
    Result& result = results_[run.run_name.function_name];
    if (result.median && !median) continue;
    result.median = median;
    result.error = run.error_occurred ? run.error_message : "";
    result.seconds = run.GetAdjustedRealTime() * secondsPerUnit(run.time_unit);
  }
}

const TableReporter::Result* TableReporter::find(const std::string& name) const {
  const auto at = results_.find(name);
  return at == results_.end() ? nullptr : &at->second;
}

std::string TableReporter::cell(const std::string& name, const std::string& reference, const char* tag) const {
  const Result* stage = find(name);
  if (stage == nullptr) return "-";
  if (!stage->error.empty()) return "error";
  std::string text = duration(stage->seconds);
  const Result* base = find(reference);
  if (base != nullptr && base->error.empty() && base->seconds > 0.0) {
    const double ratio = stage->seconds / base->seconds;
    text = padded(text, 9) + format(ratio < 10.0 ? " %5.2f" : ratio < 100.0 ? " %5.1f" : " %5.0f", ratio) + tag;
  }
  return text;
}

void TableReporter::Finalize() {
  using bench::kLevelNames;
  using bench::memcpyName;
  using bench::sinesName;
  struct Row {
    const char* label;
    const char* stage;
    std::size_t bytes;
    // The stage whose floor is the sine in World02 is measured against the sine loop there.
    bool sineInWorld02;
  };
  const Row rows[] = {
      {"applyWave", "applyWave", bench::kApplyWaveBytes, true},
      {"measureDistances", "measureDistances", bench::kMeasureBytes, false},
      {"settle", "settle", bench::kSettleBytes, false},
      {"vertex rebuild", "buildMesh", bench::kMeshBytes, false},
      {"upload", "upload", bench::kMeshBytes, false},
      {"CPU frame", "cpuFrame", bench::kFrameBytes, true},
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
      const bool sine = row.sineInWorld02 && index == 1;
      out << padded(sine ? cell(name, sinesName(), "× sin") : cell(name, memcpyName(row.bytes), "× mem"), 24);
    }
    out << "\n";
  }
  out << "× mem: over memcpy of the bytes the stage reads and writes; × sin: over 65,536 std::sin(double)\n";
  out << "references:";
  for (std::size_t n : bench::kReferenceSizes) out << " memcpy " << bytes(n) << " " << cell(memcpyName(n), "", "") << ";";
  out << " sines " << cell(sinesName(), "", "") << "\n";
  out << "(" << context_ << "; other work on the machine makes the times noisy)\n";
}
