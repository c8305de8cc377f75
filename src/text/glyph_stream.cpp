// Glyph streams: a word's glyphs with their decorations, as saves and the message history keep
// them. Versions before 100 stored the border as one byte and had no shadow; before 101 a
// variable had no wait or link of its own; before 102 it stored an expression instead of a name.
#include <cctype>
#include <cstring>

#include "common/error.h"
#include "data/stream_check.h"
#include "expr/mira_parser.h"
#include "text/markup_word.h"

namespace mira {

namespace {

// SaveGlyphs writes this version in its signature, and its static_assert keeps the two in step.
constexpr int32_t kGlyphStreamVersion = 102;

// Every damage found while reading becomes an EDataError whose text is a fixed prefix followed by
// what.
[[noreturn]] void Damaged(const char* what) {
  throw EDataError(std::string("データが壊れています: ") + what);
}

// Fields are read in the order WriteDecorate writes them. Before version 100 the border is a byte
// meaning on or off, so a stored 5 becomes border 1, and Shadow and ShadowColor keep the TDecorate
// defaults.
TDecorate ReadDecorate(TStream& s, int32_t version) {
  TDecorate d;
  CheckedReadInt(s);  // the stored use count is worked out again from the glyphs
  d.Color = CheckedReadInt(s);
  d.BorderColor = CheckedReadInt(s);
  d.Size = CheckedReadInt(s);
  d.Style = CheckedReadByte(s);
  d.NoBreak = CheckedReadByte(s) != 0;
  d.Border = version < 100 ? (CheckedReadByte(s) != 0 ? 1 : 0) : CheckedReadInt(s);
  d.FontName = CheckedReadStr(s);
  d.Ruby = CheckedReadStr(s);
  if (version >= 100) {
    d.Shadow = CheckedReadInt(s);
    d.ShadowColor = CheckedReadInt(s);
  }
  return d;
}

// The field order here must match ReadDecorate for version 100 and later; the use count leads the
// record.
void WriteDecorate(TStream& s, const TDecorate& d, int32_t uses) {
  StreamWriteInt(s, uses);
  StreamWriteInt(s, d.Color);
  StreamWriteInt(s, d.BorderColor);
  StreamWriteInt(s, d.Size);
  // Style is written as one raw byte, the form CheckedReadByte expects.
  s.WriteBuffer(&d.Style, 1);
  StreamWriteBool(s, d.NoBreak);
  StreamWriteInt(s, d.Border);
  StreamWriteStr(s, d.FontName);
  StreamWriteStr(s, d.Ruby);
  StreamWriteInt(s, d.Shadow);
  StreamWriteInt(s, d.ShadowColor);
}

// Codes are stored low byte first, so the bytes 0xA0, 0x82 read back as 0x82A0.
uint16_t ReadCode(TStream& s) {
  NeedBytes(s, 2);
  uint8_t b[2];
  s.ReadBuffer(b, 2);
  return uint16_t(b[0] | b[1] << 8);
}

// The variable an old stream's expression only reads ("____arg := name"), so that the glyph
// keeps working by name: frozen values apply to it and the current stream form can store it.
std::string PlainVariableName(TMiraParser& e) {
  // A name results only when the expression is one assignment with one operand that is a variable
  // reference; anything else gives an empty name.
  if (e.Count() != 1) return {};
  TOpeData& op = e.Ope(0);
  if (op.code != OP_ASSIGN || op.operands.size() != 1) return {};
  const TParamVar* ref = op.operands[0]->AsRef();
  return ref != nullptr ? ref->VarName() : std::string();
}

}  // namespace

// Reads the whole stream before anything joins the word, so that damaged data adds nothing.
class TGlyphStreamReader {
 public:
  TGlyphStreamReader(TTpWord& w, TStream& s) : w_(w), s_(s) {}

  // The order is version, decoration table, glyphs, commit. The word is touched only in Commit, so
  // an exception from any read leaves it unchanged.
  void Read() {
    ReadVersion();
    const int32_t min_deco = version_ < 100 ? 27 : 34;
    const int32_t decos = StreamReadCount(s_, min_deco);
    looks_.reserve(size_t(decos));
    for (int32_t i = 0; i < decos; ++i) looks_.push_back(ReadDecorate(s_, version_));
    const int32_t count = StreamReadCount(s_, 1);
    glyphs_.reserve(size_t(count));
    deco_of_.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) ReadGlyph();
    Commit();
  }

