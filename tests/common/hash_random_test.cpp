#include "common/hash_collection.h"
#include "common/tp_random.h"

#include <gtest/gtest.h>

namespace mira {
namespace {

TEST(HashCollection, BucketFormula) {
  EXPECT_EQ(THashCollection::Bucket(""), 0);
  EXPECT_EQ(THashCollection::Bucket("a"), 16);
  // "ab": 2*16 + 'a' + 'a' = 32 + 194 = 226
  EXPECT_EQ(THashCollection::Bucket("ab"), 226);
  EXPECT_EQ(THashCollection::Bucket("AB"), 226);
  // "abc": 48 + 'b' + 'a' = 48 + 98 + 97 = 243; "abcd": 64 + 'c' + 'a' = 64 + 196 = 260 mod 256 = 4
  EXPECT_EQ(THashCollection::Bucket("abc"), 243);
  EXPECT_EQ(THashCollection::Bucket("abcd"), 4);
  // A trail byte 'A' is not lower-cased: "\x83\x41x" takes byte 0x41 at length-2.
  EXPECT_EQ(THashCollection::Bucket("\x83\x41x"), uint8_t(48 + 0x41 + 0x83));
}

TEST(HashCollection, NewestOfEqualNamesWinsAndIndexesRenumber) {
  THashCollection c;
  c.Add(std::make_unique<THashCollectionItem>(), "one");
  c.Add(std::make_unique<THashCollectionItem>(), "two");
  c.Add(std::make_unique<THashCollectionItem>(), "ONE");
  EXPECT_EQ(c.IndexOf("one"), 2);
  EXPECT_EQ(c.IndexOf("Two"), 1);
  EXPECT_EQ(c.IndexOf("three"), -1);

  c.Delete(0);
  EXPECT_EQ(c.Count(), 2);
  EXPECT_EQ(c.IndexOf("two"), 0);
  EXPECT_EQ(c.IndexOf("one"), 1);
  EXPECT_EQ(c.Item(1)->Index(), 1);

  // Renaming moves the item to the head of its new chain.
  c.Add(std::make_unique<THashCollectionItem>(), "xy");
  c.Rename(c.Item(0), "XY");
  EXPECT_EQ(c.IndexOf("xy"), 0);
  EXPECT_EQ(c.IndexOf("two"), -1);
}

TEST(TpRandom, PlainSequenceAndPermutation) {
  TTpRandom r(1368524207u);
  EXPECT_EQ(r.Next(), 1368524207u);
  EXPECT_EQ(r.Next(), uint32_t(1368524207ull * 5 + 1368524207ull));

  TTpRandom p(7u);
  p.Reset(5);
  // Step by step: state 7 -> 7 % 5 = 2; state 42 -> 42 % 4 = 2; state 217 -> 217 % 3 = 1;
  // state 1092 -> 1092 % 2 = 0; last: 0.
  std::vector<int32_t> got;
  for (int i = 0; i < 5; ++i) got.push_back(p.NextUnique());
  EXPECT_EQ(got, (std::vector<int32_t>{2, 3, 1, 0, 4}));
  EXPECT_EQ(p.NextUnique(), -1);
}

}  // namespace
}  // namespace mira
