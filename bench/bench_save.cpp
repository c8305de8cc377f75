// Saving and loading a game with 10,000 variables and 1,000 components through save.dat, beside
// zlib compressing and inflating the same bytes in the same run.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include "bench_ratio.h"
#include "components/box.h"
#include "components/message_history.h"
#include "components/read_marks.h"
#include "components/register.h"
#include "components/rime_collection.h"
#include "data/file_manager.h"
#include "data/vf_archive.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "script/call_man.h"
#include "script/game_save.h"
#include "script/project.h"
#include "support/temp_dir.h"
#include "tables/db_manager.h"

namespace {

using namespace mira;

// Members are constructed in declaration order, which the initializers depend on: sys takes vars,
// calls takes files, vars, sys and scene, and saver takes dir, project and the save parts.
struct Fixture {
  test::TempDir dir;
  TVrFileManager files;
  TParamCollection vars;
  TSysFuncMan sys{vars};
  TMiraBaseList scene{640, 480};
  TDBManager tables;
  TMiraNewHistory history;
  TMiraReadList read_marks;
  TCallMan calls{files, vars, sys, &scene, TRunHooks()};
  TProject project{files, vars};
  TGameSaver saver{dir.Path() + "/", project,
                   TGameSaveParts{scene, history, calls, vars, tables, read_marks, RimeCollection()}};
  std::string entry;  // the bytes of one saved game

  Fixture() {
    RegisterImageComponents();
    files.SetFolder(dir.Path());
    // Values are i × 7, from 0 for v0 to 69,993 for v9999.
    for (int i = 0; i < 10000; ++i) vars.NewVariable("v" + std::to_string(i), PT_INT)->Value()->SetInt(i * 7);
    for (int i = 0; i < 1000; ++i) {
      TMiraBox* b = scene.New<TMiraBox>();
      b->SetParent(scene.ActiveScreen());
      // Positions wrap, so box 700 sits at (100, 260).
      b->SetBounds(i % 600, i % 440, 20, 20);
      b->SetIntProp(PR_COLOR, i * 1234);
    }
    std::string error;
    // One save into slot 1 during construction, so the file exists for reading the entry and for
    // BM_LoadGame.
    saver.SaveGame(1, "", 0, "bench", error);
    TVrFileCollection save;
    save.Open(saver.SavePath());
    TMemoryStream m;
    save.ReadEntry(*save.FindEntry("GAMESAVEDATA1"), m);
    // These bytes set the throughput of all four benchmarks and are the zlib input, so each pair
    // works on the same data.
    entry.assign(m.View());
  }
};

Fixture& F() {
  static Fixture f;
  return f;
}

void BM_SaveGame(benchmark::State& state) {
  std::string error;
  // Each iteration saves into slot 1 again; throughput uses the entry size fixed at construction.
  for (auto _ : state) F().saver.SaveGame(1, "", 0, "bench", error);
  state.SetBytesProcessed(state.iterations() * int64_t(F().entry.size()));
  state.counters["entry_bytes"] = double(F().entry.size());
}

void BM_LoadGame(benchmark::State& state) {
  // Loads the slot written during construction and rewritten by BM_SaveGame.
  for (auto _ : state) F().saver.LoadGame(1);
  state.SetBytesProcessed(state.iterations() * int64_t(F().entry.size()));
}

void BM_ZlibCompress(benchmark::State& state) {
  const std::string& e = F().entry;
  // Sized by compressBound so compress2 always has room.
  std::vector<Bytef> out(compressBound(uLong(e.size())));
  for (auto _ : state) {
    // Reset each pass because compress2 overwrites it with the compressed length; level 1 is
    // zlib's fastest.
    uLongf n = uLongf(out.size());
    compress2(out.data(), &n, reinterpret_cast<const Bytef*>(e.data()), uLong(e.size()), 1);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(e.size()));
}

void BM_ZlibInflate(benchmark::State& state) {
  const std::string& e = F().entry;
  std::vector<Bytef> packed(compressBound(uLong(e.size())));
  uLongf n = uLongf(packed.size());
  // Compressed once, outside the timing; n keeps the compressed length that uncompress is given as
  // its input size.
  compress2(packed.data(), &n, reinterpret_cast<const Bytef*>(e.data()), uLong(e.size()), 1);
  std::vector<Bytef> out(e.size());
  for (auto _ : state) {
    // Reset each pass because uncompress overwrites it with the output length.
    uLongf m = uLongf(out.size());
    uncompress(out.data(), &m, packed.data(), n);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(e.size()));
}

BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Builds the fixture, including its first save, before anything is timed.
  F();
  return mira::bench::RunAndReport(argc, argv,
                                   {{"save/save_vs_zlib_compress", "BM_SaveGame", "BM_ZlibCompress"},
                                    {"save/load_vs_zlib_inflate", "BM_LoadGame", "BM_ZlibInflate"}});
}
