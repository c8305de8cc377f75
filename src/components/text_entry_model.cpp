/*
 * Implements the entry's text model on CP932 bytes. Each boundary helper walks forward from the
 * start of the text with CharSize, treating a double-byte character or CR LF as one unit, so
 * positions cost a scan of the text before them. Insert cleans incoming bytes, cuts them to the
 * room left once the selection is removed, then replaces the selection and leaves caret and anchor
 * together after the new text.
 */
#include "components/text_entry_model.h"

#include <algorithm>

#include "common/cp932.h"

namespace mira {

namespace {

// Trail-byte test used by Clean to keep only complete double-byte pairs.
bool IsTrail(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

}  // namespace

size_t FitCp932(std::string_view s, size_t limit) {
  size_t i = 0;
  while (i < s.size()) {
    size_t len = CharLen(s, i);
    // CR LF is kept together, so a limit falling between them leaves both out, e.g. "a\r\n" with
    // limit 2 gives 1.
    if (len == 1 && s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') len = 2;
    if (i + len > limit) break;
    i += len;
  }
  return i;
}

size_t TTextEntryModel::CharSize(size_t i) const {
  if (i >= text_.size()) return 0;
  if (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n') return 2;
  return CharLen(text_, i);
}

size_t TTextEntryModel::Snap(size_t pos) const {
  // Positions at or past the end snap to the end.
  if (pos >= text_.size()) return text_.size();
  size_t i = 0;
  while (i < pos) {
    const size_t next = i + CharSize(i);
    // A position inside a character snaps back to its start, e.g. 1 inside a double-byte character
    // at 0 gives 0.
    if (next > pos) break;
    i = next;
  }
  return i;
}

size_t TTextEntryModel::PrevPos(size_t pos) const {
  pos = Snap(pos);
  size_t i = 0, prev = 0;
  while (i < pos) prev = i, i += CharSize(i);
  return prev;
}

size_t TTextEntryModel::NextPos(size_t pos) const {
  pos = Snap(pos);
  return std::min(text_.size(), pos + CharSize(pos));
}

size_t TTextEntryModel::LineStart(size_t pos) const {
  pos = Snap(pos);
  size_t start = 0;
  for (size_t i = 0; i < pos; i += CharSize(i))
    if (text_[i] == '\r' || text_[i] == '\n') start = i + CharSize(i);
  return std::min(start, pos);
}

size_t TTextEntryModel::LineEnd(size_t pos) const {
  for (size_t i = LineStart(pos); i < text_.size(); i += CharSize(i))
    if (text_[i] == '\r' || text_[i] == '\n') return i;
  return text_.size();
}

void TTextEntryModel::SetText(std::string_view s) {
  // SetText skips Clean, so control characters and lone lead bytes from a script stay in the text.
  text_.assign(s.substr(0, FitCp932(s, kMaxBytes)));
  caret_ = anchor_ = 0;
}

std::string TTextEntryModel::Clean(std::string_view s) const {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    const uint8_t b = uint8_t(s[i]);
    if (IsLeadByte(b)) {
      if (i + 1 < s.size() && IsTrail(uint8_t(s[i + 1]))) out.append(s.substr(i++, 2));
      continue;  // a lead byte without its trail byte is no character
    }
    if (b == '\r' || b == '\n') {
      // A single-line entry drops everything from the first break.
      if (!multi_line_) break;
      out += "\r\n";
      // CR, LF and CR LF each become one CR LF.
      if (b == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      continue;
    }
    // The tab is appended before the control-character test skips it, so a memo gets it once and a
    // single-line entry drops it.
    if (b == '\t' && multi_line_) out += '\t';
    if (b < 0x20 || b == 0x7F) continue;
    out += char(b);
  }
  return out;
}

void TTextEntryModel::Replace(size_t from, size_t to, const std::string& with) {
  text_.replace(from, to - from, with);
  caret_ = anchor_ = from + with.size();
}

bool TTextEntryModel::Insert(std::string_view s) {
  std::string add = Clean(s);
  // The selected bytes count as free, e.g. a full 65535-byte text with 10 selected leaves room for
  // 10.
  const size_t room = kMaxBytes - (text_.size() - (SelEnd() - SelStart()));
  add.resize(FitCp932(add, room));
  // Inserting nothing over a selection still deletes it.
  if (add.empty() && !HasSelection()) return false;
  Replace(SelStart(), SelEnd(), add);
  return true;
}

bool TTextEntryModel::DeleteSelection() {
  if (!HasSelection()) return false;
  Replace(SelStart(), SelEnd(), std::string());
  return true;
}

bool TTextEntryModel::DeleteBack() {
  if (DeleteSelection()) return true;
  if (caret_ == 0) return false;
  Replace(PrevPos(caret_), caret_, std::string());
  return true;
}

bool TTextEntryModel::DeleteForward() {
  if (DeleteSelection()) return true;
  if (caret_ >= text_.size()) return false;
  Replace(caret_, NextPos(caret_), std::string());
  return true;
}

void TTextEntryModel::SetCaret(size_t pos, bool extend) {
  caret_ = Snap(pos);
  if (!extend) anchor_ = caret_;
}

void TTextEntryModel::SelectAll() {
  anchor_ = 0;
  caret_ = text_.size();
}

}  // namespace mira
