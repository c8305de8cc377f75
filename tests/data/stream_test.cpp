/*
 * Checks the data streams against known byte counts and positions. The segmented big-file stream
 * names its extra segment files, spills writes past a segment into the next file, and deletes
 * every segment when created anew. The range stream clamps seeks and reads to its window, and the
 * buffered stream gives its source back just past the bytes it handed out. The encoders round-trip
 * every field type, and the readers cope with damaged counts. The copy helper copies either a
 * count from the current position or the whole source.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "data/big_stream.h"
#include "data/encodings.h"
#include "data/stream.h"
#include "support/temp_dir.h"

namespace mira {
namespace {

using test::TempDir;

// Index 0 keeps the name as given. Any other index replaces the extension with the index padded to
// at least three digits, so 1000 keeps all four. Dots in directory parts are left alone, and a
// name with no extension gets one added.
TEST(BigFileStream, SegmentNames) {
  struct Case {
    const char* name;
    int index;
    const char* want;
  } cases[] = {
      {"game.dat", 0, "game.dat"},     {"game.dat", 1, "game.001"},       {"game.dat", 12, "game.012"},
      {"game.dat", 1000, "game.1000"}, {"dir\\game", 1, "dir\\game.001"}, {"a.b\\game", 2, "a.b\\game.002"},
      {"/x.y/game", 3, "/x.y/game.003"},
  };
  for (const Case& c : cases) EXPECT_EQ(TTpBigFileStream::SegmentName(c.name, c.index), c.want) << c.name;
}

// A file whose first segment is (sparsely) full continues in the next segment file, and reads
// cross the boundary seamlessly.
TEST(BigFileStream, WritesAndReadsAcrossSegmentBoundary) {
  TempDir dir;
  std::string name = dir / "big.dat";
  dir.Write("big.dat", "");
  // Makes a file three bytes short of a full segment without writing its bytes, so the next write
  // must straddle the boundary.
  ASSERT_EQ(::truncate(name.c_str(), kSegmentSize - 3), 0);
  {
    TTpBigFileStream s(name, fmOpenReadWrite);
    ASSERT_EQ(s.GetSize(), kSegmentSize - 3);
    // A position past the end is clamped to the size.
    s.SetPosition(kSegmentSize + 100);  // beyond the end: stays at the size
    EXPECT_EQ(s.GetPosition(), kSegmentSize - 3);
    // Of the 8 bytes, 3 fill the first segment and 5 go to big.001, so there are two segments and
    // the second holds "DEFGH".
    EXPECT_EQ(s.Write("ABCDEFGH", 8), 8);
    EXPECT_EQ(s.SegmentCount(), 2);
  }
  // The write block has closed, so the stream is destroyed before its segment is read back.
  EXPECT_EQ(dir.Read("big.001"), "DEFGH");
  TTpBigFileStream r(name, fmOpenRead);
  // The size is (kSegmentSize - 3) + 8.
  EXPECT_EQ(r.GetSize(), kSegmentSize + 5);
  r.SetPosition(kSegmentSize - 4);
  char buf[16] = {};
  // From kSegmentSize - 4 the read gets one unwritten zero byte, then "ABC" at the end of the
  // first segment, then five bytes from the second: 9 of the 16 asked.
  EXPECT_EQ(r.Read(buf, 16), 9);
  EXPECT_EQ(std::string(buf, 9), std::string("\0ABCDEFGH", 9));

  // Creating the stream anew deletes every old segment.
  { TTpBigFileStream c(name, fmCreate); }
  // Scoping the creating stream lets its destructor run before the files are checked.
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_FALSE(std::filesystem::exists(dir / "big.001"));
}

TEST(RangeStream, WindowArithmetic) {
  TempDir dir;
  std::string bytes(300, '\0');
  for (int i = 0; i < 300; ++i) bytes[size_t(i)] = char(i);
  dir.Write("f.bin", bytes);
  // Byte i of the file holds i, so a window starting at offset 100 maps window position p to value
  // 100 + p.
  TFileRangeStream r(dir / "f.bin", 100, 100);
  EXPECT_EQ(r.GetSize(), 100);
  EXPECT_EQ(r.Seek(0, TSeekOrigin::End), 100);
  // A seek before the start clamps to 0 rather than failing.
  EXPECT_EQ(r.Seek(-500, TSeekOrigin::Current), 0);
  EXPECT_EQ(r.Seek(50, TSeekOrigin::Beginning), 50);
  std::string buf(1000, '\0');
  // Only the 50 bytes up to the window's end come back, and the first is file byte 150.
  EXPECT_EQ(r.Read(buf.data(), 1000), 50);
  EXPECT_EQ(uint8_t(buf[0]), 150);
  EXPECT_EQ(r.Read(buf.data(), 10), 0);
  // Writes into a range stream are refused and report 0.
  EXPECT_EQ(r.Write("x", 1), 0);

  // A length of 0 extends the window to the end of the file.
  TFileRangeStream whole(dir / "f.bin", 0, 0);
  EXPECT_EQ(whole.GetSize(), 300);
  // With the fourth argument true, the window is empty even though a length of 10 is given.
  TFileRangeStream empty(dir / "f.bin", 0, 10, true);
  EXPECT_EQ(empty.GetSize(), 0);
  EXPECT_EQ(empty.Read(buf.data(), 10), 0);
}

TEST(BuffBigStream, HandsOutRemainderAndRestoresSourcePosition) {
  TTpBigMemoryStream src;
  std::string bytes(250000, 'x');
  src.Write(bytes.data(), int64_t(bytes.size()));
  src.SetPosition(10);
  std::string buf(300000, '\0');
  {
    // The buffer starts at the source's position 10, so after 5 bytes 250000 - 15 remain.
    TTpBuffBigStream b(src);
    EXPECT_EQ(b.Read(buf.data(), 5), 5);
    EXPECT_EQ(b.Remaining(), 250000 - 15);
  }
  EXPECT_EQ(src.GetPosition(), 15);  // right after the last byte handed out
  {
    TTpBuffBigStream b(src);
    // Asking for more than remains returns just the 249985 bytes left.
    EXPECT_EQ(b.Read(buf.data(), 300000), 250000 - 15);
  }
  EXPECT_EQ(src.GetPosition(), 250000);
}

TEST(Encodings, RoundTripAndDamagedCounts) {
  TMemoryStream m;
  StreamWriteInt(m, -123456);
  StreamWriteBool(m, true);
  StreamWriteStr(m, "\x95\x5C");
  StreamWriteStrArray(m, {"a", "", "bc"});
  StreamWriteFolderDiscs(m, {{"DATA\\", 2}});
  StreamWriteExtended(m, 1.5L);
  // Sizes: int 4, bool 1, string 4 + 2, array count 4 plus 4 + length for each of the three
  // strings, folder list count 4 plus "DATA\" (4 + 5) and its int 4, extended 10.
  EXPECT_EQ(m.GetSize(), 4 + 1 + 6 + (4 + 5 + 4 + 6) + (4 + 9 + 4) + 10);
  m.SetPosition(0);
  EXPECT_EQ(StreamReadInt(m), -123456);
  EXPECT_TRUE(StreamReadBool(m));
  EXPECT_EQ(StreamReadStr(m), "\x95\x5C");
  EXPECT_EQ(StreamReadStrArray(m), (std::vector<std::string>{"a", "", "bc"}));
  EXPECT_EQ(StreamReadFolderDiscs(m), (std::vector<TFolderDisc>{{"DATA\\", 2}}));
  EXPECT_EQ(StreamReadExtended(m), 1.5L);

  // The 10 bytes of 1.0 in the x87 extended format.
  TMemoryStream one;
  StreamWriteExtended(one, 1.0L);
  EXPECT_EQ(one.View(), std::string("\0\0\0\0\0\0\0\x80\xFF\x3F", 10));

  // Any non-zero byte reads as true; a negative string count reads as empty and takes four bytes.
  TMemoryStream d;
  // One bool byte is followed by a four-byte count of -1 and four more bytes.
  d.Write("\x02\xFF\xFF\xFF\xFFrest", 9);
  d.SetPosition(0);
  EXPECT_TRUE(StreamReadBool(d));
  EXPECT_EQ(StreamReadStr(d), "");
  // Only the bool byte and the count were consumed; the four trailing bytes stay unread.
  EXPECT_EQ(d.GetPosition(), 5);

  // A string longer than the stream keeps what arrived; an array count beyond it is refused.
  TMemoryStream t;
  // The count is larger than the three bytes that follow it.
  t.Write("\x10\x00\x00\x00" "abc", 7);
  t.SetPosition(0);
  EXPECT_EQ(StreamReadStr(t), "abc");
  TMemoryStream big;
  // This count lies far beyond the four-byte stream, so the reader throws rather than reading.
  big.Write("\xFF\xFF\xFF\x7F", 4);
  big.SetPosition(0);
  EXPECT_THROW(StreamReadStrArray(big), EDataError);
}

TEST(StreamCopy, CopiesWholeSourceOrCount) {
  TMemoryStream src, dst;
  src.Write("hello world", 11);
  src.SetPosition(6);
  // A non-zero count copies from the current position 6: "wor".
  EXPECT_EQ(StreamCopy(dst, src, 3), 3);
  EXPECT_EQ(dst.View(), "wor");
  // A count of 0 copies the whole source from its start, even though its position is now 9, and
  // returns 11.
  EXPECT_EQ(StreamCopy(dst, src, 0), 11);
  EXPECT_EQ(dst.View(), "worhello world");

  TempDir dir;
  dir.Write("f", "file bytes");
  TFileStream f(dir / "f", fmOpenRead);
  TMemoryStream out;
  // A file stream behaves the same way when the count is 0.
  EXPECT_EQ(StreamCopy(out, f, 0), 10);
  EXPECT_EQ(out.View(), "file bytes");
}

}  // namespace
}  // namespace mira
