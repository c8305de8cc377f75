// Pages from the text form: what the player's reader reads back, the levels and indices the
// builder computes, the way back through dump, and errors that name the file and line.
#include <gtest/gtest.h>

#include <set>

#include "build_error.h"
#include "data/stream.h"
#include "game_builder.h"
#include "page_builder.h"
#include "page_dumper.h"
#include "script/commands.h"
#include "text_helpers.h"

namespace mira::test {
namespace {

using build::BuildPage;
using build::PageBytes;

// Reads a file from the folder named by MIRA_TEST_DATA.
std::string DataFile(const std::string& name) { return build::ReadHostFile(std::string(MIRA_TEST_DATA) + "/" + name); }

// Loads bytes through the player's reader; EXPECT rather than ASSERT records a failed load but
// still returns the page, so later checks report what was read.
std::unique_ptr<TPage> ReadBack(const std::string& bytes, const std::string& name) {
  TMemoryStream m;
  m.Write(bytes.data(), int64_t(bytes.size()));
  m.SetPosition(0);
  auto page = std::make_unique<TPage>();
  EXPECT_EQ(page->LoadFromStream(m, name), TPage::LoadResult::Loaded);
  return page;
}

// Builds one page and resolves its labels against that page alone; errors name p.mst.
std::unique_ptr<TPage> Build(const std::string& text, const std::string& name = "p.msb") {
  build::TBuiltPage b = BuildPage(text, "p.mst", name);
  build::ResolveLabels({&b});
  return std::move(b.page);
}

// Casts command i to T; on the wrong class it throws an exception naming the class actually found,
// so the test fails with that name instead of crashing.
template <typename T>
T& As(TPage& p, int i) {
  auto* c = dynamic_cast<T*>(p.Command(i));
  if (!c) throw std::runtime_error("command " + std::to_string(i) + " is a " + p.Command(i)->ClassName());
  return *c;
}

// The first command of a class.
template <typename T>
T& First(TPage& p) {
  // Scans in index order and returns the first match; throws when the page has no command of class
  // T.
  for (int i = 0; i < p.Count(); ++i)
    if (auto* c = dynamic_cast<T*>(p.Command(i))) return *c;
  throw std::runtime_error("no such command");
}

// all_commands.mst must hold at least one command of every type code, since the set of codes seen
// must reach kCommandTypeCount; the page is then read back and each head compared, followed by a
// full JSON comparison.
TEST(PageBuilder, EveryCommandReadsBackAsWritten) {
  build::TBuiltPage b = BuildPage(DataFile("all_commands.mst"), "all_commands.mst", "all.msb");
  build::ResolveLabels({&b});
  TPage& built = *b.page;
  std::set<int> codes;
  for (int i = 0; i < built.Count(); ++i) codes.insert(built.Command(i)->TypeCode());
  EXPECT_EQ(codes.size(), size_t(kCommandTypeCount));

  std::unique_ptr<TPage> read = ReadBack(PageBytes(built), "all.msb");
  ASSERT_EQ(read->Count(), built.Count());
  for (int i = 0; i < built.Count(); ++i) {
    TCommand& a = *built.Command(i);
    TCommand& r = *read->Command(i);
    EXPECT_STREQ(r.ClassName(), a.ClassName()) << i;
    EXPECT_EQ(r.Level(), a.Level()) << i;
    EXPECT_EQ(r.Line(), a.Line()) << i;
    EXPECT_EQ(r.StoredDisabled(), a.StoredDisabled()) << i;
    EXPECT_EQ(r.StoredContinueFlag(), a.StoredContinueFlag()) << i;
  }
  // Every field by name, every expression operation by operation.
  EXPECT_EQ(build::DumpPageJson(*read), build::DumpPageJson(built));

  // A few fields checked against the source directly.
  auto& text = First<TComTextIns>(*read);
  // The two "|" lines are joined with CRLF in the stored text.
  EXPECT_EQ(text.text, "「こんにちは」\r\n二行目です。");
  EXPECT_EQ(text.Line(), 32);  // its source line
  auto& call = First<TComCall>(*read);
  EXPECT_EQ(call.page_file, "sub.msb");
  EXPECT_EQ(call.result_var, "answer");
  ASSERT_EQ(call.arguments.size(), 3u);
  EXPECT_EQ(build::ToText(*call.arguments[2]), "3.5");
  auto& jump = First<TComJump>(*read);
  // The target is the index of the label within its page, 0 here.
  EXPECT_EQ(jump.target, 0);  // label=start
  // The command right after the first VarNew must be a VarNew as well; As throws if it is not, and
  // kind 4 and scope 3 are the numbers stored for its words.
  auto& var = As<TComVarNew>(*read, read->IndexOf(&First<TComVarNew>(*read)) + 1);
  EXPECT_EQ(var.name, "名前");
  EXPECT_EQ(var.kind, 4);
  EXPECT_EQ(var.scope, 3);
  // Comments are stored disabled, saves and loads never continue, [stop] clears the flag.
  EXPECT_EQ(read->Command(1)->StoredDisabled(), 1);
  for (int i = 0; i < read->Count(); ++i) {
    uint8_t code = read->Command(i)->TypeCode();
    if (code == 38 || code == 39 || code == 40) {
      EXPECT_EQ(read->Command(i)->StoredContinueFlag(), 0) << i;
    }
  }
  // The mask of a creator type covers what its commands give.
  const TPropertyMask& img = read->Mask(9);
  for (int p : {0, 2, 3, 4, 47}) EXPECT_TRUE(MaskHas(img, p)) << p;
  EXPECT_FALSE(MaskHas(img, 5));
  auto& particle = First<TComParticleNew>(*read);
  // Property slot 92 of the particle creator holds the expression Random(640).
  EXPECT_EQ(build::ToText(*particle.properties[92]), "Random(640)");
}

// Indices of the page below (WhileInit and WhileLoop are added by the builder):
//  0 Calc L0 | 1 WhileInit L0 | 2 While L0 | 3 If L1 | 4 Break L2 | 5 Elseif L1 | 6 Continue L2
//  7 Else L1 | 8 WhileInit L2 | 9 While L2 | 10 Break L3 | 11 WhileLoop L3 | 12 Calc L1
//  13 WhileLoop L1 | 14 Calc L0
const char* const kLoopsByIndent =
    "Calc a = 0\n"
    "While a < 3, init=i = 0, step=i = i + 1\n"
    "    If a == 1\n"
    "        Break\n"
    "    Elseif a == 2\n"
    "        Continue\n"
    "    Else\n"
    "        While b\n"
    "            Break\n"
    "    Calc a = a + 1\n"
    "Calc done = 1\n";

// The same blocks written without indentation and closed by EndWhile, EndIf and End; the End lines
// add no commands, so the count is again 15.
const char* const kLoopsByEnd =
    "Calc a = 0\n"
    "While a < 3, init=i = 0, step=i = i + 1\n"
    "If a == 1\n"
    "Break\n"
    "Elseif a == 2\n"
    "Continue\n"
    "Else\n"
    "While b\n"
    "Break\n"
    "EndWhile\n"
    "EndIf\n"
    "Calc a = a + 1\n"
    "End\n"
    "Calc done = 1\n";

// The While's end_index is the command after its WhileLoop (13 + 1 = 14), a Break jumps there, and
// a Continue jumps to the WhileLoop, which runs the step; for the inner loop the same rule gives
// 11 + 1 = 12.
TEST(PageBuilder, ComputesLevelsAndLoopIndices) {
  auto p = Build(kLoopsByIndent);
  ASSERT_EQ(p->Count(), 15);
  const int levels[] = {0, 0, 0, 1, 2, 1, 2, 1, 2, 2, 3, 3, 1, 1, 0};
  for (int i = 0; i < 15; ++i) EXPECT_EQ(p->Command(i)->Level(), levels[i]) << i;
  EXPECT_EQ(As<TComWhile>(*p, 2).end_index, 14);
  EXPECT_EQ(As<TComWhileLoop>(*p, 13).head_index, 2);
  EXPECT_EQ(As<TComBreak>(*p, 4).target, 14);
  EXPECT_EQ(As<TComContinue>(*p, 6).target, 13);
  EXPECT_EQ(As<TComWhile>(*p, 9).end_index, 12);
  EXPECT_EQ(As<TComWhileLoop>(*p, 11).head_index, 9);
  EXPECT_EQ(As<TComBreak>(*p, 10).target, 12);
  EXPECT_EQ(build::ToText(*As<TComWhileInit>(*p, 1).init), "i = 0");
  EXPECT_EQ(build::ToText(*As<TComWhileLoop>(*p, 13).step), "i = i + 1");
  // The inner While has no step=, so its WhileLoop carries no step expression.
  EXPECT_FALSE(As<TComWhileLoop>(*p, 11).step);
  // The loop's own commands carry the While's line.
  EXPECT_EQ(p->Command(1)->Line(), 2);
  EXPECT_EQ(p->Command(13)->Line(), 2);

  // The same structure closed by End markers gives the same records apart from line numbers.
  auto q = Build(kLoopsByEnd);
  ASSERT_EQ(q->Count(), 15);
  // Sets the line (last argument) to 0 on both pages while keeping level and flags, since the End
  // lines shift the source lines of everything after them.
  for (int i = 0; i < 15; ++i) {
    p->Command(i)->SetHead(p->Command(i)->Level(), p->Command(i)->StoredDisabled(),
                           p->Command(i)->StoredContinueFlag(), 0);
    q->Command(i)->SetHead(q->Command(i)->Level(), q->Command(i)->StoredDisabled(),
                           q->Command(i)->StoredContinueFlag(), 0);
  }
  EXPECT_EQ(PageBytes(*q), PageBytes(*p));
}

// Trace: If a 0, If b 0, Else 0, Calc c 1, WhileInit 0, While 0, WhileLoop 1, Break 7, Calc d 0;
// End lines make no commands, and an empty block needs End because nothing indented closes it.
TEST(PageBuilder, EmptyBlocksNeedEndAndExplicitValuesWin) {
  auto p = Build(
      "If a\n"
      "End\n"
      "If b\n"
      "Else\n"
      "    Calc c = 1\n"
      "While x\n"
      "End\n"
      "[level 7, line 99, disabled, stop] Break target=-1\n"
      "Calc d = 2\n");
  const int levels[] = {0, 0, 0, 1, 0, 0, 1, 7, 0};
  ASSERT_EQ(p->Count(), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(p->Command(i)->Level(), levels[i]) << i;
  // The While at 5 ends at 7, the command after its WhileLoop at 6.
  EXPECT_EQ(As<TComWhile>(*p, 5).end_index, 7);
  TCommand& brk = *p->Command(7);
  EXPECT_EQ(brk.Line(), 99);
  EXPECT_EQ(brk.StoredDisabled(), 1);
  EXPECT_EQ(brk.StoredContinueFlag(), 0);
  EXPECT_EQ(As<TComBreak>(*p, 7).target, -1);
}

// The dump builds back to the same bytes, in block form when the page has one.
TEST(PageDump, BuildsBackToTheSameBytes) {
  // The demo's sources are reached by a path relative to the test data folder.
  const std::string demo = std::string(MIRA_TEST_DATA) + "/../../../demo/src/";
  for (const std::string& text : {DataFile("all_commands.mst"), std::string(kLoopsByIndent), std::string(kLoopsByEnd),
                                  build::ReadHostFile(demo + "start.mst"), build::ReadHostFile(demo + "menu.mst"),
                                  build::ReadHostFile(demo + "chapter1.mst"),
                                  std::string("%version 103\n%flag 2\nWait duration=5\nTextIns window=\"m\"\n"
                                              "GameSave slot=1, text=\"t\"\nPropMotion \"m\", property=PR_TOP\n")}) {
    auto page = BuildPage(text, "p.mst", "all.msb").page;  // targets by label in other pages stay 0
    std::string bytes = PageBytes(*page);
    std::unique_ptr<TPage> read = ReadBack(bytes, "all.msb");
    build::TPageDump d = build::DumpPage(*read);
    // exact means the dump reproduces every byte; pages with block structure must never fall back
    // to the %flat form.
    EXPECT_TRUE(d.exact);
    EXPECT_EQ(d.text.find("%flat"), std::string::npos) << d.text;
    // The dump is built again and must give the same bytes as the page read back.
    EXPECT_EQ(PageBytes(*Build(d.text, "all.msb")), bytes) << d.text;
    // Without the operation comments too.
    EXPECT_EQ(PageBytes(*Build(build::DumpPage(*read, false).text, "all.msb")), bytes);
  }
}

// A page no block layout produces (levels out of step, loop indices elsewhere, text that is not
// CP932, odd flag bytes, a mask bit without expressions) comes back through the %flat form.
TEST(PageDump, FlatFormKeepsPagesWithoutBlockStructure) {
  // A page assembled by hand with heads and fields no indentation could produce.
  TPage page;
  page.SetFileName("odd.msb");
  auto add = [&](uint8_t code, int32_t level, uint8_t disabled, uint8_t cont, int32_t line) {
    TCommand* c = page.Add(CreateCommand(code, &page));
    c->SetHead(level, disabled, cont, line);
    return c;
  };
  static_cast<TComIf*>(add(0, 3, 0, 1, 5))->condition = Compile("x > 1");
  // The length 3 is given explicitly so the embedded zero byte is kept; built from a plain C
  // string the text would stop at that byte.
  static_cast<TComLabel*>(add(3, 0, 2, 7, -4))->label = std::string("\x81\x00\xFF", 3);
  // end_index 42 points beyond the seven commands this page has.
  auto* w = static_cast<TComWhile*>(add(31, 1, 0, 1, 1));
  w->end_index = 42;
  static_cast<TComWhileLoop*>(add(33, 2, 0, 1, 1))->head_index = 0;
  add(22, 2000000000, 0, 1, 2);  // levels far beyond any indentation
  add(22, -7, 0, 1, 2);
  auto* img = static_cast<TComImgNew*>(add(9, 0, 0, 1, 9));
  // Bits 3, 159 and 60 are set, but only slot 3 gets an expression, leaving two mask bits with
  // nothing behind them.
  MaskSet(page.Mask(9), 3);
  MaskSet(page.Mask(9), 159);
  MaskSet(page.Mask(9), 60);
  // The temporary ____7 is not in the compiler's numbering, so this list can come back only
  // through the raw form.
  img->properties.Slot(3) = Compile("{2 \"____7\" <- 1, 2; 1 \"____arg\" <- &\"____7\"}");
  std::string bytes = PageBytes(page);

  std::unique_ptr<TPage> read = ReadBack(bytes, "odd.msb");
  build::TPageDump d = build::DumpPage(*read);
  EXPECT_TRUE(d.exact);
  // Unlike the pages above, this page must dump in %flat form and still build back to the same
  // bytes.
  EXPECT_NE(d.text.find("%flat"), std::string::npos);
  EXPECT_EQ(PageBytes(*Build(d.text, "odd.msb")), bytes) << d.text;
}

// The JSON lines carry the head, every field by name and each operation with its operands.
TEST(PageDump, JsonLinesDescribeEveryCommand) {
  // The JSON has a header line and then one line per command; the [stop] VarNew has continue 0
  // while the others have 1, and -1.5 is stored as a single real operand (kind 2) rather than as a
  // negation.
  auto p = Build("If x == 0\n    [stop] VarNew \"v\", kind=real, value=-1.5\nImgNew left=@MouseX\n", "j.msb");
  EXPECT_EQ(build::DumpPageJson(*p),
            "{\"page\": \"j.msb\", \"version\": 109, \"flag\": 1, \"count\": 3}\n"
            "{\"index\": 0, \"class\": \"TComIf\", \"command\": \"If\", \"type\": 0, \"level\": 0, \"disabled\": 0, "
            "\"continue\": 1, \"line\": 1, \"fields\": {\"condition\": {\"ops\": [{\"code\": 12, \"dest\": \"____1\", "
            "\"func\": 0, \"operands\": [{\"kind\": 0, \"value\": \"x\"}, {\"kind\": 1, \"value\": 0}]}, {\"code\": 1, "
            "\"dest\": \"____arg\", \"func\": 0, \"operands\": [{\"kind\": 0, \"value\": \"____1\"}]}], "
            "\"infix\": \"x == 0\"}}}\n"
            "{\"index\": 1, \"class\": \"TComVarNew\", \"command\": \"VarNew\", \"type\": 15, \"level\": 1, "
            "\"disabled\": 0, \"continue\": 0, \"line\": 2, \"fields\": {\"name\": \"v\", \"kind\": 2, \"value\": "
            "{\"ops\": [{\"code\": 1, \"dest\": \"____arg\", \"func\": 0, \"operands\": [{\"kind\": 2, \"value\": -1.5}]}], "
            "\"infix\": \"-1.5\"}, \"scope\": 0}}\n"
            "{\"index\": 2, \"class\": \"TComImgNew\", \"command\": \"ImgNew\", \"type\": 9, \"level\": 0, "
            "\"disabled\": 0, \"continue\": 1, \"line\": 3, \"fields\": {\"properties\": {\"PR_LEFT\": {\"ops\": "
            "[{\"code\": 1, \"dest\": \"____arg\", \"func\": 0, \"operands\": [{\"kind\": 0, \"value\": \"@MouseX\"}]}], "
            "\"infix\": \"@MouseX\"}}}}\n");
}

// Labels are matched without regard to letter case (there finds THERE), and a page is found by its
// archive name with a backslash; both targets are index 2, the label's position in its page.
TEST(PageBuilder, LabelsResolveAcrossPages) {
  build::TBuiltPage a = BuildPage("Jump \"sub\\\\b.msb\", label=there\nCall \"a.msb\", label=top\nLabel top\n", "a.mst", "a.msb");
  build::TBuiltPage b = BuildPage("Calc x = 1\nCalc y = 2\nLabel THERE\n", "b.mst", "sub\\b.msb");
  build::ResolveLabels({&a, &b});
  EXPECT_EQ(As<TComJump>(*a.page, 0).target, 2);
  EXPECT_EQ(As<TComCall>(*a.page, 1).target, 2);

  build::TBuiltPage c = BuildPage("Calc x = 1\n\nJump \"b.msb\", label=nowhere\n", "c.mst", "c.msb");
  build::TBuiltPage d = BuildPage("Label here\n", "d.mst", "b.msb");
  try {
    build::ResolveLabels({&c, &d});
    ADD_FAILURE();
  } catch (const build::EBuildError& e) {
    EXPECT_STREQ(e.what(), "c.mst:3: no label \"nowhere\" in b.msb");
  }
  // Without d, no page named b.msb is part of the build, so the Jump cannot be resolved at all.
  try {
    build::ResolveLabels({&c});
    ADD_FAILURE();
  } catch (const build::EBuildError& e) {
    EXPECT_NE(std::string(e.what()).find("c.mst:3: the page \"b.msb\" is not part of this build"), std::string::npos);
  }
}

TEST(PageBuilder, ErrorsNameTheFileAndLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"Calc x = 1\nCalc x =\n", "p.mst:2: expected a value"},
      {"Foo 1\n", "p.mst:1: unknown command \"Foo\""},
      {"Wait duraton=5\n", "p.mst:1: unknown field \"duraton\""},
      {"ImgNew nmae=\"x\"\n", "p.mst:1: unknown field \"nmae\""},
      {"Label a, b\n", "p.mst:1: too many values"},
      {"Wait duration=1, duration=2\n", "p.mst:1: \"duration\" is given twice"},
      {"# c\nIf a\nCalc b = 1\n", "p.mst:2: this If block has no End"},
      {"Else\n", "p.mst:1: Else without its If"},
      {"If a\n    Calc b = 1\n  Else\n", "p.mst:3: Else must line up with its If"},
      {"If a\n    Calc b = 1\nElse\nElse\n", "p.mst:4: Else after Else"},
      {"\n\nBreak\n", "p.mst:3: Break outside a While block needs target="},
      {"\xEF\xBB\xBF# c\r\n\r\nFoo 1\r\n", "p.mst:3: unknown command \"Foo\""},
      {"EndWhile\n", "p.mst:1: EndWhile without an open block"},
      {"WhileLoop\n", "p.mst:1: WhileLoop is written as part of a While block"},
      {"Calc a = 1\n%version 108\n", "p.mst:2: page settings (%...) come before the first command"},
      {"%version 110\n", "p.mst:1: %version must be 103..109"},
      {"[level x] Calc a = 1\n", "p.mst:1: level takes a whole number"},
      {"[sideways] Calc a = 1\n", "p.mst:1: unknown attribute \"sideways\""},
      {"TextIns \"a\"\n| b\n", "p.mst:1: text is given both as a value and as \"|\" lines"},
      {"| b\n", "p.mst:1: a \"|\" text line needs a command before it"},
      {"Jump \"a.msb\", target=1, label=x\n", "p.mst:1: give either target= or label=, not both"},
      {"Call \"a.msb\", arguments=1\n", "p.mst:1: arguments takes a list in [ ]"},
      {"VarNew \"v\", kind=huge\n", "p.mst:1: unknown word \"huge\" for kind"},
      {"GameLoad slot=\"open\n", "p.mst:1: string without its closing \""},
  };
  for (const auto& [text, message] : cases) {
    try {
      BuildPage(text, "p.mst", "p.msb");
      ADD_FAILURE() << text << " was accepted";
    } catch (const build::EBuildError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << text << "\n  gave: " << e.what();
    }
  }
}

}  // namespace
}  // namespace mira::test
