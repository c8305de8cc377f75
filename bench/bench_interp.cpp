// The interpreter's own cost: a page of 10,000 Calc commands with the continue flag set, run by
// the call manager, against evaluating the same compiled expressions directly.
#include <benchmark/benchmark.h>

#include "bench_ratio.h"
#include "data/file_manager.h"
#include "expr/mira_parser.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"
#include "page_builder.h"
#include "scene/mira_base_list.h"
#include "script/call_man.h"
#include "script/commands.h"
#include "script/page.h"
#include "support/temp_dir.h"

namespace {

using namespace mira;

// Items processed are counted per generated Calc line: 10,000 lines, 5,000 of each kind.
constexpr int kCommands = 10000;

// Holds one compiled page twice: once under the call manager, once loaded directly for evaluating
// its Calc expressions outside it. Members are built in declaration order, so sys needs vars and
// calls needs the ones above it.
struct Fixture {
  test::TempDir dir;
  TVrFileManager files;
  TParamCollection vars;
  TSysFuncMan sys{vars};
  TMiraBaseList scene{64, 48};
  std::unique_ptr<TCallMan> calls;
  std::unique_ptr<TPage> direct;

  Fixture() {
    files.SetFolder(dir.Path());
    vars.NewVariable("i", PT_INT);
    vars.NewVariable("s", PT_INT);
    std::string text = "Label top\n";
    // Even k adds to i, odd k folds i into s, so the two Calc forms alternate.
    for (int k = 0; k < kCommands; ++k) text += k % 2 ? "Calc s = s + (i * 2) % 7\n" : "Calc i = i + 1\n";
    text += "[stop] Jump \"bench.msb\", label=top, condition=true\n";  // one frame per round
    build::TBuiltPage page = build::BuildPage(text, "bench.mst", "bench.msb");
    std::string bytes = build::PageBytes(*page.page);
    // Written into the folder set above so the call manager can start the page by file name.
    dir.Write("bench.msb", bytes);
    TRunHooks hooks;
    calls = std::make_unique<TCallMan>(files, vars, sys, &scene, hooks);
    calls->StartPage("bench.msb");
    direct = std::make_unique<TPage>();
    TMemoryStream s;
    s.Write(bytes.data(), int64_t(bytes.size()));
    // Rewound after writing so loading reads from the first byte.
    s.SetPosition(0);
    direct->LoadFromStream(s, "bench.msb");
  }
};

Fixture& F() {
  // Built once on first use; main calls it first so building and compiling are not timed.
  static Fixture f;
  return f;
}

void BM_Interpreter(benchmark::State& state) {
  for (auto _ : state) F().calls->RunFrame();  // the whole page, then the jump back ends the frame
  state.SetItemsProcessed(state.iterations() * kCommands);
}

void BM_DirectEvaluation(benchmark::State& state) {
  std::vector<TMiraParser*> exprs;
  for (int32_t i = 0; i < F().direct->Count(); ++i)
    if (auto* c = dynamic_cast<TComCalc*>(F().direct->Command(i))) exprs.push_back(c->expr.get());
  for (auto _ : state)
    for (TMiraParser* e : exprs) e->Evaluate(F().sys);
  // Same item count as BM_Interpreter, so the ratio compares cost per command.
  state.SetItemsProcessed(state.iterations() * kCommands);
}

BENCHMARK(BM_Interpreter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectEvaluation)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  F();
  return mira::bench::RunAndReport(argc, argv, {{"interp/commands_vs_direct_evaluation", "BM_Interpreter", "BM_DirectEvaluation"}});
}
