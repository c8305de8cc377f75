// Runs the registered benchmarks and ends the output with one "speed NAME X" line per comparison,
// X being our throughput over the reference's throughput in the same run.
#pragma once
#include <string>
#include <vector>

namespace mira::bench {

struct Comparison {
  std::string name;       // PROGRAM/WHAT_vs_REFERENCE
  std::string ours;       // benchmark name (as registered, including any argument suffix)
  std::string reference;  // benchmark name of the reference doing the same work
};

// Throughput is taken from the bytes_per_second or items_per_second counter when set, else 1/time.
int RunAndReport(int argc, char** argv, const std::vector<Comparison>& comparisons);

}  // namespace mira::bench
