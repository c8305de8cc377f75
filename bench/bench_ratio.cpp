/*
 * Wraps the console reporter so that each successful iteration run still prints as usual and also
 * has its throughput recorded under its benchmark name. RunAndReport runs every selected benchmark
 * through that reporter, then looks up both names of each comparison and prints their quotient.
 */
#include "bench_ratio.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace mira::bench {
namespace {

// Keeps the throughput of every run beside the normal console output.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Without colours, so that the "speed" lines start their lines.
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  // Keyed by the full registered name, so a later run with the same name replaces the earlier
  // figure.
  std::map<std::string, double> throughput;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregate rows and failed runs are left out, so only plain iteration runs feed the ratios.
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      throughput[run.benchmark_name()] = Throughput(run);
    }
  }

 private:
  // Counters are tried in order, so a run that sets bytes per second is judged by that even if it
  // also sets items; the reciprocal fallback keeps higher meaning faster.
  static double Throughput(const Run& run) {
    for (const char* key : {"bytes_per_second", "items_per_second"}) {
      auto it = run.counters.find(key);
      if (it != run.counters.end() && it->second.value > 0) return it->second.value;
    }
    double seconds = run.GetAdjustedRealTime();
    return seconds > 0 ? 1.0 / seconds : 0.0;
  }
};

}  // namespace

int RunAndReport(int argc, char** argv, const std::vector<Comparison>& comparisons) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const Comparison& c : comparisons) {
    auto ours = reporter.throughput.find(c.ours);
    auto ref = reporter.throughput.find(c.reference);
    // A comparison with either name missing, or a reference of zero, prints nothing rather than
    // dividing by it.
    if (ours == reporter.throughput.end() || ref == reporter.throughput.end() || ref->second <= 0) continue;
    // For example 200 items/s over 100 items/s prints "speed NAME 2.00".
    std::printf("speed %s %.2f\n", c.name.c_str(), ours->second / ref->second);
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace mira::bench
