// Text entry: the caret and selection over CP932 text, cleaning and the length limit, the keys,
// clicks and drags of the edit and the memo with what the script hears of them, the clipboard,
// composition, the record, and the picture drawn over the presented one (never into the scene).
#include "component_fixture.h"
#include "components/edit.h"
#include "components/text_entry_host.h"
#include "components/text_entry_model.h"
#include "components/text_entry_view.h"
#include "platform/clipboard.h"
#include "text/font_pixel.h"
#include "text/glyph_test_source.h"

namespace mira::test {

namespace {

// "あ" and "い" in CP932; "表" has the trail byte 0x5C.
const std::string kA = "\x82\xA0", kI = "\x82\xA2", kHyo = "\x95\x5C";

TEST(TextEntryModel, CaretStepsOverWholeCharacters) {
  TTextEntryModel m(true);
  m.SetText("a" + kA + "b\r\n" + kI);  // a=0, あ=1..2, b=3, CR LF=4..5, い=6..7
  std::vector<size_t> forward, back;
  for (size_t p = 0, i = 0; i < 6; ++i) forward.push_back(p = m.NextPos(p));
  for (size_t p = 8, i = 0; i < 6; ++i) back.push_back(p = m.PrevPos(p));
  EXPECT_EQ(forward, (std::vector<size_t>{1, 3, 4, 6, 8, 8}));
  EXPECT_EQ(back, (std::vector<size_t>{6, 4, 3, 1, 0, 0}));
  // A position inside a character stands on its start: never on a trail byte, never inside CR LF.
  struct Case {
    size_t pos, snapped;
  };
  for (const Case& c : {Case{2, 1}, Case{5, 4}, Case{7, 6}, Case{99, 8}}) EXPECT_EQ(m.Snap(c.pos), c.snapped) << c.pos;
  m.SetCaret(2, false);
  EXPECT_EQ(m.Caret(), 1u);
  EXPECT_EQ(m.LineStart(7), 6u);
  EXPECT_EQ(m.LineEnd(0), 4u);
  // A trail byte that looks like a delimiter or a letter is still part of its character.
  m.SetText(kHyo + "\\");
  EXPECT_EQ(m.NextPos(0), 2u);
  EXPECT_EQ(m.PrevPos(3), 2u);
}

TEST(TextEntryModel, InsertCleansByKind) {
  struct Case {
    bool memo;
    std::string typed, text;
  };
  const Case cases[] = {
      {false, "a\r\nb", "a"},                          // one line: up to the first break
      {false, "x\ty\x01z", "xyz"},                     // control characters left out
      {false, kA + "\x82", kA},                        // a lead byte without its trail byte
      {false, "\x82" " " + kI, " " + kI},              // ... before a blank, which is no trail byte
      {true, "a\nb\rc\r\nd", "a\r\nb\r\nc\r\nd"},      // breaks written CR LF
      {true, "x\ty", "x\ty"},                          // a memo keeps tabs
  };
  for (const Case& c : cases) {
    TTextEntryModel m(c.memo);
    m.Insert(c.typed);
    EXPECT_EQ(m.Text(), c.text) << c.typed;
    EXPECT_EQ(m.Caret(), c.text.size());
  }
}

TEST(TextEntryModel, DeletionAndSelection) {
  TTextEntryModel m(true);
  m.Insert("a" + kA + "\r\n" + kI);
  m.DeleteBack();  // い
  EXPECT_EQ(m.Text(), "a" + kA + "\r\n");
  m.DeleteBack();  // the break as a whole
  EXPECT_EQ(m.Text(), "a" + kA);
  m.SetCaret(0, false);
  m.DeleteForward();
  EXPECT_EQ(m.Text(), kA);
  m.SetText("abc" + kA + "d");
  m.SetCaret(1, false);
  m.SetCaret(5, true);
  EXPECT_EQ(m.SelectedText(), "bc" + kA);
  m.SetCaret(4, true);  // inside あ: its start
  EXPECT_EQ(m.SelectedText(), "bc");
  m.Insert(kI);
  EXPECT_EQ(m.Text(), "a" + kI + kA + "d");
  m.SelectAll();
  EXPECT_TRUE(m.DeleteBack());
  EXPECT_EQ(m.Text(), "");
  EXPECT_FALSE(m.DeleteBack());
}

// The limit holds for typing and for scripts, and is never reached by half a character.
TEST(TextEntryModel, LengthLimit) {
  const size_t max = TTextEntryModel::kMaxBytes;
  TTextEntryModel m(false);
  m.SetText(std::string(max - 1, 'a'));
  EXPECT_FALSE(m.Insert(kA));  // two bytes do not fit into one
  EXPECT_EQ(m.Text().size(), max - 1);
  EXPECT_TRUE(m.Insert("b" + kA));  // at the caret, the start: "b" fits, "あ" not
  EXPECT_EQ(m.Text().size(), max);
  EXPECT_EQ(m.Text().front(), 'b');
  std::string script = std::string(max - 1, 'x') + kA + "tail";
  m.SetText(script);
  EXPECT_EQ(m.Text(), std::string(max - 1, 'x'));
  TTextEntryModel memo(true);
  memo.SetText(std::string(max - 1, 'x'));
  memo.Insert("\n");  // a break is two bytes
  EXPECT_EQ(memo.Text().size(), max - 1);
}

class TextEntryTest : public ComponentTest {
 public:
  static constexpr int32_t kAdvance = 8;
  TextEntryTest() {
    RegisterValueControls();
    auto source = std::make_unique<TTestGlyphSource>();
    for (char c = 'a'; c <= 'z'; ++c) source->Box(uint16_t(c), 6, 8, 64, 1, 4, kAdvance);
    source->Box(0x82A0, 14, 12, 64, 1, 2, 2 * kAdvance);
    source->Box(0x82A2, 14, 12, 64, 1, 2, 2 * kAdvance);
    source->Box('?', 6, 8, 64, 1, 4, kAdvance);
    glyphs = std::make_unique<TFontPixelManager>(std::move(source));
    TTextEntryView::SetGlyphs(glyphs.get());
  }
  ~TextEntryTest() override {
    TTextEntryView::SetGlyphs(nullptr);
    for (int32_t vk : {16, 17}) TextEntries().KeyUp(vk);
  }
  template <typename T = TMiraEdit>
  T* Entry(const std::string& name, int32_t left, int32_t top, int32_t w, int32_t h) {
    T* e = Make<T>(name);
    e->SetIntProp(PR_FONTHEIGHT, 16);
    e->SetIntProp(PR_LEFT, left);
    e->SetIntProp(PR_TOP, top);
    e->SetIntProp(PR_WIDTH, w);
    e->SetIntProp(PR_HEIGHT, h);
    e->SetStrProp(PR_ONNOTIFY, "n");
    return e;
  }
  void Keys(std::initializer_list<int32_t> vks) {
    for (int32_t vk : vks) {
      TextEntries().KeyDown(scene, vk);
      TextEntries().KeyUp(vk);
    }
  }
  // "code:text" of every OnNotify queued, then the queue emptied.
  std::vector<std::string> Notes() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < scene.EventQueue.Count(); ++i)
      if (scene.EventQueue[i].Code == PR_ONNOTIFY)
        out.push_back(scene.EventQueue[i].Args.at(0) + ":" + scene.EventQueue[i].Args.at(1));
    scene.EventQueue.Clear();
    return out;
  }
  std::unique_ptr<TFontPixelManager> glyphs;
};