 private:
  void ReadVersion() {
    // A stream that lacks the nine-byte signature of "TpWord" plus three digits is rewound to
    // where it began and read as version 0; "TpWord101" gives 101.
    const int64_t start = s_.GetPosition();
    char sig[9] = {};
    if (s_.Remaining() >= 9) {
      s_.ReadBuffer(sig, 9);
      if (std::memcmp(sig, "TpWord", 6) == 0 && std::isdigit(uint8_t(sig[6])) && std::isdigit(uint8_t(sig[7])) &&
          std::isdigit(uint8_t(sig[8]))) {
        version_ = (sig[6] - '0') * 100 + (sig[7] - '0') * 10 + (sig[8] - '0');
        return;
      }
    }
    s_.SetPosition(start);
    version_ = 0;
  }

  // An index is valid only within the decoration table already read; glyphs without a decoration
  // keep -1.
  int32_t DecoIndex() {
    const int32_t i = CheckedReadInt(s_);
    if (i < 0 || size_t(i) >= looks_.size()) Damaged("装飾の番号が範囲外です");
    return i;
  }

  void ReadReal(TWdReal& g) {
    g.Link = CheckedReadStr(s_);
    g.Wait = CheckedReadInt(s_);
  }

  // Each kind reads its fields in exactly the order SaveGlyphs writes them, and only characters
  // and variables take a decoration index.
  void ReadGlyph() {
    const uint8_t kind = CheckedReadByte(s_);
    std::unique_ptr<TWdGlyph> g;
    int32_t deco = -1;
    switch (kind) {
      case WK_CHAR: {
        auto c = std::make_unique<TWdChar>(&w_);
        ReadReal(*c);
        c->Code = ReadCode(s_);
        deco = DecoIndex();
        g = std::move(c);
        break;
      }
      case WK_ALIGN: {
        auto a = std::make_unique<TWdOpeAlign>(&w_);
        a->Align = CheckedReadByte(s_);
        g = std::move(a);
        break;
      }
      case WK_RETURN: {
        auto r = std::make_unique<TWdOpeReturn>(&w_);
        r->PageBreak = CheckedReadByte(s_) != 0;
        g = std::move(r);
        break;
      }
      case WK_INDENT: g = std::make_unique<TWdOpeIndent>(&w_); break;
      case WK_UNDENT: g = std::make_unique<TWdOpeUndent>(&w_); break;
      case WK_EVENT: {
        auto e = std::make_unique<TWdOpeEvent>(&w_);
        e->Text = CheckedReadStr(s_);
        // A leading 0x01 byte marks an end event; it is stripped here, and SaveGlyphs puts it
        // back.
        if (!e->Text.empty() && e->Text[0] == '\x01') {
          e->End = true;
          e->Text.erase(0, 1);
        }
        g = std::move(e);
        break;
      }
      // Variables store their decoration index first, then wait and link from version 101, then an
      // expression before 102 or a plain name from 102.
      case WK_VAR: {
        auto v = std::make_unique<TWdOpeVar>(&w_);
        deco = DecoIndex();
        if (version_ >= 101) {
          v->Wait = CheckedReadInt(s_);
          v->Link = CheckedReadStr(s_);
        }
        if (version_ < 102) {
          v->Expr = std::make_unique<TMiraParser>();
          v->Expr->LoadFromStream(s_);
          v->Name = PlainVariableName(*v->Expr);
        } else {
          v->Name = CheckedReadStr(s_);
        }
        g = std::move(v);
        break;
      }
      case WK_IMG: {
        auto m = std::make_unique<TWdImg>(&w_);
        ReadReal(*m);
        m->FileName = CheckedReadStr(s_);
        m->VAlign = CheckedReadByte(s_);
        g = std::move(m);
        break;
      }
      default:
        return;  // kind 8 and unknown kinds carry no data
    }
    glyphs_.push_back(std::move(g));
    deco_of_.push_back(deco);
  }

  void Commit() {
    std::vector<TDecorate*> records;
    records.reserve(looks_.size());
    // Records are appended in stream order, so records[i] is the record a glyph's stored index i
    // refers to.
    for (const TDecorate& d : looks_) records.push_back(w_.decorations_.AppendStored(d));
    for (size_t i = 0; i < glyphs_.size(); ++i) {
      TWdGlyph* g = glyphs_[i].get();
      if (deco_of_[i] < 0) continue;
      TDecorate* d = records[size_t(deco_of_[i])];
      // The use counts come from the glyphs themselves; a stored count that was too low must
      // not free a record still in use.
      if (g->Class() == TWdClass::Char) static_cast<TWdChar*>(g)->SetDecorate(d);
      else static_cast<TWdOpeVar*>(g)->SetDecorate(d);
    }
    // DropUnused runs only after every glyph has taken its record, so records that no glyph refers
    // to are removed and the rest survive.
    w_.decorations_.DropUnused();
    // Glyphs join the word in stream order; the reader's vector is left holding null pointers.
    for (auto& g : glyphs_) w_.Append(std::move(g));
  }

