// What the benchmarks share: a console reporter that keeps each run's real time, so that the
// ratio of an outside anchor to our code can be printed after all runs.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace orx_bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;  // real time by benchmark name, in the run's unit
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) ms[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

// One line "what  anchor … ours … ratio …x"; nothing when either run is missing.
inline void print_ratio(const RatioReporter& r, const std::string& what, const std::string& anchor,
                        const std::string& ours) {
  const auto a = r.ms.find(anchor), o = r.ms.find(ours);
  if (a == r.ms.end() || o == r.ms.end() || o->second <= 0) return;
  std::printf("%-46s anchor %9.2f ms  ours %8.2f ms  ratio %7.1fx\n", what.c_str(), a->second, o->second,
              a->second / o->second);
}

}  // namespace orx_bench