TEST_F(TextEntryTest, KeysEditAndPostOnNotifyWithTheTextBefore) {
  TMiraEdit* e = Entry("e", 4, 4, 50, 16);
  EXPECT_TRUE(e->HasKeyboard());  // placed and shown, it takes the keyboard
  EXPECT_EQ(scene.Focus(), e);
  TextEntries().Text(scene, "ab\xE3\x81\x82");  // "abあ" committed
  EXPECT_EQ(e->GetStrProp(PR_TEXT), "ab" + kA);
  Keys({37, 8, 13, 27, 36, 46});  // Left, Backspace, Return, Escape, Home, Delete
  EXPECT_EQ(e->GetStrProp(PR_TEXT), kA);
  EXPECT_EQ(Notes(), (std::vector<std::string>{"37:ab" + kA, "8:ab" + kA, "13:a" + kA, "27:a" + kA, "36:a" + kA,
                                               "46:a" + kA}));
  // Shift+Left selects whole characters; typing replaces the selection.
  TextEntries().KeyDown(scene, 35);
  TextEntries().KeyDown(scene, 16);
  Keys({37});
  TextEntries().KeyUp(16);
  EXPECT_EQ(e->Model().SelectedText(), kA);
  TextEntries().Text(scene, "z");
  EXPECT_EQ(e->GetStrProp(PR_TEXT), "z");
  // Read-only: the caret moves, the text stays, and the event still comes.
  e->SetFlagProp(PR_READONLY, true);
  Notes();
  Keys({8});
  TextEntries().Text(scene, "q");
  EXPECT_EQ(e->GetStrProp(PR_TEXT), "z");
  EXPECT_EQ(Notes(), (std::vector<std::string>{"8:z"}));
  // Paused: no keyboard at all; the keys go to the scene.
  e->SetFlagProp(PR_PAUSED, true);
  EXPECT_FALSE(TextEntries().KeyDown(scene, 65));
  EXPECT_TRUE(Notes().empty());
}

