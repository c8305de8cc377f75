// Compiled expressions against Lua 5.4 doing the same work on global variables in the same run.
// "increment" is 10,000,000 iterations of "i = i + 1"; "increment_and_mixed" is 10,000,000
// iterations of "i = i + 1" followed by "s = s + (i * 2) % 7" (two evaluations an iteration, one
// loop body of two statements for Lua). Besides the ratio it checks that the variable store does
// not grow and counts the allocations a steady iteration makes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "bench_ratio.h"
#include "data/stream.h"
#include "expr/mira_parser.h"
#include "expr/param_collection.h"
#include "expr/sys_func_man.h"

// Every allocation of the program is counted, so a steady loop can show that it makes none.
// (The replacement pairs malloc with free itself; the compiler cannot see that through inlining.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<uint64_t> g_allocations{0};
void* operator new(size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace mira;

constexpr int64_t kEvaluations = 10000000;

// The stored forms as the authoring tool compiles the two statements, written byte by byte.
class Form {
 public:
  Form& Op(uint8_t code, const std::string& dest, std::initializer_list<std::pair<uint8_t, std::string>> operands) {
    ++count_;
    body_ += char(code);
    Str(dest);
    Int(int32_t(operands.size()));
    for (const auto& [kind, v] : operands) {
      body_ += char(kind);
      if (kind == PT_INT)
        Int(std::stoi(v));
      else
        Str(v);
    }
    return *this;
  }
  void LoadInto(TMiraParser& p) const {
    std::string bytes;
    for (int k = 0; k < 4; ++k) bytes += char(uint32_t(count_) >> (8 * k));
    bytes += body_;
    TMemoryStream s;
    s.Write(bytes.data(), int64_t(bytes.size()));
    s.SetPosition(0);
    p.LoadFromStream(s);
  }

 private:
  void Int(int32_t v) {
    for (int k = 0; k < 4; ++k) body_ += char(uint32_t(v) >> (8 * k));
  }
  void Str(const std::string& v) {
    Int(int32_t(v.size()));
    body_ += v;
  }
  int32_t count_ = 0;
  std::string body_;
};

// i = i + 1  →  ____1 := i + 1; i := ____1
Form Increment() {
  Form f;
  f.Op(2, "____1", {{PT_NONE, "i"}, {PT_INT, "1"}}).Op(1, "i", {{PT_NONE, "____1"}});
  return f;
}

// s = s + (i * 2) % 7  →  ____1 := i * 2; ____2 := ____1 % 7; ____3 := s + ____2; s := ____3
Form Mixed() {
  Form f;
  f.Op(4, "____1", {{PT_NONE, "i"}, {PT_INT, "2"}})
      .Op(6, "____2", {{PT_NONE, "____1"}, {PT_INT, "7"}})
      .Op(2, "____3", {{PT_NONE, "s"}, {PT_NONE, "____2"}})
      .Op(1, "s", {{PT_NONE, "____3"}});
  return f;
}

// A store as a game has it: the system values, a few hundred other variables, then i and s.
struct Game {
  TParamCollection vars;
  TSysFuncMan sys{vars};
  Game() {
    for (int k = 0; k < 300; ++k) vars.NewVariable("flag" + std::to_string(k), PT_INT);
    vars.NewVariable("i", PT_INT);
    vars.NewVariable("s", PT_INT);
  }
};

void SetCounters(benchmark::State& state, int64_t per_iteration) {
  state.SetItemsProcessed(state.iterations() * per_iteration);
  state.counters["ns_per_iteration"] = benchmark::Counter(double(state.iterations() * per_iteration),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RunOurs(benchmark::State& state, const Form& form, bool both) {
  Game g;
  TMiraParser inc, mix;
  Increment().LoadInto(inc);
  form.LoadInto(mix);
  inc.Evaluate(g.sys);  // the first run makes the temporaries and binds the names
  mix.Evaluate(g.sys);
  int32_t count = g.vars.Count();
  uint64_t allocations = 0;
  for (auto _ : state) {
    uint64_t before = g_allocations.load(std::memory_order_relaxed);
    for (int64_t k = 0; k < kEvaluations; ++k) {
      if (both) inc.Evaluate(g.sys);
      mix.Evaluate(g.sys);
    }
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
  }
  if (g.vars.Count() != count) state.SkipWithError("the variable store grew");
  state.counters["allocs_per_iteration"] = double(allocations) / double(state.iterations() * kEvaluations);
  benchmark::DoNotOptimize(g.vars.Find("s")->Value()->AsInt());
  SetCounters(state, kEvaluations);
}

void BM_ExprIncrement(benchmark::State& state) { RunOurs(state, Increment(), false); }
void BM_ExprMixed(benchmark::State& state) { RunOurs(state, Mixed(), true); }

void RunLua(benchmark::State& state, const char* body) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  std::string chunk = std::string("i = 0; s = 0; function run(n) for k = 1, n do ") + body + " end end";
  if (luaL_dostring(L, chunk.c_str()) != LUA_OK) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  for (auto _ : state) {
    lua_getglobal(L, "run");
    lua_pushinteger(L, kEvaluations);
    lua_call(L, 1, 0);
  }
  lua_close(L);
  SetCounters(state, kEvaluations);
}

void BM_LuaIncrement(benchmark::State& state) { RunLua(state, "i = i + 1"); }
void BM_LuaMixed(benchmark::State& state) { RunLua(state, "i = i + 1; s = s + (i * 2) % 7"); }

BENCHMARK(BM_ExprIncrement)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LuaIncrement)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ExprMixed)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LuaMixed)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  return mira::bench::RunAndReport(argc, argv,
                                   {{"expr/increment_vs_lua", "BM_ExprIncrement/min_time:2.000", "BM_LuaIncrement/min_time:2.000"},
                                    {"expr/increment_and_mixed_vs_lua", "BM_ExprMixed/min_time:2.000", "BM_LuaMixed/min_time:2.000"}});
}
