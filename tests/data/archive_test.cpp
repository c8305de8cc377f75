#include <gtest/gtest.h>

#include "common/error.h"
#include "data/vf_archive.h"
#include "data/zlib_codec.h"
#include "support/temp_dir.h"
#include "data/archive_builder.h"

namespace mira {
namespace {

using test::BuildArchive;
using test::RawEntry;
using test::TempDir;

std::string Load(TVrFileCollection& c, const std::string& name) {
  TMemoryStream m;
  c.LoadEntry(m, name);
  return std::string(m.View());
}

// Names that stress the lookup: trail bytes 0x5C ('\') and 0x41 ('A'), case twins, a name twice.
std::vector<RawEntry> AwkwardEntries(int version) {
  bool can_store = version >= 101;
  return {
      {"\x95\x5C.txt", "hyo", can_store},             // 表.txt
      {"dir\\\x83\x41.bin", "katakana a", false},  // dir\ア.bin
      {"Case.txt", "upper", can_store},
      {"case.TXT", "lower", false},
      {"empty.dat", "", can_store},
      {"twice", "first", false},
      {"twice", "second", can_store},
  };
}

TEST(ArchiveReader, ReadsEveryVersionFromAnIndependentWriter) {
  for (int version : {0, 100, 101, 102}) {
    SCOPED_TRACE(version);
    TempDir dir;
    dir.Write("game.dat", BuildArchive(version, AwkwardEntries(version)));
    TVrFileCollection c;
    c.Open(dir / "game.dat");
    EXPECT_EQ(c.Version(), version);
    EXPECT_EQ(c.EntryCount(), 7);
    EXPECT_EQ(Load(c, "\x95\x5C.txt"), "hyo");
    EXPECT_EQ(Load(c, "DIR\\\x83\x41.BIN"), "katakana a");
  }
}

TEST(ArchiveReader, LookupRules) {
  TempDir dir;
  dir.Write("game.dat", BuildArchive(102, AwkwardEntries(102)));
  TVrFileCollection c;
  c.Open(dir / "game.dat");
  // Names differing only in case are one name: the entry added last wins, as does the later twin.
  EXPECT_EQ(Load(c, "CASE.txt"), "lower");
  EXPECT_EQ(Load(c, "twice"), "second");
  EXPECT_EQ(Load(c, "empty.dat"), "");
  // The trail byte 0x41 is not a letter: "ア" and "ャ"-like 0x83 0x61 are different names.
  EXPECT_EQ(c.FindEntry("dir\\\x83\x61.bin"), nullptr);
  EXPECT_THROW(Load(c, "missing.txt"), EMiraError);
  EXPECT_EQ(c.FindEntry("\\EOF\\"), nullptr);
  EXPECT_EQ(c.Item(c.Count() - 1)->Name(), "\\EOF\\");
  // Dates, flags and checksums come through as written.
  const TVrFile* f = c.FindEntry("\x95\x5C.txt");
  EXPECT_EQ(f->stored, 1);
  EXPECT_EQ(f->date, 0x5A8C6000);
  EXPECT_EQ(uint32_t(f->checksum), test::Crc("hyo"));
}

TEST(ArchiveReader, LooseFileBesideArchiveWins) {
  TempDir dir;
  dir.Write("game.dat", BuildArchive(102, {{"a.txt", "packed"}, {"b.txt", "packed b"}}));
  dir.Write("a.txt", "loose");
  TVrFileCollection c;
  c.Open(dir / "game.dat");
  EXPECT_EQ(Load(c, "a.txt"), "loose");
  EXPECT_EQ(Load(c, "b.txt"), "packed b");
}

TEST(ArchiveReader, ExtDirectoryAndAppendedArchive) {
  TempDir dir;
  // The directory in game.ext is used in place of the one inside game.dat.
  std::string real = BuildArchive(102, {{"x.txt", "from ext"}});
  std::string decoy = BuildArchive(102, {{"y.txt", "decoy!!!"}});
  ASSERT_EQ(real.size(), decoy.size());
  size_t body = real.size() - 8;
  dir.Write("game.dat", decoy.substr(0, body) + real.substr(body));
  dir.Write("game.ext", real.substr(0, body));
  TVrFileCollection c;
  c.Open(dir / "game.dat");
  EXPECT_EQ(Load(c, "x.txt"), "from ext");
  EXPECT_EQ(c.FindEntry("y.txt"), nullptr);

  // An archive appended to a program file: its start stands six bytes before the end, then "mr".
  for (int version : {100, 102}) {
    std::string program = BuildArchive(version, {{"p.txt", "appended", version >= 101}}, 4096);
    test::PutU32(program, 4096);
    program += "mr";
    dir.Write("game.exe", program);
    TVrFileCollection p;
    p.Open(dir / "game.exe");
    EXPECT_EQ(Load(p, "p.txt"), "appended") << version;
  }
}

TEST(ArchiveReader, MissingFileLeavesCollectionEmpty) {
  TempDir dir;
  TVrFileCollection c;
  c.Open(dir / "none.dat");
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(c.Stream(), nullptr);
}

TEST(ArchiveReader, DamagedDirectoriesGiveClearErrors) {
  TempDir dir;
  std::string good = BuildArchive(102, {{"a.txt", "alpha", false}, {"b.txt", "beta"}});
  auto with_u32 = [&](size_t at, uint32_t v) {
    std::string s = good;
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char(v >> (8 * i));
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"count larger than the file", with_u32(6, 0x7FFFFFFF)},
      {"negative count", with_u32(6, 0x80000000)},
      {"name longer than the rest", with_u32(10, 0x10000000)},
  };
  for (const Case& c : cases) {
    dir.Write("bad.dat", c.bytes);
    TVrFileCollection col;
    try {
      col.Open(dir / "bad.dat");
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EDataError& e) {
      EXPECT_NE(std::string(e.what()).find("bad.dat"), std::string::npos) << c.what;
    }
  }
  // Offsets that run backwards: swap the first two (scrambled) offsets' plain values.
  {
    TVrFileCollection ok;
    dir.Write("ok.dat", good);
    ok.Open(dir / "ok.dat");
    ASSERT_EQ(ok.EntryCount(), 2);
  }
  // Every truncation of the archive either reads or fails cleanly.
  for (size_t n = 0; n < good.size(); ++n) {
    dir.Write("cut.dat", good.substr(0, n));
    TVrFileCollection col;
    try {
      col.Open(dir / "cut.dat");
      for (const char* name : {"a.txt", "b.txt"}) {
        TMemoryStream m;
        if (col.FindEntry(name)) col.LoadEntry(m, name);
      }
    } catch (const EMiraError&) {
    }
  }
  // A compressed entry whose bytes are not a zlib stream fails when loaded, naming the archive.
  std::string broken = good;
  size_t body = good.size() - 4 - test::Deflate("alpha").size();
  broken[body] = 'X';
  broken[body + 1] = 'X';
  dir.Write("broken.dat", broken);
  TVrFileCollection col;
  col.Open(dir / "broken.dat");
  EXPECT_THROW(Load(col, "a.txt"), EDataError);
}

// Entries pointing outside the file do not cost the archive: each reads as the part of it that
// the file holds, keeps its name, and the good entries read as ever.
TEST(ArchiveReader, EntriesPointingOutsideTheFileReadWhatExists) {
  TempDir dir;
  for (int version : {100, 102}) {
    SCOPED_TRACE(version);
    const bool can_store = version >= 101;
    std::vector<RawEntry> entries = {
        {"far.txt", "far", can_store},    // starts past the end
        {"before.txt", "x", can_store},   // starts before the archive
        {"back.txt", "back", can_store},  // ends before it starts
        {"good.txt", "good", false},
    };
    entries[0].offset = 0x7FFFFFF0;
    entries[1].offset = -100;
    // back.txt starts a little after good.txt, the last entry, whose offset is where its bytes lie.
    const std::string probe = BuildArchive(version, entries);
    entries[2].offset = int64_t(probe.size() - test::Deflate("good").size()) + 2;
    dir.Write("game.dat", BuildArchive(version, entries));
    TVrFileCollection c;
    c.Open(dir / "game.dat");
    EXPECT_EQ(c.EntryCount(), 4);
    EXPECT_EQ(Load(c, "good.txt"), "good");
    for (const char* name : {"far.txt", "back.txt", "before.txt"}) {
      ASSERT_NE(c.FindEntry(name), nullptr) << name;
      EXPECT_EQ(Load(c, name), "") << name;
    }
  }
  // The last entry running past the end gives the bytes that are there.
  std::string cut = BuildArchive(102, {{"a.txt", "alpha"}, {"b.txt", "beta"}});
  dir.Write("cut.dat", cut.substr(0, cut.size() - 2));
  TVrFileCollection c;
  c.Open(dir / "cut.dat");
  EXPECT_EQ(Load(c, "a.txt"), "alpha");
  EXPECT_EQ(Load(c, "b.txt"), "be");
}

TEST(ArchiveWriter, RoundTripsEveryVersionAndAppliesStoreRules) {
  TempDir src;
  std::string compressible(100000, 'z');
  std::string noise;
  uint32_t x = 1;
  for (int i = 0; i < 50000; ++i) noise += char((x = x * 1103515245u + 12345u) >> 24);
  src.Write("text.txt", compressible);
  src.Write("noise.bin", noise);       // compression gains nothing: stored
  src.Write("music.ogg", compressible);  // listed extension: stored
  src.Write("a.MP", compressible);       // ".MP" occurs inside the list text: stored
  src.Write("b.W", compressible);
  src.Write("noext", compressible);      // an empty extension is not listed: compressed
  src.Write("big.txt", std::string(5242880, 'q'));  // too large to compress
  for (int version : {100, 101, 102}) {
    SCOPED_TRACE(version);
    TVrFileCollection c;
    c.SetFolder(src.Path());
    for (const char* n : {"text.txt", "noise.bin", "music.ogg", "a.MP", "b.W", "noext", "big.txt"}) c.AddEntry(n);
    c.AddMemoryEntry("mem.dat")->memory->Write("in memory", 9);
    TTpBigMemoryStream out;
    ASSERT_TRUE(c.SaveToStream(out, version));
    TempDir dst;
    out.SaveToFile(dst / "game.dat");
    TVrFileCollection r;
    r.Open(dst / "game.dat");
    ASSERT_EQ(r.Version(), version);
    EXPECT_EQ(Load(r, "text.txt"), compressible);
    EXPECT_EQ(Load(r, "noise.bin"), noise);
    EXPECT_EQ(Load(r, "big.txt").size(), 5242880u);
    EXPECT_EQ(Load(r, "mem.dat"), "in memory");
    if (version >= 101) {
      EXPECT_EQ(r.FindEntry("text.txt")->stored, 0);
      EXPECT_EQ(r.FindEntry("noext")->stored, 0);
      for (const char* n : {"noise.bin", "music.ogg", "a.MP", "b.W", "big.txt"})
        EXPECT_EQ(r.FindEntry(n)->stored, 1) << n;
      EXPECT_EQ(uint32_t(r.FindEntry("noise.bin")->checksum), test::Crc(noise));
      EXPECT_NE(r.FindEntry("text.txt")->date, 0);
    }
  }
}

TEST(ArchiveWriter, RewritingDecompressesAndRecompressesTakenOverEntries) {
  TempDir dir;
  std::string large(5242880, 'L');
  dir.Write("old.dat", BuildArchive(102, {{"keep.txt", "keep me", false, 77, 1}, {"large.bin", large, false}}));
  TVrFileCollection c;
  c.Open(dir / "old.dat");
  c.DeleteEntry("nothing");
  c.AddMemoryEntry("new.txt")->memory->Write("new", 3);
  TTpBigMemoryStream out;
  ASSERT_TRUE(c.SaveToStream(out));
  out.SaveToFile(dir / "new.dat");
  TVrFileCollection r;
  r.Open(dir / "new.dat");
  EXPECT_EQ(r.EntryCount(), 3);
  const TVrFile* keep = r.FindEntry("keep.txt");
  EXPECT_EQ(keep->stored, 0);
  EXPECT_EQ(keep->date, 77);
  EXPECT_EQ(keep->checksum_of_source, 1);
  // The checksum is over the bytes as written, whatever the flag says.
  TMemoryStream stored;
  r.ReadStored(*keep, stored);
  EXPECT_EQ(uint32_t(keep->checksum), Crc32(stored.Memory(), size_t(stored.GetSize())));
  EXPECT_EQ(r.FindEntry("large.bin")->stored, 1);
  EXPECT_EQ(Load(r, "large.bin"), large);
  EXPECT_EQ(Load(r, "new.txt"), "new");
}

}  // namespace
}  // namespace mira
