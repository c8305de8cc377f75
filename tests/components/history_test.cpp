// The message history's simple kind and the read marks: what they record, and their save forms.
#include <gtest/gtest.h>

#include "common/error.h"
#include "components/message_history.h"
#include "components/read_marks.h"
#include "data/encodings.h"
#include "expr/param_collection.h"

namespace mira {
namespace {

TEST(History, SimpleEntriesShareNamesAndKeepTheNewest) {
  TMiraNewHistory h;
  h.max_count = 3;
  auto show = [&](const char* page, int32_t command) {
    h.SetPending("mes", page, "", 0, 0, 0, command, 320, 80);
    h.Flush("other");  // only the window that left the page records it
    h.Flush("mes");
  };
  show("a.msb", 1);
  show("A.MSB", 2);  // the same page in other letters: the name is kept once
  show("b.msb", 3);
  ASSERT_EQ(h.Count(), 3);
  EXPECT_EQ(h.OldEntries()[1].page_name, "");
  show("b.msb", 4);  // a fourth entry drops the oldest; the next one takes over its name
  ASSERT_EQ(h.Count(), 3);
  EXPECT_EQ(h.OldEntries()[0].page_name, "a.msb");
  EXPECT_EQ(h.OldEntries()[0].command_index, 2);
  EXPECT_EQ(h.OldEntries()[2].width, 320);

  TMemoryStream s;
  h.SaveToStream(s);
  TMiraNewHistory back;
  s.SetPosition(0);
  back.LoadFromStream(s, 128);
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(back.max_count, 3);
  EXPECT_EQ(back.OldEntries()[2].command_index, 4);
  for (int64_t n = 0; n < s.GetSize(); ++n) {  // every cut form is refused and leaves nothing
    TMemoryStream cut;
    cut.Write(s.Memory(), n);
    cut.SetPosition(0);
    TMiraNewHistory h2;
    EXPECT_THROW(h2.LoadFromStream(cut, 128), EDataError) << n;
    EXPECT_EQ(h2.Count(), 0);
  }

  TParamCollection vars;
  RegisterHistoryValues(vars, h);
  EXPECT_EQ(vars.Find("@HistoryCount")->Value()->AsInt(), 3);
  vars.Find("@HistoryMaxCount")->Value()->SetInt(10);
  EXPECT_EQ(h.max_count, 10);
}

TEST(ReadMarks, CommittedPagesAreReadAndSaved) {
  TMiraReadList r;
  r.SetPending("mes", "a.msb", 0, 5);
  EXPECT_FALSE(r.IsRead("a.msb", 5, 0));  // shown, not yet finished
  r.Commit("mes", "a.msb", 5, 0);
  r.SetPending("mes", "a.msb", 1, 5);
  r.Commit("other", "a.msb", 5, 1);  // another window's commit does not count
  EXPECT_TRUE(r.IsRead("a.msb", 5, 0));
  EXPECT_FALSE(r.IsRead("a.msb", 5, 1));
  r.Commit("mes", "a.msb", 5, 1);
  EXPECT_TRUE(r.IsRead("a.msb", 5, 1));
  // Page 2 is left before it finished; the completion of another page never marks it.
  r.SetPending("mes", "a.msb", 2, 5);
  r.Commit("mes", "a.msb", 5, 3);
  r.Commit("mes", "b.msb", 5, 2);
  EXPECT_FALSE(r.IsRead("a.msb", 5, 2));

  TMemoryStream s;
  r.SaveToStream(s);
  TMiraReadList back;
  s.SetPosition(0);
  back.LoadFromStream(s);
  EXPECT_TRUE(back.IsRead("a.msb", 5, 1));
  TMemoryStream huge;
  StreamWriteInt(huge, 0x7FFFFFFF);
  huge.SetPosition(0);
  EXPECT_THROW(back.LoadFromStream(huge), EDataError);
  EXPECT_FALSE(back.IsRead("a.msb", 5, 1));  // a refused form leaves the list empty
}

}  // namespace
}  // namespace mira
