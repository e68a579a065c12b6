// TableReporter: prints kanu_bench's results as one table of stage times and their ratios to the references.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Collects every run (the median, when runs are repeated) and prints the table once all have run.
class TableReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct Result {
    double seconds = 0.0;
    bool median = false;
    std::string error;
    // The run's user counters, such as the fenced frame's parts in seconds per frame.
    std::map<std::string, double> counters;
  };
  // The cell of one stage of one level: its time and its ratio to `reference`.
  std::string cell(const std::string& name, const std::string& reference, const char* tag) const;
  // The cell of counter `counter` of run `name` (seconds per frame), with its ratio to the run's counter `base`.
  std::string counterCell(const std::string& name, const std::string& counter, const std::string& base,
                          const char* tag) const;
  const Result* find(const std::string& name) const;
  // `seconds` over the time of run `reference`, or a negative number when that run is missing or failed.
  double ratio(double seconds, const std::string& reference) const;

  std::map<std::string, Result> results_;
  std::string context_;
};
