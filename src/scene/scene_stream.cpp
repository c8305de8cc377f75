// The scene's part of a game save: size, active screen, both screens with every control below
// them, the non-visual components, the event queue and the focus.
#include "common/error.h"
#include "data/encodings.h"
#include "data/stream.h"
#include "scene/mira_base_list.h"

namespace mira {

namespace {

// A saved scene larger than this is taken as damaged rather than allocated.
constexpr int64_t kMaxScenePixels = int64_t(4096) * 4096;
// A saved event: handler, target name, code, mark and argument count.
constexpr int64_t kMinEventBytes = 4 + 4 + 1 + 1 + 4;
// A saved component: kind byte, name, priority.
constexpr int64_t kMinObjectBytes = 1 + 4 + 4;

uint8_t ReadByte(TStream& s) {
  uint8_t b = 0;
  s.Read(&b, 1);
  return b;
}

void WriteByte(TStream& s, uint8_t b) { s.Write(&b, 1); }

bool SavedAtTopLevel(const TMiraBaseList& scene, TMiraObject* o) {
  return !o->AsControl() && !scene.IsMarkedForDeletion(o) && o->GetCompoType() != LT_NONE &&
         !IsSystemName(o->Name());
}

}  // namespace

void TMiraBaseList::SaveToStream(TStream& s) const {
  StreamWriteInt(s, width_);
  StreamWriteInt(s, height_);
  StreamWriteInt(s, active_index_);
  Screen(0)->SaveToStream(s);
  Screen(1)->SaveToStream(s);
  int32_t n = 0;
  for (TMiraObject* o : objects_) n += SavedAtTopLevel(*this, o) ? 1 : 0;
  StreamWriteInt(s, n);
  for (TMiraObject* o : objects_) {
    if (!SavedAtTopLevel(*this, o)) continue;
    WriteByte(s, o->GetCompoType());
    o->SaveToStream(s);
  }
  StreamWriteInt(s, EventQueue.Count());
  for (int32_t i = 0; i < EventQueue.Count(); ++i) {
    const TTimerData& e = EventQueue[i];
    StreamWriteStr(s, e.Handler);
    StreamWriteStr(s, e.Target && IsRegistered(e.Target) ? e.Target->Name() : std::string());
    WriteByte(s, e.Code);
    StreamWriteInt(s, e.RunMark);
    StreamWriteStrArray(s, e.Args);
  }
  StreamWriteStr(s, focus_ ? focus_->Name() : std::string());
}

// A load that fails part-way leaves an empty scene rather than half of one.
void TMiraBaseList::LoadFromStream(TStream& s, int32_t version) {
  try {
    LoadScene(s, version);
  } catch (...) {
    load_depth = 0;
    Reset();
    throw;
  }
}

void TMiraBaseList::LoadScene(TStream& s, int32_t version) {
  Reset();
  load_depth = 0;
  SetSize(8, 8);
  const int32_t w = StreamReadInt(s), h = StreamReadInt(s);
  if (w < 0 || h < 0 || int64_t(w) * h > kMaxScenePixels)
    throw EDataError("データが壊れています: 画面の大きさ " + std::to_string(w) + " x " + std::to_string(h));
  SetSize(w, h);
  active_index_ = StreamReadInt(s) & 1;
  Screen(0)->LoadFromStream(s, version);
  Screen(1)->LoadFromStream(s, version);
  // The screens keep their own names and size whatever the record says.
  for (int i = 0; i < 2; ++i) {
    Screen(i)->StoreName(ScreenName(i));
    Screen(i)->SetBounds(0, 0, width_, height_);
    Screen(i)->AddFullDirtyRect();
  }
  const int32_t n = StreamReadCount(s, kMinObjectBytes);
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t kind = ReadByte(s);
    TMiraObject* o = CreateByKind(kind);
    if (!o || o->AsControl()) {
      if (o) Free(o);
      throw EDataError("データが壊れています: 部品の種類 " + std::to_string(kind) + " は読めません");
    }
    o->LoadFromStream(s, version);
  }
  LoadEvents(s, version);
  if (version > 118) {
    TMiraControl* f = FindControl(StreamReadStr(s));
    if (f && f != ActiveScreen() && f != InactiveScreen()) {
      focus_ = f;
      f->FocusGained();
      refocus_requested_ = false;
    }
  }
}

void TMiraBaseList::LoadEvents(TStream& s, int32_t version) {
  const int32_t n = StreamReadCount(s, kMinEventBytes);
  for (int32_t i = 0; i < n; ++i) {
    TTimerData e;
    e.Handler = StreamReadStr(s);
    const std::string target = StreamReadStr(s);
    e.Target = target.empty() ? nullptr : FindObject(target);
    e.Code = ReadByte(s);
    e.RunMark = version <= 113 ? (ReadByte(s) != 0 ? 1 : 0) : StreamReadInt(s);
    e.Args = StreamReadStrArray(s);
    EventQueue.Append(std::move(e));
  }
}

}  // namespace mira
