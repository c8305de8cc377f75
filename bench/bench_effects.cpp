// The effects at 640 x 480, 32 bits, beside a copy of the screen (memcpy of the same bytes):
// one update and draw of a scene with 2,000 live particles (8 x 8 masked sprites turning on
// circles, so every one moves and repaints every frame), and one fire step with its additive
// draw over the whole screen.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "components/custom_images.h"
#include "components/fire.h"
#include "components/particle.h"
#include "components/register.h"
#include "components/rime_collection.h"
#include "data/file_manager.h"
#include "graphics/dibx.h"
#include "images/rime_encoder.h"
#include "scene/mira_base.h"
#include "scene/mira_base_list.h"
#include "support/temp_dir.h"

namespace {

using namespace mira;

// Screen size shared by both scenes and the memcpy reference: 640 * 480 * 4 = 1,228,800 bytes per
// copy.
constexpr int32_t kW = 640, kH = 480;
constexpr size_t kParticles = 2000;

// An 8 x 8 sprite whose mask fades towards its edges.
std::string Sprite() {
  std::vector<uint32_t> px;
  std::vector<uint8_t> mask;
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      px.push_back(0x40A0F0u + uint32_t(x * 8 + y * 4));
      // Distance from the centre in half-pixels: 2 * x - 7 runs -7, -5, ..., 7, so d runs 1 to 7
      // and the mask from 225 in the middle four pixels to 45 on the border.
      const int32_t d = std::max(std::abs(2 * x - 7), std::abs(2 * y - 7));
      mask.push_back(uint8_t(255 - d * 30));
    }
  // One masked layer encoded as a one-frame file, the form the scene loads from dot.rim.
  test::RimeLayerSpec l;
  l.data = test::Rows24(px, 8, 8);
  l.alpha = 1;
  l.mask = test::Rows8(mask, 8, 8);
  test::RimeFrameSpec fr;
  fr.width = 8, fr.height = 8;
  fr.layers = {l};
  test::RimeFileSpec f;
  f.frames.push_back(fr);
  return test::EncodeRime(f);
}

struct TParticleScene {
  test::TempDir dir;
  TVrFileManager files;
  std::unique_ptr<TMiraBaseList> scene;
  TMiraParticle* emitter = nullptr;

  TParticleScene() {
    // RimeCollection is shared, so it is pointed at this temporary folder before the sprite is
    // written and named; the destructor points it back at VrFileManager().
    files.SetFolder(dir.Path() + "/");
    RimeCollection().SetFiles(files);
    dir.Write("dot.rim", Sprite());
    scene = std::make_unique<TMiraBaseList>(kW, kH);
    scene->ActiveScreen()->SetIntProp(PR_COLOR, 0x402010);
    emitter = scene->New<TMiraParticle>();
    emitter->SetName("e");
    emitter->SetParent(scene->ActiveScreen());
    emitter->SetBounds(0, 0, kW, kH);
    emitter->SetStrProp(PR_SOURCE, "dot.rim");
    // Stars that never grow circle their birthplaces for ever.
    emitter->SetIntProp(PR_PARTMOTION, PM_STAR);
    emitter->SetRealProp(PR_PARAM1, 6);
    emitter->SetRealProp(PR_PARAM2, 1.0);
    emitter->SetRealProp(PR_PARAM3, 0.08);
    TMiraParticleParam& p = emitter->FilmParams();
    p.RangeX = kW, p.RangeY = kH, p.IntervalBase = 2;
    while (emitter->Particles().size() < kParticles) Frame();
    p.IntervalBase = 1 << 30;  // no more births
    // Three more frames with no births run before any timing.
    for (int i = 0; i < 3; ++i) Frame();
  }
  ~TParticleScene() {
    // Teardown order: the scene first, then the shared collection is emptied and re-pointed.
    scene.reset();
    RimeCollection().Clear();
    RimeCollection().SetFiles(VrFileManager());
  }
  void Frame() {
    // Each frame advances the scene by 16 ms and then draws it.
    scene->Update(16);
    scene->Draw();
    scene->ClearDirtyRects();
  }
};

struct TFireScene {
  std::unique_ptr<TMiraBaseList> scene = std::make_unique<TMiraBaseList>(kW, kH);
  TMiraFire* fire = nullptr;
  TFireScene() {
    fire = scene->New<TMiraFire>();
    fire->SetParent(scene->ActiveScreen());
    fire->SetIntProp(PR_ORIGWIDTH, kW);
    fire->SetIntProp(PR_ORIGHEIGHT, kH);
    fire->SetIntProp(PR_POWER, 128);
    // Update runs only here; the timed loop calls just Step and Draw.
    fire->Update(16);
    for (int i = 0; i < 300; ++i) fire->Step();  // flames at their full height
  }
};

std::vector<uint32_t>& Source() {
  // A full-screen source of one value, static so it is allocated once, outside the timed copies.
  static std::vector<uint32_t> s(size_t(kW) * kH, 0x123456);
  return s;
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint32_t> dst(size_t(kW) * kH);
  for (auto _ : state) {
    std::memcpy(dst.data(), Source().data(), dst.size() * 4);
    // ClobberMemory keeps the copy from being dropped as unused.
    benchmark::ClobberMemory();
  }
}

void BM_Particles(benchmark::State& state) {
  // Static so the 2,000-particle setup runs once, before the timed loop, and later runs of this
  // benchmark reuse the same scene.
  static TParticleScene s;
  for (auto _ : state) s.Frame();
  // Checked after timing: fewer than 2,000 particles fails the run instead of reporting a cheaper
  // frame.
  if (s.emitter->Particles().size() < kParticles) state.SkipWithError("particles were lost");
}

void BM_FireStep(benchmark::State& state) {
  static TFireScene s;
  TCustomDIBX* target = s.scene->ActiveScreen()->GetDrawSurface();
  for (auto _ : state) {
    s.fire->Step();
    target->ResetClipRect();
    s.fire->Draw();
    benchmark::ClobberMemory();
  }
  // The flame row count after the last timed step.
  state.counters["flame_rows"] = s.fire->FlameRows();
}

}  // namespace

int main(int argc, char** argv) {
  // Called before any benchmark runs, since the scenes are only built inside them.
  RegisterImageComponents();
  // Registered by hand under the names the pairs below use; BM_Memcpy is the reference for both
  // pairs.
  benchmark::RegisterBenchmark("BM_Memcpy", BM_Memcpy);
  benchmark::RegisterBenchmark("BM_Particles", BM_Particles);
  benchmark::RegisterBenchmark("BM_FireStep", BM_FireStep);
  return bench::RunAndReport(argc, argv,
                             {{"effects/particles_2000_step_vs_memcpy", "BM_Particles", "BM_Memcpy"},
                              {"effects/fire_step_vs_memcpy", "BM_FireStep", "BM_Memcpy"}});
}
