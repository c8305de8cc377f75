// The saved record of a control: the object part, the control's fields, then its children.
#include "common/error.h"
#include "data/encodings.h"
#include "data/stream.h"
#include "scene/mira_base_list.h"
#include "scene/mira_control.h"

namespace mira {

namespace {

// The fewest bytes a saved child can take (kind byte and the oldest control record), so that a
// damaged count cannot promise more children than the data holds.
constexpr int64_t kMinChildBytes = 1 + 4 + 4 + 6 * 4 + 1 + 1 + 4 + 16 + 1 + 4 + 8 * 4 + 4;

// Writes the four edges in the order ReadRect reads them: Left, Top, Right, Bottom.
void WriteRect(TStream& s, const TRect& r) {
  StreamWriteInt(s, r.Left);
  StreamWriteInt(s, r.Top);
  StreamWriteInt(s, r.Right);
  StreamWriteInt(s, r.Bottom);
}

TRect ReadRect(TStream& s) {
  TRect r;
  r.Left = StreamReadInt(s);
  r.Top = StreamReadInt(s);
  r.Right = StreamReadInt(s);
  r.Bottom = StreamReadInt(s);
  return r;
}

// One raw byte, used for the kind code and for ignore_mouse_, so the value keeps its 0..255 range.
uint8_t ReadByte(TStream& s) {
  uint8_t b = 0;
  s.Read(&b, 1);
  return b;
}

void WriteByte(TStream& s, uint8_t b) { s.Write(&b, 1); }

// WriteChildren applies this same test when counting and when writing, so the stored count equals
// the records that follow.
bool Saved(const TMiraControl* c) {
  return c->GetCompoType() != LT_NONE && !IsSystemName(c->Name()) &&
         !(c->Owner() && c->Owner()->IsMarkedForDeletion(c));
}

// Keeps the nesting depth of a load in bounds: every record may hold children.
struct TDepthGuard {
  int32_t& depth;
  explicit TDepthGuard(int32_t& d) : depth(d) {
    if (++depth > TMiraBaseList::kMaxLoadDepth) {
      // A constructor that throws gets no destructor call, so the increment is undone here before
      // the throw.
      --depth;
      throw EDataError("データが壊れています: 入れ子が深すぎます");
    }
  }
  ~TDepthGuard() { --depth; }
};

}  // namespace

// Always writes the newest layout, clip fields and key handlers included; the field order must
// stay in step with LoadFromStream, which skips the blocks older versions lack.
void TMiraControl::SaveToStream(TStream& s) const {
  TMiraComponent::SaveToStream(s);
  for (int32_t v : {left_, top_, width_, height_, offset_x_, offset_y_}) StreamWriteInt(s, v);
  StreamWriteBool(s, pos_zoomed_);
  for (int32_t v : {clip_left_, clip_top_, clip_width_, clip_height_}) StreamWriteInt(s, v);
  StreamWriteBool(s, ani_paused_);
  StreamWriteBool(s, visible_);
  StreamWriteInt(s, color_);
  WriteRect(s, reserved_);
  WriteByte(s, ignore_mouse_);
  StreamWriteStr(s, cursor_);
  StreamWriteStr(s, on_mouse_move_);
  StreamWriteStr(s, on_mouse_in_);
  for (const std::string* h : {&on_mouse_out_, &on_lbtn_down_, &on_lbtn_up_, &on_rbtn_down_, &on_rbtn_up_,
                               &on_wheel_down_, &on_wheel_up_})
    StreamWriteStr(s, *h);
  StreamWriteBool(s, handle_key_);
  for (const std::string* h : {&on_key_down_, &on_key_up_, &on_key_repeat_, &on_focus_in_, &on_focus_out_})
    StreamWriteStr(s, *h);
  // Children come last, each a full record with its own children, so the format nests.
  WriteChildren(s);
}

void TMiraControl::WriteChildren(TStream& s) const {
  int32_t n = 0;
  for (const TMiraControl* c : children_) n += Saved(c) ? 1 : 0;
  StreamWriteInt(s, n);
  for (const TMiraControl* c : children_) {
    if (!Saved(c)) continue;
    // The kind byte lets ReadChildren pick the class through CreateByKind before the record is
    // read.
    WriteByte(s, c->GetCompoType());
    c->SaveToStream(s);
  }
}

void TMiraControl::LoadFromStream(TStream& s, int32_t version) {
  TMiraComponent::LoadFromStream(s, version);
  left_ = StreamReadInt(s);
  top_ = StreamReadInt(s);
  width_ = StreamReadInt(s);
  height_ = StreamReadInt(s);
  offset_x_ = StreamReadInt(s);
  offset_y_ = StreamReadInt(s);
  pos_zoomed_ = StreamReadBool(s);
  // Versions up to 103 lack the clip block and ani_paused_, which then keep the values they
  // already held; likewise on_mouse_in_ up to 101 and the key fields up to 117.
  if (version > 103) {
    clip_left_ = StreamReadInt(s);
    clip_top_ = StreamReadInt(s);
    clip_width_ = StreamReadInt(s);
    clip_height_ = StreamReadInt(s);
    ani_paused_ = StreamReadBool(s);
  }
  visible_ = StreamReadBool(s);
  color_ = StreamReadInt(s);
  reserved_ = ReadRect(s);
  ignore_mouse_ = ReadByte(s);
  cursor_ = StreamReadStr(s);
  on_mouse_move_ = StreamReadStr(s);
  if (version > 101) on_mouse_in_ = StreamReadStr(s);
  for (std::string* h : {&on_mouse_out_, &on_lbtn_down_, &on_lbtn_up_, &on_rbtn_down_, &on_rbtn_up_,
                         &on_wheel_down_, &on_wheel_up_})
    *h = StreamReadStr(s);
  if (version > 117) {
    handle_key_ = StreamReadBool(s);
    for (std::string* h : {&on_key_down_, &on_key_up_, &on_key_repeat_, &on_focus_in_, &on_focus_out_})
      *h = StreamReadStr(s);
  }
  ReadChildren(s, version);
}

// Children exist before the class-specific fields of their parent are read.
void TMiraControl::ReadChildren(TStream& s, int32_t version) {
  TMiraBaseList* scene = Owner();
  if (!scene) throw EDataError("データが壊れています: シーンがありません");
  const int32_t n = StreamReadCount(s, kMinChildBytes);
  // The guard is taken once per ReadChildren call and held through the nested LoadFromStream
  // calls, so depth counts the child lists open on the call stack.
  TDepthGuard guard(scene->load_depth);
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t kind = ReadByte(s);
    TMiraObject* o = scene->CreateByKind(kind);
    TMiraControl* child = o ? o->AsControl() : nullptr;
    if (!child) {
      // An object that is not a control is handed to scene->Free before the throw.
      if (o) scene->Free(o);
      throw EDataError("データが壊れています: 子の種類 " + std::to_string(kind) + " は読めません");
    }
    // Attached before its record is read, so the child is already in this control's tree while its
    // own fields and children load.
    child->AttachTo(this, false);
    child->LoadFromStream(s, version);
  }
  // Children are sorted only once all of them are loaded.
  SortChildren();
}

}  // namespace mira