TEST_F(TextEntryTest, MemoLinesReturnAndVerticalMoves) {
  TMiraMemo* m = Entry<TMiraMemo>("m", 0, 0, 60, 40);  // text width 60 - 2 - 16 = 42: five letters a row
  TextEntries().Text(scene, "abc");
  Keys({13});
  TextEntries().Text(scene, "d");
  EXPECT_EQ(m->GetStrProp(PR_TEXT), "abc\r\nd");
  Keys({38});  // Up keeps the x: after "a"
  EXPECT_EQ(m->Model().Caret(), 1u);
  Keys({35});  // End of the row
  EXPECT_EQ(m->Model().Caret(), 3u);
  Keys({40, 40});  // Down to the last row, then to the end
  EXPECT_EQ(m->Model().Caret(), 6u);
  // A long line wraps after its last blank; Home and End stay in the row.
  m->SetStrProp(PR_TEXT, "ab cdefg");
  Keys({17, 35});
  TextEntries().KeyUp(17);
  Keys({36});
  EXPECT_EQ(m->Model().Caret(), 3u);
  Keys({35});
  EXPECT_EQ(m->Model().Caret(), 8u);
  EXPECT_EQ(m->GetIntProp(PR_HALIGN), 0);
  m->SetIntProp(PR_HALIGN, 1);
  EXPECT_EQ(m->GetIntProp(PR_HALIGN), 1);
  TMiraEdit* e = Entry("e", 0, 50, 40, 16);
  e->SetIntProp(PR_HALIGN, 1);  // an edit has no alignment
  EXPECT_EQ(e->GetIntProp(PR_HALIGN), 0);
}

// Copy and paste through the clipboard as UTF-8 with LF; what CP932 lacks pastes as one '?'.
TEST_F(TextEntryTest, ClipboardConvertsBetweenUtf8AndCp932) {
  TMiraMemo* m = Entry<TMiraMemo>("m", 0, 0, 60, 40);
  m->SetStrProp(PR_TEXT, kA + "\r\nb");
  TextEntries().KeyDown(scene, 17);
  Keys({'A', 'C'});
  std::string clip;
  ASSERT_TRUE(platform::GetClipboardText(clip));
  EXPECT_EQ(clip, "\xE3\x81\x82\nb");
  Keys({'X'});
  EXPECT_EQ(m->GetStrProp(PR_TEXT), "");
  platform::SetClipboardText("x\xF0\x9F\x98\x80" "\xE3\x81\x84\ny");
  Keys({'V'});
  TextEntries().KeyUp(17);
  EXPECT_EQ(m->GetStrProp(PR_TEXT), "x?" + kI + "\r\ny");
  // Committed text is converted the same way.
  TextEntries().Text(scene, "\xC3\xA9");
  EXPECT_EQ(m->GetStrProp(PR_TEXT), "x?" + kI + "\r\ny?");
}

