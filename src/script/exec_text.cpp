// What the message commands do: type a text-insert command's text into a message window and wait
// for the reader, clear a window, show the history in one, clear the history and the read marks.
// Also where message windows read the text of a text-insert command again from its page file.
#include <list>
#include <memory>

#include "common/cp932.h"
#include "common/error.h"
#include "components/component_context.h"
#include "components/message_window.h"
#include "components/read_marks.h"
#include "data/encodings.h"
#include "data/file_manager.h"
#include "scene/mira_base_list.h"
#include "script/commands.h"
#include "script/message_text.h"
#include "script/page.h"
#include "script/run_eval.h"

namespace mira {

namespace {

TMiraMes* NamedWindow(TCallMan& calls, const TExpr& name) {
  TMiraBaseList* scene = calls.Scene();
  const std::string n = StrOr(calls, name, std::string());
  if (!scene || n.empty()) return nullptr;
  return dynamic_cast<TMiraMes*>(scene->FindControl(n));
}

}  // namespace

void TComTextIns::Begin(TCallMan& calls) {
  blocking_ = IsTrue(calls, block_events);
  window_ = nullptr;
  wait_ = false;
  TMiraMes* w = text.empty() ? nullptr : NamedWindow(calls, window);
  if (!w) return;
  window_ = w;
  TPage* page = calls.CurrentPage();
  const std::string page_name = page ? page->FileName() : std::string();
  const int32_t index = page ? page->IndexOf(this) : 0;
  w->ShowCommandText(page_name, index, IsTrue(calls, read_mark));
  if (w->PageIndex() > 0) w->SetIndex(0);
  wait_ = IsTrue(calls, wait);
  if (wait_) w->WaitForReader();
}

void TComTextIns::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  TMiraBaseList* scene = calls.Scene();
  const bool alive = window_ && scene && scene->IsRegistered(window_) && !scene->IsMarkedForDeletion(window_);
  if (alive && wait_ && static_cast<TMiraMes*>(window_)->WaitingForReader()) {
    calls.SetContinueFlag(0);
    return;
  }
  ++pc;
}

void TComTextIns::SaveState(TStream& s) const {
  WriteStateTag(s);
  TMiraBaseList* scene = window_ ? window_->Owner() : nullptr;
  StreamWriteStr(s, scene && scene->IsRegistered(window_) ? window_->Name() : std::string());
  const uint8_t w = wait_ ? 1 : 0;
  s.WriteBuffer(&w, 1);
  StreamWriteBool(s, blocking_);
}

void TComTextIns::LoadState(TStream& s, TCallMan& calls) {
  const int32_t version = ReadStateTag(s);
  window_ = nullptr;
  if (s.Remaining() < 4) return;
  const int32_t n = StreamReadInt(s);
  if (n < 0 || n > s.Remaining()) return;
  std::string name(size_t(n), '\0');
  if (n > 0) s.ReadBuffer(name.data(), n);
  if (s.Remaining() >= 1) wait_ = StreamReadBool(s);
  if (version >= 100 && s.Remaining() >= 1) blocking_ = StreamReadBool(s);
  TMiraBaseList* scene = calls.Scene();
  if (scene && !name.empty()) window_ = dynamic_cast<TMiraMes*>(scene->FindControl(name));
  // A loaded game waits for the reader again where it was saved.
  if (window_ && wait_) static_cast<TMiraMes*>(window_)->WaitForReader();
}

void TComTextClr::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  if (TMiraMes* w = NamedWindow(calls, component)) w->ClearText();
}

void TComCallHist::Execute(TCallMan& calls, TPage*&, int32_t& pc) {
  ++pc;
  TMiraMes* w = NamedWindow(calls, window);
  TCustomParam* f = Evaluate(calls, first);
  if (!w || !f) return;
  const int32_t from = std::max(f->AsInt(), 0);
  int32_t n = IntOr(calls, count, 1);
  Evaluate(calls, flag);  // the history display flag has no use in this player
  const int32_t entries = MessageHistory().Count();
  if (int64_t(from) + n > entries) n = entries - from;
  if (n > 0) ShowHistory(MessageHistory(), from, n, *w);
}

void TComClrHist::Execute(TCallMan&, TPage*&, int32_t& pc) {
  ++pc;
  MessageHistory().Clear();
}

void TComClrRead::Execute(TCallMan&, TPage*&, int32_t& pc) {
  ++pc;
  ReadList().Clear();
}

// The last four page files asked for stay loaded: a window asks again for the text it shows
// whenever it lays out its pages.
TMessageTextSource MakeMessageTextSource(TVrFileManager& files) {
  auto cache = std::make_shared<std::list<std::unique_ptr<TPage>>>();
  return [cache, &files](const std::string& page_name, int32_t command, std::string& text) -> bool {
    if (page_name.empty()) return false;
    auto it = cache->begin();
    while (it != cache->end() && !SameText((*it)->FileName(), page_name)) ++it;
    if (it != cache->end()) {
      cache->splice(cache->begin(), *cache, it);
    } else {
      auto page = std::make_unique<TPage>();
      try {
        if (!files.Exists(page_name) || page->LoadFromFile(page_name, files) != TPage::LoadResult::Loaded) return false;
      } catch (const EMiraError&) {
        return false;  // a page the game does not have, or a damaged one, gives no text
      }
      cache->push_front(std::move(page));
      if (cache->size() > 4) cache->pop_back();
    }
    const TPage& p = *cache->front();
    if (command < 0 || command >= p.Count()) return false;
    const auto* ins = dynamic_cast<const TComTextIns*>(p.Command(command));
    if (!ins) return false;
    text = ins->text;
    return true;
  };
}

}  // namespace mira
