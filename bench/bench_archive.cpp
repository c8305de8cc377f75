// The data layer against plain system work on the same bytes: reading a large archive directory,
// loading compressed entries (against zlib's uncompress), and streaming a stored entry (against read).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <unordered_map>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "common/cp932.h"
#include "data/file_manager.h"
#include "data/vf_archive.h"

namespace {

using namespace mira;

// A folder of test archives, made once per run and removed at exit.
struct Fixture {
  // Root of the temporary folder from mkdtemp; all three archive files go under it, and the
  // destructor removes it with everything inside.
  std::string dir;
  std::vector<std::string> names;             // compressed entries
  std::vector<std::vector<uint8_t>> packed;   // their zlib streams
  std::vector<size_t> sizes;                  // their inflated sizes
  // Sum of the inflated sizes of all compressed entries; both load benchmarks report it as the
  // bytes of one iteration, so their throughputs compare like for like.
  int64_t total = 0;

  Fixture() {
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a writable
    // std::string and dir takes the pointer it returns.
    std::string pattern = (std::filesystem::temp_directory_path() / "mirabench-XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    MakeDirectoryArchive();
    MakeCompressedArchive();
    MakeStoredArchive();
  }
  ~Fixture() { std::filesystem::remove_all(dir); }

  void MakeDirectoryArchive() {
    // Each of the 20,000 entries holds one byte, so the archive is nearly all directory; i % 40
    // spreads names over 40 chapter folders, e.g. i = 12345 gives chapter25 and scene12345.msb.
    TVrFileCollection c;
    for (int i = 0; i < 20000; ++i)
      c.AddMemoryEntry(Format("page\\chapter%02d\\scene%05d.msb", i % 40, i))->memory->Write("x", 1);
    TTpBigMemoryStream out;
    c.SaveToStream(out);
    out.SaveToFile(dir + "/dir.dat");
  }

  // Text-like content that compresses about 3:1, in sizes from 4 KiB to 2 MiB.
  static std::vector<uint8_t> Content(size_t n, uint32_t seed) {
    static const char* words[] = {"the ", "player ", "clicks ", "a ", "button ", "and ", "scene ", "changes ",
                                  "\x93\xFA\x96\x7B ", "message ", "window ", "flips "};
    std::vector<uint8_t> out;
    while (out.size() < n) {
      // A linear congruential step; bits 16 and up choose one of the 12 words, and about one word
      // in seven is followed by a digit taken from bits 3 and up.
      seed = seed * 1103515245u + 12345u;
      const char* w = words[(seed >> 16) % 12];
      out.insert(out.end(), w, w + strlen(w));
      if ((seed >> 8) % 7 == 0) out.push_back(uint8_t('0' + (seed >> 3) % 10));
    }
    // Whole words overshoot n, so the last one is cut to make the size exact.
    out.resize(n);
    return out;
  }

  void MakeCompressedArchive() {
    TVrFileCollection c;
    size_t size = 4096;
    // Sizes double from 4 KiB to 2 MiB and then start again, ten entries and 4,190,208 bytes a
    // round; sixteen rounds reach 67,043,328, then entries of 4 to 64 KiB follow until total
    // passes 64 MiB, giving 165 entries and a total of 67,170,304.
    for (int i = 0; total < (64 << 20); ++i) {
      // The entry index is the seed, so each entry gets different text.
      std::vector<uint8_t> content = Content(size, uint32_t(i));
      std::string name = Format("data\\file%04d.txt", i);
      c.AddMemoryEntry(name)->memory->Write(content.data(), int64_t(content.size()));
      // compressBound is the most compress2 can write; n is cut to the stream's real length
      // afterwards.
      uLongf n = compressBound(uLong(content.size()));
      std::vector<uint8_t> z(n);
      // Level 1 is zlib's fastest setting; these streams feed only BM_ZlibUncompress, while the
      // archive is given the uncompressed content.
      compress2(z.data(), &n, content.data(), uLong(content.size()), 1);
      z.resize(n);
      names.push_back(name);
      packed.push_back(std::move(z));
      sizes.push_back(content.size());
      total += int64_t(content.size());
      size = size >= (2u << 20) ? 4096 : size * 2;
    }
    TTpBigMemoryStream out;
    c.SaveToStream(out);
    out.SaveToFile(dir + "/packed.dat");
  }

  void MakeStoredArchive() {
    // A 256 MiB entry stored as it is (large entries are never compressed).
    std::vector<uint8_t> big = Content(256 << 20, 7);
    TVrFileCollection c;
    c.AddMemoryEntry("movie.mpg")->memory->Write(big.data(), int64_t(big.size()));
    TTpBigMemoryStream out;
    c.SaveToStream(out);
    out.SaveToFile(dir + "/stored.dat");
  }
};

// Built on the first call; the static keeps one set of files for every benchmark and removes them
// at program exit.
Fixture& F() {
  static Fixture f;
  return f;
}

void BM_ReadDirectory(benchmark::State& state) {
  for (auto _ : state) {
    // A fresh collection each iteration, so opening and indexing the whole directory is what gets
    // timed.
    TVrFileCollection c;
    c.Open(F().dir + "/dir.dat");
    benchmark::DoNotOptimize(c.Count());
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}

// The reference: read the file with one read(), take each length-prefixed name and its int64
// offset, and index them in a std::unordered_map, as a plain directory reader would.
void BM_ReadDirectoryUnorderedMap(benchmark::State& state) {
  std::string path = F().dir + "/dir.dat";
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY);
    // One buffer the size of the whole file, filled by a single read.
    std::vector<char> buf(size_t(std::filesystem::file_size(path)));
    benchmark::DoNotOptimize(::read(fd, buf.data(), buf.size()));
    ::close(fd);
    int32_t n;
    // The layout this reference reads: an int32 entry count at byte 6, names as an int32 length
    // plus that many bytes from byte 10, then one int64 offset per entry right after the last
    // name.
    std::memcpy(&n, buf.data() + 6, 4);
    size_t at = 10;
    std::vector<std::string> names(static_cast<size_t>(n));
    for (std::string& name : names) {
      int32_t len;
      std::memcpy(&len, buf.data() + at, 4);
      name.assign(buf.data() + at + 4, size_t(len));
      at += 4 + size_t(len);
    }
    std::unordered_map<std::string, int64_t> index;
    // Reserving for n entries keeps rehashing out of the timing.
    index.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
      int64_t off;
      // The i-th offset lies 8 * i bytes past the end of the names.
      std::memcpy(&off, buf.data() + at + 8 * size_t(i), 8);
      index.emplace(std::move(names[size_t(i)]), off);
    }
    benchmark::DoNotOptimize(index.size());
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}

void BM_LoadFileCompressed(benchmark::State& state) {
  TVrFileManager m;
  m.AddArchive(F().dir + "/packed.dat");
  // The same TMemoryStream receives every entry in turn.
  TMemoryStream out;
  for (auto _ : state)
    for (const std::string& n : F().names) {
      m.LoadFile(out, n);
      benchmark::DoNotOptimize(out.Memory());
    }
  // Counts inflated bytes, the same figure BM_ZlibUncompress uses, so the ratio compares equal
  // work.
  state.SetBytesProcessed(state.iterations() * F().total);
}

void BM_ZlibUncompress(benchmark::State& state) {
  std::vector<uint8_t> out;
  for (auto _ : state)
    for (size_t i = 0; i < F().packed.size(); ++i) {
      out.resize(F().sizes[i]);
      // n carries the buffer capacity into uncompress and holds the written length afterwards.
      uLongf n = uLongf(out.size());
      uncompress(out.data(), &n, F().packed[i].data(), uLong(F().packed[i].size()));
      benchmark::DoNotOptimize(out.data());
    }
  state.SetBytesProcessed(state.iterations() * F().total);
}

// Both streaming benchmarks read in 1 MiB chunks.
constexpr int64_t kChunk = 1 << 20;

void BM_RangeStreamRead(benchmark::State& state) {
  TVrFileManager m;
  m.AddArchive(F().dir + "/stored.dat");
  std::vector<char> buf(kChunk);
  int64_t bytes = 0;
  for (auto _ : state) {
    // A new range stream per pass; a Read of 0 ends the pass, and bytes sums every pass so
    // SetBytesProcessed gives the real throughput.
    auto s = m.OpenRangeStream("movie.mpg");
    while (int64_t n = s->Read(buf.data(), kChunk)) bytes += n;
  }
  state.SetBytesProcessed(bytes);
}

void BM_PlainRead(benchmark::State& state) {
  std::string path = F().dir + "/stored.dat";
  std::vector<char> buf(kChunk);
  int64_t bytes = 0;
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDONLY);
    // Reads the whole archive file, not only the entry; a negative return also ends the pass.
    while (ssize_t n = ::read(fd, buf.data(), kChunk)) {
      if (n < 0) break;
      bytes += n;
    }
    ::close(fd);
  }
  state.SetBytesProcessed(bytes);
}

BENCHMARK(BM_ReadDirectory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDirectoryUnorderedMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFileCompressed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeStreamRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  F();  // build the archives before anything is timed
  // Each entry pairs a label with two benchmark names, the data layer's first and its reference
  // second.
  return mira::bench::RunAndReport(argc, argv,
                                   {{"archive/directory_20000_vs_unordered_map", "BM_ReadDirectory", "BM_ReadDirectoryUnorderedMap"},
                                    {"archive/load_compressed_vs_zlib", "BM_LoadFileCompressed", "BM_ZlibUncompress"},
                                    {"archive/range_stream_vs_read", "BM_RangeStreamRead", "BM_PlainRead"}});
}
