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

// The history's record as older saves wrote it: before 113 a leading string nobody uses and the
// simple entries stored field by field (all names, then all indices...), without the detailed part;
// from 124 on the extra lines of detailed items and of the pending entry.
TEST(History, ReadsTheRecordOfEveryVersion) {
  for (int32_t version : {100, 112, 113, 123, 124, 128}) {
    TMemoryStream s;
    if (version < 113) StreamWriteStr(s, std::string("unused"));
    const char* names[] = {"a.msb", ""};
    const int32_t commands[] = {7, 8}, pages[] = {0, 1}, sizes[][2] = {{320, 80}, {300, 70}};
    StreamWriteInt(s, 2);
    if (version > 112) {
      for (int i = 0; i < 2; ++i) {
        StreamWriteStr(s, std::string(names[i]));
        for (int32_t v : {commands[i], pages[i], sizes[i][0], sizes[i][1]}) StreamWriteInt(s, v);
      }
    } else {
      for (const char* n : names) StreamWriteStr(s, std::string(n));
      for (int32_t v : commands) StreamWriteInt(s, v);
      for (int32_t v : pages) StreamWriteInt(s, v);
      for (const auto& wh : sizes) StreamWriteInt(s, wh[0]), StreamWriteInt(s, wh[1]);
    }
    StreamWriteStr(s, std::string("b.msb"));  // the pending entry
    for (int32_t v : {9, 2, 10, 11}) StreamWriteInt(s, v);
    StreamWriteStr(s, std::string("mes"));
    if (version > 112) {
      StreamWriteInt(s, 5);                                    // MaxCount
      for (int32_t v : {16, 1, 2, 0, 400, 4}) StreamWriteInt(s, v);  // the format: width 0, simple kind
      StreamWriteInt(s, 3), StreamWriteInt(s, 4);             // pending first and last positions
      StreamWriteInt(s, 1);                                    // one detailed entry of one item
      StreamWriteInt(s, 1);
      StreamWriteStr(s, std::string("c.msb"));
      for (int32_t v : {1, 0, 5, 20}) StreamWriteInt(s, v);
      if (version > 123) StreamWriteStr(s, std::string("x"));
      StreamWriteInt(s, 20);
    }
    if (version > 123) StreamWriteStr(s, std::string("extra"));

    s.SetPosition(0);
    TMiraNewHistory h;
    h.LoadFromStream(s, version);
    EXPECT_EQ(s.Remaining(), 0) << version;
    ASSERT_EQ(h.OldEntries().size(), 2u) << version;
    EXPECT_EQ(h.OldEntries()[0].page_name, "a.msb");
    EXPECT_EQ(h.OldEntries()[1].command_index, 8);
    EXPECT_EQ(h.OldEntries()[1].page_number, 1);
    EXPECT_EQ(h.OldEntries()[1].height, 70);
    EXPECT_EQ(h.max_count, version > 112 ? 5 : 0);
    ASSERT_EQ(h.Entries().size(), version > 112 ? 1u : 0u);
    if (version > 112) {
      ASSERT_EQ(h.Entries()[0].items.size(), 1u);
      EXPECT_EQ(h.Entries()[0].items[0].last_position, 5);
      EXPECT_EQ(h.Entries()[0].items[0].extra_lines, version > 123 ? "x" : "");
    }
    // The pending entry survives: its window's next flush records it after the two old ones,
    // and it carries the name the simple kind remembers.
    h.Flush("mes");
    ASSERT_EQ(h.Count(), 3) << version;
    EXPECT_EQ(h.OldEntries()[2].page_name, "b.msb");
    EXPECT_EQ(h.OldEntries()[2].command_index, 9);

    // Written again in the newest form, it reads back the same.
    TMemoryStream again;
    h.SaveToStream(again);
    again.SetPosition(0);
    TMiraNewHistory back;
    back.LoadFromStream(again, 128);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.OldEntries()[1].width, 300);
  }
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
