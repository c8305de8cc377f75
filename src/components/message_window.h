// The message window: tagged text laid out into pages, one page shown at a time and revealed over
// time, with events when a page starts, while it plays, on EVENT tags, on link clicks and when it
// is complete. Text from the script's text-insert commands is kept as references (script page,
// command index) and read again from the page files; the pages it shows feed the message history
// and the read marks.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "components/message_history.h"
#include "scene/mira_control.h"
#include "text/markup_word.h"
#include "text/text_page.h"

namespace mira {

// The references a window's text is built from: text-insert commands (simple history entries and
// scripts) or entries of the detailed history.
struct TMiraNewMesData {
  struct Reference {
    std::string page_name;
    int32_t command_index = 0, page_number = 0, width = 0, height = 0;
  };
  std::vector<Reference> references;
  TMiraHistData history;
  bool Empty() const { return references.empty() && history.items.empty(); }
};

// Lines of a text, split at CR LF, CR or LF.
std::vector<std::string> SplitMessageLines(const std::string& text);

class TMiraMes : public TMiraControl {
 public:
  explicit TMiraMes(TMiraBaseList* scene);
  ~TMiraMes() override;
  uint8_t GetCompoType() const override { return LT_MES; }

  int32_t GetIntProp(int32_t index) const override;
  void SetIntProp(int32_t index, int32_t value) override;
  bool GetFlagProp(int32_t index) const override;
  void SetFlagProp(int32_t index, bool value) override;
  std::string GetStrProp(int32_t index) const override;
  void SetStrProp(int32_t index, const std::string& value) override;

  // PR_TEXT: the literal text, laid out and shown from its first page.
  void SetText(const std::string& text);
  // The shown page's revealed text (empty when none).
  std::string GetText() const;

  // The text of one text-insert command of a script page; read tracking records its pages as
  // read (mode 1) when on.
  void ShowCommandText(const std::string& page_name, int32_t command_index, bool read_tracking);
  // Clears the text and the read tracking.
  void ClearText();
  void AddReference(const TMiraNewMesData::Reference& r) { mes_data_.references.push_back(r); }
  void ClearReferences() {
    mes_data_.references.clear();
    mes_data_.history = {};
  }
  TMiraNewMesData& MesData() { return mes_data_; }
  void SetMode(uint8_t mode) { mode_ = mode; }
  void SetHistoryOffset(int32_t y) { history_offset_ = y; }
  void Rebuild(bool post_start);
  void SetIndex(int32_t i);
  void ForceIndex(int32_t i) { page_index_ = i; }
  int32_t PageCount() const { return int32_t(pages_.size()); }
  int32_t PageIndex() const { return page_index_; }
  // A page is shown and it is not the last one, or it is still revealing.
  bool Playing() const;
  // 0 while the shown page reveals, 2 otherwise.
  int32_t GetPlayState() const { return Revealing() ? 0 : 2; }

  // The reader's part: a script that waits on this window stays until every page has been
  // revealed and the reader has clicked or pressed a key after the last one. A click or key while
  // a page reveals shows the rest of it at once; one on a complete page that is not the last
  // moves to the next page.
  void WaitForReader() { reader_wait_ = true; }
  bool WaitingForReader() const { return reader_wait_ && page_index_ >= 0 && page_index_ < PageCount(); }

  bool Update(int32_t frame_ms) override;
  void Draw() override;
  void LButtonDown() override;
  void MouseMove() override;
  void MouseLeave(TMiraControl* next) override;
  void KeyDownEvent() override;
  TMiraControl* HitTest(TPoint p, uint32_t mask) override;
  void SaveToStream(TStream& s) const override;
  void LoadFromStream(TStream& s, int32_t version) override;

 private:
  class TImages;
  // A word of its own for every piece of a page built from several references.
  struct Piece {
    std::unique_ptr<TTpWord> word;
    std::vector<std::unique_ptr<TWdPage>> pages;
    int32_t page = 0, y = 0;
  };

  void SetupWord(TTpWord& w);
  void StartPage();
  void LayOutText(const std::vector<std::string>& lines, int32_t first, int32_t last);
  void BuildPages();
  void BuildPieces(bool from_history);
  void RecordOutgoingPage();
  void RestartShownPage(bool keep_alpha);
  void Relayout(bool keep_reveal);
  void MarkRelayout(bool keep_reveal);
  void Place(TTpWord& w, int32_t dy);
  void PushChanged(TWdPage& p);
  bool Revealing() const;
  TWdPage* ShownPage() const;
  void ReaderInput();
  void PostNotify(const std::string& text);
  bool CommandText(const std::string& page_name, int32_t command_index, std::vector<std::string>& lines) const;

  std::unique_ptr<TImages> images_;
  TTpWord word_;
  std::vector<std::unique_ptr<TWdPage>> pages_;
  std::vector<Piece> pieces_;  // a page stacked from several references (history view)
  int32_t page_index_ = -1;
  int32_t scroll_y_ = 0;
  int32_t reserved_int_ = 0;
  std::string reserved_str_[3];
  std::string on_playing_, on_play_start_, on_play_end_, on_link_, on_notify_;
  bool paused_ = false, text_paused_ = false;
  int32_t text_delay_rate_ = 256;
  int32_t delay_ = 0;
  uint8_t mode_ = 0;
  int32_t command_index_ = 0;
  std::string page_name_;
  TMiraNewMesData mes_data_;
  std::string text_;
  int32_t start_delay_ = 0;
  std::string on_idle_;
  bool continuous_ = false;
  int32_t history_offset_ = 0;
  bool capture_link_ = false;
  bool relayout_pending_ = false, keep_reveal_state_ = false;
  bool reader_wait_ = false, reader_input_ = false;
  bool collect_notify_ = false;
  std::vector<std::string> held_notify_;
};

// Shows history entries start .. start + count - 1 in a window ("CallHist"): the simple kind as
// the references of those entries, the detailed kind as the entries covering that pixel range.
void ShowHistory(TMiraNewHistory& history, int32_t start, int32_t count, TMiraMes& window);

}  // namespace mira