TEST_F(TextEntryTest, ClicksAndDragsPlaceTheCaretAndStayOffTheScene) {
  TMiraEdit* a = Entry("a", 10, 10, 60, 16);
  TMiraEdit* b = Entry("b", 10, 30, 60, 16);
  a->SetStrProp(PR_TEXT, "abcdef");
  EXPECT_TRUE(b->HasKeyboard());  // the entry placed last took it
  // x = 10 + 1 (margin) + 8 per letter: a press at 29 is nearest to after "ab".
  EXPECT_TRUE(TextEntries().MouseDown(scene, 29, 12, true));
  EXPECT_TRUE(a->HasKeyboard());
  EXPECT_EQ(scene.Focus(), a);
  EXPECT_EQ(a->Model().Caret(), 2u);
  TextEntries().MouseMove(52, 12);
  EXPECT_TRUE(TextEntries().MouseUp(true));
  EXPECT_EQ(a->Model().SelectedText(), "cde");
  // Outside every entry the scene gets the click; the entry keeps the keyboard.
  EXPECT_FALSE(TextEntries().MouseDown(scene, 5, 40, true));
  EXPECT_FALSE(TextEntries().MouseUp(true));
  EXPECT_TRUE(a->HasKeyboard());
  // Hidden, it neither takes clicks nor keeps the keyboard.
  a->SetVisible(false);
  EXPECT_FALSE(a->HasKeyboard());
  EXPECT_FALSE(TextEntries().MouseDown(scene, 29, 12, true));
}

// Composed text shows at the caret but is not the text until committed; keys meanwhile belong to
// the input method and reach neither the entry nor the scene.
TEST_F(TextEntryTest, CompositionStaysOutOfTheText) {
  TMiraEdit* e = Entry("e", 0, 0, 60, 16);
  e->SetStrProp(PR_TEXT, "ab");
  TextEntries().Compose(scene, "\xE3\x81\x84");
  EXPECT_EQ(e->GetStrProp(PR_TEXT), "ab");
  EXPECT_EQ(e->Composition(), kI);
  EXPECT_TRUE(TextEntries().KeyDown(scene, 13));
  TextEntries().KeyUp(13);
  EXPECT_TRUE(Notes().empty());
  TextEntries().Text(scene, "\xE3\x81\x84");
  EXPECT_EQ(e->GetStrProp(PR_TEXT), kI + "ab");
  EXPECT_EQ(e->Composition(), "");
}

TEST_F(TextEntryTest, HeldKeysRepeat) {
  TMiraEdit* e = Entry("e", 0, 0, 60, 16);
  e->SetStrProp(PR_TEXT, "abcdefgh");
  TextEntries().KeyDown(scene, 46);
  for (int i = 0; i < 25; ++i) TextEntries().Step(16);  // 400 ms: the press, then at 300, 350 and 400 ms
  TextEntries().KeyUp(46);
  TextEntries().Step(100);
  EXPECT_EQ(e->GetStrProp(PR_TEXT), "efgh");
  EXPECT_EQ(Notes().size(), 4u);
  // A window that goes to the background lets go of the key: it repeats no more.
  TextEntries().KeyDown(scene, 46);
  TextEntries().Deactivate();
  TextEntries().Step(1000);
  EXPECT_EQ(e->GetStrProp(PR_TEXT), "fgh");
}

