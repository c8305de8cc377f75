/*
 * Compares the quick length check for stored expressions with the full expression loader on good,
 * cut and damaged bytes. It also checks that a page keeps a command's expression as stored bytes
 * until first use. LoaderLength and ScanLength each return the bytes consumed, or -1 on
 * EDataError, so the two can be compared on any input.
 */
#include <gtest/gtest.h>

#include <random>

#include "common/error.h"
#include "expr/mira_parser.h"
#include "script/commands.h"
#include "script/page.h"
#include "script/page_encoder.h"
#include "script/stored_expr.h"

namespace mira {
namespace {

using test::Bytes;

// What the expression loader makes of `bytes`: the bytes it consumed, or -1 when it refuses them.
int64_t LoaderLength(const std::string& bytes) {
  TMemoryStream s;
  s.Write(bytes.data(), int64_t(bytes.size()));
  s.SetPosition(0);
  TMiraParser p;
  try {
    p.LoadFromStream(s);
  } catch (const EDataError&) {
    return -1;
  }
  return s.GetPosition();
}

int64_t ScanLength(const std::string& bytes) {
  try {
    return ScanStoredExpression(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
  } catch (const EDataError&) {
    return -1;
  }
}

// The check at page load must accept exactly what the loader accepts later, when the command
// first runs: every operand kind, functions, truncations and damaged bytes.
TEST(StoredExpression, CheckAgreesWithTheLoader) {
  // The forms are an empty expression, an int constant, a string constant, and two operations, one
  // of them a function call.
  std::vector<std::string> forms = {
      Bytes().I32(0).str(),
      Bytes().IntExpr(7).str(),
      Bytes().StrExpr("\x82\xA0").str(),
      Bytes().I32(2).U8(3).Str("____1").I32(2).U8(0).Str("a").U8(2).Real(1.5L)  // ____1 := a + 1.5
          .U8(11).Str("____arg").I32(2).U8(7).U8(3).U8(1).U8(0).Str("____1").str(),  // function 7
  };
  // A fixed seed makes the same bytes get damaged on every run.
  std::mt19937 rng(7);
  for (const std::string& form : forms) {
    std::string with_tail = form + "tail";
    // The tail must stay unread: the length ends exactly at the form's end.
    EXPECT_EQ(ScanLength(with_tail), int64_t(form.size()));
    EXPECT_EQ(ScanLength(with_tail), LoaderLength(with_tail));
    for (size_t n = 0; n < form.size(); ++n) EXPECT_EQ(ScanLength(form.substr(0, n)), -1) << n;
    for (int i = 0; i < 300; ++i) {
      std::string damaged = with_tail;
      // One random byte gets a random value. Scan and loader must then agree, either on the length
      // or on refusing.
      damaged[rng() % damaged.size()] = char(rng());
      EXPECT_EQ(ScanLength(damaged), LoaderLength(damaged)) << testing::PrintToString(damaged);
    }
  }
}

TEST(StoredExpression, CompiledOnFirstUseAndWrittenBackAsRead) {
  std::string mask(20, '\0');
  mask[0] = 0x08;  // PR_LEFT
  std::string bytes = test::PageHead(109, {{8, mask}}).I32(1).Head(8).IntExpr(40).str();
  TMemoryStream in;
  in.Write(bytes.data(), int64_t(bytes.size()));
  in.SetPosition(0);
  TPage page;
  ASSERT_EQ(page.LoadFromStream(in, "p.msb"), TPage::LoadResult::Loaded);
  auto* box = static_cast<TComBoxNew*>(page.Command(0));
  const TExpr& left = box->properties[3];
  // The loaded property still holds its stored bytes. properties[4] is empty because bit 4 of the
  // mask is clear.
  EXPECT_FALSE(left.Stored().empty());
  EXPECT_FALSE(box->properties[4]);
  EXPECT_EQ(box->Property(4), nullptr);

  TMemoryStream before;
  // Saving before first use writes the stored bytes as they were read.
  page.SaveToStream(before);
  // Property(3) compiles the expression and drops the stored bytes. Saving again must give the
  // same bytes as before.
  ASSERT_NE(box->Property(3), nullptr);
  EXPECT_EQ(box->Property(3)->Ope(0).operands[0]->AsInt(), 40);
  EXPECT_TRUE(left.Stored().empty());
  TMemoryStream after;
  page.SaveToStream(after);
  EXPECT_TRUE(before.View() == after.View());
}

}  // namespace
}  // namespace mira
