/*
 * Tests the miravf command functions: packing a folder into archives of versions 100 to 102,
 * listing (including JSON output), extracting, verifying, the store-or-compress choice for layered
 * images, and refusing entry names that would leave the target folder. Names are UTF-8 on disk and
 * CP932 with backslashes inside archives, and each command is checked on archives made by
 * PackFolder or by BuildArchive.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "common/error.h"
#include "data/archive_builder.h"
#include "images/rime_encoder.h"
#include "miravf_commands.h"
#include "support/temp_dir.h"

namespace mira::vf {
namespace {

using test::BuildArchive;
using test::TempDir;

TEST(Miravf, PackListExtractRoundTrip) {
  TempDir src, out;
  src.Write("a.txt", std::string(1000, 'a'));
  src.Write("sub/\xE8\xA1\xA8.ogg", "media");  // 表.ogg in UTF-8 on disk
  for (int version : {100, 101, 102}) {
    std::string archive = out / ("v" + std::to_string(version) + ".dat");
    PackFolder(src.Path(), archive, version);
    std::vector<EntryInfo> list = ListArchive(archive);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].name, "sub\\\x95\x5C.ogg");  // CP932 inside, '\' separated
    // Version 100 has no stored flag, so the .ogg entry lists as stored only from 101 on.
    EXPECT_EQ(list[1].stored, version >= 101);
    std::ostringstream json;
    PrintList(list, true, json);
    // The JSON output turns the name back into UTF-8 and escapes the backslash.
    EXPECT_NE(json.str().find("\"name\": \"sub\\\\\xE8\xA1\xA8.ogg\""), std::string::npos) << json.str();
    TempDir x;
    ExtractArchive(archive, x.Path(), {});
    EXPECT_EQ(x.Read("sub/\xE8\xA1\xA8.ogg"), "media");
    EXPECT_EQ(x.Read("a.txt"), std::string(1000, 'a'));
    // An empty list means that no entry failed verification.
    EXPECT_TRUE(VerifyArchive(archive).empty());
  }
  // Versions below 100 are refused.
  EXPECT_THROW(PackFolder(src.Path(), out / "x.dat", 99), EMiraError);
}

TEST(Miravf, LayeredImagesAreCompressedOnlyWhenRaw) {
  auto rim = [](uint8_t compression, int32_t version) {
    test::RimeFileSpec f;
    f.version = version;
    f.compression = compression;
    // The 4000 zero bytes make every file compressible, so only the packer's rule for layered
    // images decides whether an entry is stored.
    return test::EncodeRime(f) + std::string(4000, '\0');
  };
  TempDir src, out;
  src.Write("raw.rim", rim(1, 106));
  src.Write("zlib.rim", rim(0, 106));
  src.Write("old.rim", rim(1, 102));  // before the header said how it is stored
  PackFolder(src.Path(), out / "g.dat", 102);
  std::vector<EntryInfo> list = ListArchive(out / "g.dat");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[0].stored);    // old.rim
  EXPECT_FALSE(list[1].stored);   // raw.rim
  EXPECT_TRUE(list[2].stored);    // zlib.rim
}

TEST(Miravf, ExtractRefusesNamesOutsideTheFolder) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"ok\\file.txt", true}, {"..\\evil.txt", false}, {"a\\..\\..\\evil", false}, {"\\abs", false},
      {"/abs", false},        {"C:\\win", false},      {"a/../b", false},          {"\x95\x5C..x", true},
  };
  // 0x95 0x5C is one CP932 character, so no ".." component appears in that name.
  for (const Case& c : cases) EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;

  TempDir dir, target;
  dir.Write("evil.dat", BuildArchive(102, {{"good.txt", "g"}, {"..\\escape.txt", "bad"}}));
  EXPECT_THROW(ExtractArchive(dir / "evil.dat", target.Path(), {}), EMiraError);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(target.Path()).parent_path() / "escape.txt"));
  // Every name is checked before anything is written, so one refused name stops the whole
  // extraction.
  EXPECT_FALSE(std::filesystem::exists(target / "good.txt"));  // nothing written when one name is refused
  // With a name list, only the listed entries are extracted, so the refused name is never reached.
  ExtractArchive(dir / "evil.dat", target.Path(), {"good.txt"});
  EXPECT_EQ(target.Read("good.txt"), "g");
}

TEST(Miravf, VerifyNamesDamagedEntries) {
  TempDir dir;
  std::string bytes = BuildArchive(102, {{"one.txt", "first entry", true}, {"two.txt", "second entry", true}});
  // two.txt's stored bytes end the archive, so flipping the last byte breaks only its checksum.
  bytes[bytes.size() - 1] ^= 1;
  dir.Write("g.dat", bytes);
  EXPECT_EQ(VerifyArchive(dir / "g.dat"), std::vector<std::string>{"two.txt"});
  EXPECT_EQ(DosDateText(0x5A8C6000), "2025-04-12 12:00:00");
}

}  // namespace
}  // namespace mira::vf
