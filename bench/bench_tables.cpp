// Data tables: loading a 100,000-row tab-separated file of six fields, and sorting the table by
// two keys against std::sort of an equivalent plain struct array in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "tables/db_table.h"

namespace {

using namespace mira;

constexpr int kRows = 100000;

// One generated row, with its fields in the order of the TSV header; name[21] and note[41] leave
// room for the 20 and 40 characters the header allows plus the terminator, and the longest values
// made here are 8 and 27.
struct Row {
  int32_t id, group;
  long double score, weight;
  char name[21], note[41];
};

struct Fixture {
  std::string tsv;
  std::vector<Row> rows;
  TDBTable table{"bench", 0};

  Fixture() {
    uint32_t seed = 1;
    // Seeded with 1, so every run builds identical rows and text.
    auto next = [&seed](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) % n;
    };
    tsv = "id int\tgroup int\tscore float\tweight float\tname str 20\tnote str 40\n";
    for (int i = 0; i < kRows; ++i) {
      Row r{};
      r.id = int32_t(next(1000000));
      r.group = int32_t(next(50));
      // score runs from 0 to 999.99 and weight from 0 to 99.9; the TSV writes them through double
      // with six decimals.
      r.score = next(100000) / 100.0L;
      r.weight = next(1000) / 10.0L;
      std::string name = "name" + std::to_string(next(5000));
      std::string note = "a note of some length " + std::to_string(next(100000));
      std::memcpy(r.name, name.c_str(), name.size() + 1);
      std::memcpy(r.note, note.c_str(), note.size() + 1);
      rows.push_back(r);
      tsv += std::to_string(r.id) + "\t" + std::to_string(r.group) + "\t" + std::to_string(double(r.score)) + "\t" +
             std::to_string(double(r.weight)) + "\t" + name + "\t" + note + "\n";
    }
    // table is loaded once here and only copied by BM_TableSort, so each sort starts from
    // generation order.
    table.LoadFromTsv(SplitTextLines(tsv));
  }
};

Fixture& F() {
  static Fixture f;
  return f;
}

void BM_LoadTsv(benchmark::State& state) {
  for (auto _ : state) {
    TDBTable t("load", 0);
    // Line splitting is inside the timed loop, so it counts toward the load time.
    t.LoadFromTsv(SplitTextLines(F().tsv));
    benchmark::DoNotOptimize(t.RecordCount());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(F().tsv.size()));
}

// By group ascending, then score descending.
void BM_TableSort(benchmark::State& state) {
  for (auto _ : state) {
    // Sort reorders the table in place, so each pass makes a fresh copy through a save and a load,
    // outside the timing.
    state.PauseTiming();
    TDBTable t("sort", 0);
    TMemoryStream copy;
    F().table.SaveToStream(copy);
    copy.SetPosition(0);
    t.LoadFromStream(copy);
    state.ResumeTiming();
    t.Sort({"group", "score"}, {false, true});
    benchmark::DoNotOptimize(t.RecordAt(0));
  }
}

void BM_StructSort(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Copied outside the timing for the same reason: std::sort works in place.
    std::vector<Row> rows = F().rows;
    state.ResumeTiming();
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      if (a.group != b.group) return a.group < b.group;
      return a.score > b.score;
    });
    benchmark::DoNotOptimize(rows.data());
  }
}

BENCHMARK(BM_LoadTsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StructSort)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Builds the 100,000 rows before any benchmark runs, so generating them is not charged to the
  // first one timed.
  F();
  return mira::bench::RunAndReport(argc, argv, {{"tables/sort_vs_std_sort", "BM_TableSort", "BM_StructSort"}});
}
