// The message window's record: a page saved half revealed comes back at the same point without
// a new start event; damaged records are refused without harm; a saved page index that the text
// does not have shows no page.
#include "components/message_window.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/error.h"
#include "data/encodings.h"
#include "scene/mira_base_list.h"

namespace mira {
namespace {

TMiraMes* MakeWindow(TMiraBaseList& scene) {
  TMiraMes* m = scene.New<TMiraMes>();
  m->SetIntProp(PR_WIDTH, 200);
  m->SetIntProp(PR_HEIGHT, 60);
  m->SetIntProp(PR_DELAY, 0);
  m->SetStrProp(PR_ONPLAYSTART, "start.msb");
  return m;
}

TEST(MessageWindow, ASavedHalfRevealedPageGoesOnAfterLoading) {
  TMiraBaseList scene(320, 240);
  TMiraMes* m = MakeWindow(scene);
  m->SetText("<WAIT VALUE=50>abcdef<CLEAR>gh");
  EXPECT_EQ(m->PageCount(), 2);
  m->Update(16);
  m->Update(16);
  EXPECT_EQ(m->GetText(), "");  // nothing is revealed while the start event waits for the script
  scene.EventQueue.Clear();
  for (int i = 0; i < 8; ++i) m->Update(16);
  const std::string half = m->GetText();
  ASSERT_FALSE(half.empty());
  ASSERT_NE(half, "abcdef");
  EXPECT_TRUE(m->GetFlagProp(PR_PLAYING));

  TMemoryStream s;
  m->SaveToStream(s);
  scene.EventQueue.Clear();
  TMiraMes* back = scene.New<TMiraMes>();
  s.SetPosition(0);
  back->LoadFromStream(s, 128);
  EXPECT_EQ(back->GetText(), half);
  EXPECT_EQ(back->PageCount(), 2);
  EXPECT_EQ(back->GetIntProp(PR_INDEX), 0);
  EXPECT_EQ(scene.EventQueue.Count(), 0);  // no start event for a loaded page
  for (int i = 0; i < 40; ++i) back->Update(16);
  EXPECT_EQ(back->GetText(), "abcdef");
  EXPECT_FALSE(back->GetFlagProp(PR_PLAYING) && back->GetPlayState() == 0);

  // Every cut form is refused as damaged data.
  for (int64_t n = 0; n < s.GetSize(); n += 7) {
    TMemoryStream cut;
    cut.Write(s.Memory(), n);
    cut.SetPosition(0);
    TMiraMes* w = scene.New<TMiraMes>();
    EXPECT_THROW(w->LoadFromStream(cut, 128), EDataError) << n;
  }
}

TEST(MessageWindow, AnIndexOutsideTheTextShowsNoPage) {
  TMiraBaseList scene(320, 240);
  TMiraMes* m = MakeWindow(scene);
  m->SetText("ab");
  TMemoryStream s;
  m->SaveToStream(s);
  // The page index sits right after the text: find "ab" and step over the string.
  std::string bytes(reinterpret_cast<const char*>(s.Memory()), size_t(s.GetSize()));
  const size_t at = bytes.rfind(std::string("\x02\0\0\0ab", 6));
  ASSERT_NE(at, std::string::npos);
  for (int32_t index : {5, -7, INT32_MAX}) {
    std::string changed = bytes;
    std::memcpy(&changed[at + 6], &index, 4);
    TMemoryStream in;
    in.Write(changed.data(), int64_t(changed.size()));
    in.SetPosition(0);
    TMiraMes* w = scene.New<TMiraMes>();
    w->LoadFromStream(in, 128);
    EXPECT_EQ(w->GetIntProp(PR_INDEX), -1) << index;
    EXPECT_EQ(w->GetText(), "");
    w->Update(16);
    w->Draw();
  }
}

}  // namespace
}  // namespace mira
