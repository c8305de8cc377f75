// The scene-record fuzz target run over its seeds and over damaged copies of them (every
// truncation and a fixed set of byte changes), so that the sanitizer build checks it on each run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../../fuzz/fuzz_scene_record.cpp"
#include "scene_fixture.h"

namespace mira::test {
namespace {

std::vector<std::vector<uint8_t>> Seeds() {
  const std::filesystem::path root = std::filesystem::path(MIRA_TEST_DATA).parent_path().parent_path().parent_path();
  const std::filesystem::path dir = root / "fuzz" / "corpus" / "scene_record";
  std::vector<std::vector<uint8_t>> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream f(entry.path(), std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  return out;
}

TEST(SceneRecordFuzzSeeds, SeedsLoadAndDamagedCopiesFailCleanly) {
  const auto seeds = Seeds();
  ASSERT_GE(seeds.size(), 3u);
  for (const auto& seed : seeds) {
    // Each seed is a whole, loadable scene.
    TMiraBaseList scene(8, 8);
    TMemoryStream m;
    m.Write(seed.data() + 1, int64_t(seed.size() - 1));
    m.SetPosition(0);
    LLVMFuzzerTestOneInput(seed.data(), seed.size());
    RegisterFillControl();
    EXPECT_NO_THROW(scene.LoadFromStream(m, 100 + seed[0] % 40));
    EXPECT_EQ(m.Remaining(), 0);

    for (size_t n = 0; n < seed.size(); ++n) LLVMFuzzerTestOneInput(seed.data(), n);
    uint32_t state = 7;
    for (int i = 0; i < 400; ++i) {
      std::vector<uint8_t> bad = seed;
      state = state * 1103515245u + 12345u;
      const size_t at = 1 + (state >> 8) % (bad.size() - 1);
      const uint8_t values[] = {0x00, 0xFF, 0x7F, 0x80, 0x1B, 0x02, uint8_t(state >> 24)};
      bad[at] = values[(state >> 4) % 7];
      LLVMFuzzerTestOneInput(bad.data(), bad.size());
    }
  }
}

}  // namespace
}  // namespace mira::test