// The entry is drawn over the presented picture: the scene's own surface never shows it.
TEST_F(TextEntryTest, DrawnOverThePictureNotIntoTheScene) {
  TMiraEdit* e = Entry("e", 8, 8, 40, 16);
  e->SetIntProp(PR_COLOR, 0x0000FF);  // red, as a Windows colour
  e->SetStrProp(PR_TEXT, "a");
  EXPECT_TRUE(Shown() == Background());
  TDIBX picture;
  picture.SetSize(kW, kH, 32);
  picture.Fill(0);
  TextEntries().Draw(scene, picture, Rect(0, 0, kW, kH));
  EXPECT_EQ(picture.GetPixel(7, 8) & 0xFFFFFF, 0u);
  EXPECT_EQ(picture.GetPixel(47, 23) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(picture.GetPixel(48, 8) & 0xFFFFFF, 0u);
  EXPECT_EQ(picture.GetPixel(11, 20) & 0xFFFFFF, 0u);  // ink of "a" (x 10..15 from y 18)
  EXPECT_EQ(picture.GetPixel(11, 12) & 0xFFFFFF, 0xFF0000u);
  // A script's text leaves the caret at the start: x = 8 + 1.
  EXPECT_EQ(picture.GetPixel(9, 12) & 0xFFFFFF, 0u);
  EXPECT_EQ(picture.GetPixel(10, 12) & 0xFFFFFF, 0xFF0000u);
  // A clip draws only inside it.
  picture.Fill(0);
  TextEntries().Draw(scene, picture, Rect(30, 0, kW, kH));
  EXPECT_EQ(picture.GetPixel(29, 12) & 0xFFFFFF, 0u);
  EXPECT_EQ(picture.GetPixel(30, 12) & 0xFFFFFF, 0xFF0000u);
  // An entry far wider than the picture draws what the picture holds of it (it once asked for a
  // strip of its whole width).
  e->SetIntProp(PR_WIDTH, 1644167156);
  picture.Fill(0);
  TextEntries().Draw(scene, picture, Rect(0, 0, kW, kH));
  EXPECT_EQ(picture.GetPixel(kW - 1, 12) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(picture.GetPixel(11, 20) & 0xFFFFFF, 0u);
  e->SetIntProp(PR_WIDTH, 40);
  // A zoomed view places and sizes the entry by its zoom.
  scene.ViewScale = 200;
  EXPECT_EQ(e->PanelRect(), Rect(16, 16, 96, 48));
}

TEST_F(TextEntryTest, RecordKeepsTextAndSettings) {
  TMiraMemo* m = Entry<TMiraMemo>("m", 3, 4, 60, 40);
  m->SetStrProp(PR_TEXT, "a" + kA + "\r\nb");
  m->SetStrProp(PR_FONTNAME, "Face");
  m->SetIntProp(PR_FONTHEIGHT, -20);
  m->SetIntProp(PR_FONTSTYLE, 16 + 5);
  m->SetIntProp(PR_FONTCOLOR, 0x123456);
  m->SetIntProp(PR_COLOR, 0x654321);
  m->SetIntProp(PR_HALIGN, 2);
  m->SetFlagProp(PR_READONLY, true);
  m->SetFlagProp(PR_PAUSED, true);
  EXPECT_EQ(m->GetIntProp(PR_FONTHEIGHT), 20);
  EXPECT_EQ(m->GetIntProp(PR_FONTSTYLE), 5);
  EXPECT_TRUE(m->GetFlagProp(PR_HANDLEKEY));
  const std::vector<uint8_t> bytes = Saved(scene);
  TMiraBaseList loaded(kW, kH);
  Load(loaded, bytes);
  auto* n = dynamic_cast<TMiraMemo*>(loaded.FindObject("m"));
  ASSERT_NE(n, nullptr);
  for (int32_t p : {PR_LEFT, PR_TOP, PR_WIDTH, PR_HEIGHT, PR_FONTHEIGHT, PR_FONTSTYLE, PR_FONTCOLOR, PR_COLOR, PR_HALIGN})
    EXPECT_EQ(n->GetIntProp(p), m->GetIntProp(p)) << p;
  for (int32_t p : {PR_TEXT, PR_FONTNAME, PR_ONNOTIFY}) EXPECT_EQ(n->GetStrProp(p), m->GetStrProp(p)) << p;
  for (int32_t p : {PR_READONLY, PR_PAUSED}) EXPECT_EQ(n->GetFlagProp(p), m->GetFlagProp(p)) << p;
  EXPECT_TRUE(n->NativeVisible());
  ExpectCutsLoadOrAreRefused(bytes, 3);
}

}  // namespace
}  // namespace mira::test
