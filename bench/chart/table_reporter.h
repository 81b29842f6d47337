#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints the runs as the console does and keeps each one's time, so a benchmark's main can print
// its table of ratios afterwards. Keyed "function/args"; where runs are repeated, the median counts.
class TTableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      const double toMs = r.time_unit == benchmark::kNanosecond    ? 1e-6
                          : r.time_unit == benchmark::kMicrosecond ? 1e-3
                          : r.time_unit == benchmark::kSecond      ? 1e3
                                                                   : 1;
      const std::string name = r.run_name.function_name + "/" + r.run_name.args;
      times[name] = r.GetAdjustedRealTime() * toMs;
      cpu[name] = r.GetAdjustedCPUTime() * toMs;
    }
  }
  std::map<std::string, double> times;  // ms per iteration, wall clock
  std::map<std::string, double> cpu;    // and processor time (the machine may be shared)
};
