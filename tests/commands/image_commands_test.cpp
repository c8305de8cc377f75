// The creating commands of the image components, which measure themselves before Left is set.
#include "command_game.h"
#include "components/custom_image.h"
#include "components/custom_images.h"
#include "components/register.h"
#include "components/rime_collection.h"
#include "images/rime_encoder.h"

namespace mira::test {
namespace {

TEST(ImageCommands, CreatorsMakeImageComponentsThatKnowTheirSizeAtOnce) {
  RegisterImageComponents();
  Game g(Pages{{"start.msb", R"(
ImgNew name="pic", source="a.rim", left=5, top=4, delay=wait * 2
BoxNew name="box", width=8, height=6, color=$FF0000
[stop] Wait
)"}});
  RimeFileSpec f;
  RimeLayerSpec l;
  l.data = Rows24(std::vector<uint32_t>(10 * 6, 0x123456), 10, 6);
  RimeFrameSpec fr;
  fr.width = 10;
  fr.height = 6;
  fr.layers = {l};
  f.frames = {fr};
  g.dir.Write("a.rim", EncodeRime(f));
  RimeCollection().SetFiles(g.files);
  g.vars.NewVariable("wait", PT_INT)->Value()->SetInt(20);
  g.Start();
  g.calls->RunFrame();  // no scene update yet: the size comes from the creation itself
  auto* pic = dynamic_cast<TMiraCustomImage*>(g.scene.FindObject("pic"));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->Width(), 10);
  EXPECT_EQ(pic->Height(), 6);
  EXPECT_EQ(pic->Left(), 5);
  // The set keeps its own copy of the delay expression, evaluated by the set itself.
  auto* set = dynamic_cast<TMiraCustomImages*>(pic);
  ASSERT_NE(set, nullptr);
  ASSERT_NE(set->LastFrameWait(), nullptr);
  EXPECT_EQ(set->LastFrameWait()->Count(), 2u);
  TMiraObject* box = g.scene.FindObject("box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetCompoType(), LT_BOX);
  g.scene.Reset();
  RimeCollection().SetFiles(VrFileManager());  // the game's file manager goes with this test
}

}  // namespace
}  // namespace mira::test
