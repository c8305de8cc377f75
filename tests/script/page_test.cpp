/*
 * Loads command pages that are built byte by byte with the test encoder. It checks the command
 * classes and fields the reader makes for versions 103, 107 and 109, and that old, too-new, cut
 * and oversized files are refused. It also checks that saving gives back the same bytes and that
 * destroying a page deletes its own private variables. Load copies the bytes into a memory stream
 * rewound to the start. ExprInt and ExprStr read the first operand of a one-operation expression
 * and give -9999 or "?" when the expression is missing or has another shape.
 */
#include <gtest/gtest.h>

#include "common/error.h"
#include "expr/param_collection.h"
#include "script/commands.h"
#include "script/page.h"
#include "script/page_encoder.h"

namespace mira {
namespace {

using test::Bytes;
using test::PageHead;

TPage::LoadResult Load(TPage& page, const std::string& bytes, const char* name = "p.msb") {
  TMemoryStream s;
  s.Write(bytes.data(), int64_t(bytes.size()));
  s.SetPosition(0);
  return page.LoadFromStream(s, name);
}

int32_t ExprInt(const TExpr& e) {
  if (!e || e->Count() != 1 || e->Ope(0).operands.empty()) return -9999;
  return e->Ope(0).operands[0]->AsInt();
}

std::string ExprStr(const TExpr& e) {
  if (!e || e->Count() != 1 || e->Ope(0).operands.empty()) return "?";
  return e->Ope(0).operands[0]->AsString();
}

// A page with one command of every record shape, written for version 107.
std::string MixedPage(int32_t version, uint8_t call_type = 0x85) {
  // BoxNew (code 8) carries PR_LEFT (3) and PR_ZOOMX (7): bits 3 and 7 of byte 0.
  std::string box_mask(20, '\0');
  // The BoxNew record below carries one expression per set bit, in bit order: 40 for left, then
  // 512 for zoomx.
  box_mask[0] = char(0x88);
  std::string cab_mask(20, '\0');
  cab_mask[0] = 0x01;  // the cabinet's name
  // Masks go to entry 8 (BoxNew) and entry 59 (SaveCabinet). Every other entry stays zero.
  Bytes b = PageHead(version, {{8, box_mask}, {59, cab_mask}});
  // The command count, which matches the nine records written below.
  b.I32(9);
  b.Head(0, 0, 0, 1, 10).IntExpr(1);                                         // If
  b.Head(3, 1, 0, 1, 11).Str("top");                                         // Label
  // The round-trip test passes 5 as call_type, because the writer stores the call with that code
  // and the output must match byte for byte.
  b.Head(call_type, 1, 0, 0, 12).Str("sub.msb").I32(4).Str("res").IntExpr(1)      // Call (0x85 -> 5)
      .I32(2).IntExpr(7).StrExpr("two");
  b.Head(7, 0, 1, 0, 13).IntExpr(1).IntExpr(100);                            // Wait
  // Versions after 106 add a trailing expression, which the tests read back as block_events on the
  // wait and flip commands.
  if (version > 106) b.IntExpr(0);
  b.Head(20, 0, 0, 0, 14).Str("\x82\xA0text").StrExpr("mes").IntExpr(1).IntExpr(1);  // TextIns
  if (version > 106) b.IntExpr(1);
  b.Head(8, 0, 0, 1, 15).IntExpr(40).IntExpr(512);                           // BoxNew: left, zoomx
  b.Head(13, 0, 0, 0, 16).IntExpr(3).IntExpr(500).IntExpr(0).IntExpr(1)      // Flip
      .I32(2).StrExpr("a").StrExpr("b").IntExpr(1).NoExpr().NoExpr();
  // Versions after 100 add one more empty expression to the flip record.
  if (version > 100) b.NoExpr();
  if (version > 106) b.IntExpr(1);
  b.Head(59, 0, 0, 1, 17).StrExpr("cab").IntExpr(0).I32(1).StrExpr("x");    // SaveCabinet
  b.Head(57, 0, 0, 1, 18);                                                   // PropMotion
  for (int i = 0; i < 6; ++i) b.IntExpr(i);
  // Only versions after 107 carry a seventh expression, which is read as paused.
  if (version > 107) b.IntExpr(6);
  return b.str();
}

TEST(Page, ReadsEveryRecordShapeFromIndependentBytes) {
  // The three versions sit on both sides of the 106 and 107 thresholds, so each optional field is
  // tested both absent and present.
  for (int32_t version : {103, 107, 109}) {
    SCOPED_TRACE(version);
    TPage page;
    ASSERT_EQ(Load(page, MixedPage(version)), TPage::LoadResult::Loaded);
    ASSERT_EQ(page.Count(), 9);
    const char* classes[] = {"TComIf",  "TComLabel", "TComCall",        "TComWait",       "TComTextIns",
                             "TComBoxNew", "TComFlip", "TComCabinetSave", "TComPropMotion"};
    for (int i = 0; i < 9; ++i) EXPECT_STREQ(page.Command(i)->ClassName(), classes[i]);

    auto* call = static_cast<TComCall*>(page.Command(2));
    EXPECT_EQ(call->Level(), 1);
    EXPECT_EQ(call->Line(), 12);
    EXPECT_EQ(call->page_file, "sub.msb");
    EXPECT_EQ(call->target, 4);
    EXPECT_EQ(call->result_var, "res");
    ASSERT_EQ(call->arguments.size(), 2u);
    EXPECT_EQ(ExprStr(call->arguments[1]), "two");

    auto* wait = static_cast<TComWait*>(page.Command(3));
    EXPECT_TRUE(wait->Disabled());
    EXPECT_EQ(ExprInt(wait->duration), 100);
    EXPECT_EQ(wait->block_events != nullptr, version > 106);

    auto* text = static_cast<TComTextIns*>(page.Command(4));
    EXPECT_EQ(text->text, "\x82\xA0text");
    EXPECT_EQ(ExprStr(text->window), "mes");

    auto* box = static_cast<TComBoxNew*>(page.Command(5));
    EXPECT_EQ(ExprInt(box->properties[3]), 40);
    EXPECT_EQ(ExprInt(box->properties[7]), 512);
    // Property(4) is null because bit 4 of the BoxNew mask is clear.
    EXPECT_EQ(box->Property(4), nullptr);

    auto* flip = static_cast<TComFlip*>(page.Command(6));
    ASSERT_EQ(flip->names.size(), 2u);
    EXPECT_EQ(ExprStr(flip->names[1]), "b");
    EXPECT_EQ(flip->block_events != nullptr, version > 106);

    auto* cab = static_cast<TComCabinetSave*>(page.Command(7));
    EXPECT_EQ(ExprStr(cab->properties[0]), "cab");
    ASSERT_EQ(cab->names.size(), 1u);

    auto* motion = static_cast<TComPropMotion*>(page.Command(8));
    // The six expressions 0 to 5 are read in order, and motion_type gets the last one, 5.
    EXPECT_EQ(ExprInt(motion->motion_type), 5);
    EXPECT_EQ(motion->paused != nullptr, version > 107);

    // "TOP" finds the label written as "top", so label lookup ignores case.
    EXPECT_EQ(page.FindLabel("TOP"), 1);
    EXPECT_EQ(page.FindLabel("none"), -1);
    EXPECT_EQ(page.IndexOf(motion), 8);
  }
}

// A 40-byte entry keeps only its first 20 bytes. Entries past the known ones are skipped, so byte
// 25 sets nothing, and the BoxNew mask still selects only left.
TEST(Page, MaskEntriesLongerThanTwentyBytesKeepTheirStart) {
  std::string mask(40, '\0');
  mask[0] = 0x08;             // PR_LEFT
  mask[25] = char(0xFF);      // beyond the 20 bytes: ignored
  Bytes b = PageHead(109, {{8, mask}}, 70, 40);  // entries past 60 are skipped too
  b.I32(1).Head(8).IntExpr(5);
  TPage page;
  ASSERT_EQ(Load(page, b.str()), TPage::LoadResult::Loaded);
  EXPECT_EQ(ExprInt(static_cast<TComBoxNew*>(page.Command(0))->properties[3]), 5);
  EXPECT_EQ(page.Mask(8)[5], 0);
}

TEST(Page, VersionsAndDamage) {
  TPage old_page, new_page;
  // Version 102 asks for a rebuild, with a message made of the file name, CRLF and a fixed text.
  // Version 110 is too new and loads no commands.
  EXPECT_EQ(Load(old_page, Bytes().I32(102).str(), "old.msb"), TPage::LoadResult::NeedsRebuild);
  EXPECT_EQ(old_page.RebuildMessage(), "old.msb\r\nリビルドしてください");
  EXPECT_EQ(Load(new_page, Bytes().I32(110).U8(1).str()), TPage::LoadResult::TooNew);
  EXPECT_EQ(new_page.Count(), 0);

  TPage bad_code;
  Bytes code = PageHead(109, {});
  // Command type 61 is not a known code, so loading throws with a fixed message.
  code.I32(1).Head(61);
  try {
    Load(bad_code, code.str());
    ADD_FAILURE();
  } catch (const EMiraError& e) {
    EXPECT_STREQ(e.what(), "不正なコマンド");
  }

  // Every truncation of a valid page fails cleanly; a cut inside a command names it.
  std::string whole = MixedPage(109);
  // Every prefix, the empty one included, must throw rather than load part of the page.
  for (size_t n = 0; n < whole.size(); ++n) {
    TPage page;
    EXPECT_THROW(Load(page, whole.substr(0, n)), EMiraError) << n;
  }
  TPage cut;
  try {
    // Cutting 3 bytes lands inside the last record. The message must hold the file name, a fixed
    // byte string and 8, which matches that record's index.
    Load(cut, whole.substr(0, whole.size() - 3), "cut.msb");
  } catch (const EDataError& e) {
    EXPECT_NE(std::string(e.what()).find("cut.msb:\x83\x52\x83\x7D\x83\x93\x83\x68" "8"), std::string::npos)
        << e.what();
  }
  // A vast count of empty mask entries is read in no time.
  TPage empty_masks;
  // About 0.8 billion mask entries of size 0 need no bytes each, so reading them must cost
  // nothing. A command count of 0 follows.
  EXPECT_EQ(Load(empty_masks, Bytes().I32(109).U8(1).I32(0x2F00003D).I32(0).I32(0).str()), TPage::LoadResult::Loaded);
  // A command count beyond the file is refused before anything is made.
  TPage huge;
  Bytes many = PageHead(109, {});
  // A count of 0x7FFFFFFF commands with no bytes after it.
  many.I32(0x7FFFFFFF);
  EXPECT_THROW(Load(huge, many.str()), EDataError);
}

TEST(Page, WriterRoundTripsWhatTheReaderRead) {
  TPage page;
  ASSERT_EQ(Load(page, MixedPage(109, 5)), TPage::LoadResult::Loaded);
  TMemoryStream out;
  page.SaveToStream(out);
  EXPECT_TRUE(out.View() == MixedPage(109, 5));
}

TEST(Page, DestroyingAPageDeletesItsPrivateVariables) {
  TParamCollection vars;
  // Names made of "\x01" and a page file name belong to that page. Destroying page.msb removes
  // only its own variable.
  vars.NewVariable("\x01page.msb", 1);
  vars.NewVariable("\x01other.msb", 1);
  {
    TPage page(&vars);
    Load(page, PageHead(109, {}).I32(0).str(), "page.msb");
  }
  EXPECT_EQ(vars.Find("\x01page.msb"), nullptr);
  EXPECT_NE(vars.Find("\x01other.msb"), nullptr);
}

}  // namespace
}  // namespace mira