  TTpWord& w_;
  TStream& s_;
  int32_t version_ = 0;
  std::vector<TDecorate> looks_;
  std::vector<std::unique_ptr<TWdGlyph>> glyphs_;
  std::vector<int32_t> deco_of_;
};

void TTpWord::LoadGlyphs(TStream& S) { TGlyphStreamReader(*this, S).Read(); }

void TTpWord::SaveGlyphs(TStream& S) {
  // A character made without a look gets the plain one, so that its stored index is valid.
  for (const auto& g : glyphs_) {
    // Glyphs whose kind code is 0 are never stored, so they need no decoration.
    if (g->KindCode() == 0) continue;
    TDecorate* plain = nullptr;
    if (g->Class() == TWdClass::Char && static_cast<TWdChar&>(*g).Decorate() == nullptr)
      static_cast<TWdChar&>(*g).SetDecorate(plain = decorations_.Acquire(TDecorate{}));
    if (g->Class() == TWdClass::Var && static_cast<TWdOpeVar&>(*g).Decorate() == nullptr)
      static_cast<TWdOpeVar&>(*g).SetDecorate(plain = decorations_.Acquire(TDecorate{}));
    // The Acquire is paired with this Release once the glyph holds the plain record.
    if (plain != nullptr) decorations_.Release(plain);
  }
  const std::vector<TDecorate*>& decos = decorations_.Items();
  std::vector<int32_t> uses(decos.size(), 0);
  int32_t stored = 0;
  // Use counts are recounted from the glyphs and indexed by the record's position in the table,
  // the same index the glyph writes below.
  for (const auto& g : glyphs_) {
    if (g->KindCode() == 0) continue;
    ++stored;
    const TDecorate* d = nullptr;
    if (g->Class() == TWdClass::Char) d = static_cast<const TWdChar&>(*g).Decorate();
    if (g->Class() == TWdClass::Var) d = static_cast<const TWdOpeVar&>(*g).Decorate();
    if (d != nullptr) ++uses[size_t(decorations_.IndexOf(d))];
  }
  // The signature must pass ReadVersion's check: "TpWord" followed by three digits.
  S.WriteBuffer("TpWord102", 9);
  static_assert(kGlyphStreamVersion == 102);
  StreamWriteInt(S, int32_t(decos.size()));
  for (size_t i = 0; i < decos.size(); ++i) WriteDecorate(S, *decos[i], uses[i]);
  // The count covers only glyphs with a nonzero kind, the same ones the loop below writes, so the
  // reader reads exactly this many.
  StreamWriteInt(S, stored);
  for (const auto& g : glyphs_) {
    const uint8_t kind = g->KindCode();
    if (kind == 0) continue;
    S.WriteBuffer(&kind, 1);
    switch (g->Class()) {
      case TWdClass::Char: {
        const auto& c = static_cast<const TWdChar&>(*g);
        StreamWriteStr(S, c.Link);
        StreamWriteInt(S, c.Wait);
        // Low byte first, matching ReadCode.
        const uint8_t code[2] = {uint8_t(c.Code), uint8_t(c.Code >> 8)};
        S.WriteBuffer(code, 2);
        // A character without a decoration is written with index 0.
        StreamWriteInt(S, c.Decorate() != nullptr ? decorations_.IndexOf(c.Decorate()) : 0);
        break;
      }
      case TWdClass::Align: S.WriteBuffer(&static_cast<const TWdOpeAlign&>(*g).Align, 1); break;
      case TWdClass::Return: StreamWriteBool(S, static_cast<const TWdOpeReturn&>(*g).PageBreak); break;
      case TWdClass::Event: {
        const auto& e = static_cast<const TWdOpeEvent&>(*g);
        // The end flag travels as a leading 0x01 byte in the text.
        StreamWriteStr(S, e.End ? "\x01" + e.Text : e.Text);
        break;
      }
      case TWdClass::Var: {
        const auto& v = static_cast<const TWdOpeVar&>(*g);
        // Decoration index, wait, link, name: the version 102 order that ReadGlyph expects.
        StreamWriteInt(S, v.Decorate() != nullptr ? decorations_.IndexOf(v.Decorate()) : 0);
        StreamWriteInt(S, v.Wait);
        StreamWriteStr(S, v.Link);
        StreamWriteStr(S, v.Name);
        break;
      }
      case TWdClass::Img: {
        const auto& m = static_cast<const TWdImg&>(*g);
        // Link and wait come first, as ReadReal reads them, then the file name and the alignment
        // byte.
        StreamWriteStr(S, m.Link);
        StreamWriteInt(S, m.Wait);
        StreamWriteStr(S, m.FileName);
        S.WriteBuffer(&m.VAlign, 1);
        break;
      }
      default: break;
    }
  }
}

}  // namespace mira
