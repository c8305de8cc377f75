// The text of an entry control and where its caret and selection stand. Text is CP932 bytes;
// the caret and the selection's other end (the anchor) are byte offsets that always stand on a
// character boundary: never on the trail byte of a double-byte character and never between the
// CR and LF of a line break, which count as one character.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace mira {

class TTextEntryModel {
 public:
  // The longest text an entry holds, in bytes: typing, pasting and scripts are cut there, at a
  // character boundary (the classic edit control's 64 KiB of ANSI text, less one).
  static constexpr size_t kMaxBytes = 65535;

  explicit TTextEntryModel(bool multi_line) : multi_line_(multi_line) {}

  bool MultiLine() const { return multi_line_; }
  const std::string& Text() const { return text_; }
  size_t Caret() const { return caret_; }
  size_t Anchor() const { return anchor_; }
  size_t SelStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  size_t SelEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  bool HasSelection() const { return caret_ != anchor_; }
  std::string SelectedText() const { return text_.substr(SelStart(), SelEnd() - SelStart()); }

  // A script's write: the bytes as given (cut to the limit); caret and anchor at the start.
  void SetText(std::string_view s);
  // Typed, pasted or committed text in place of the selection. Control characters are left out
  // (a memo keeps tabs and line breaks, each break written CR LF; a single-line entry takes the
  // text up to its first break), a lead byte without its trail byte too, and what does not fit
  // the limit is cut at a character boundary. True when the text changed.
  bool Insert(std::string_view s);
  // Backspace and Delete: the selection, else the character before / after the caret.
  bool DeleteBack();
  bool DeleteForward();
  bool DeleteSelection();

  // Moves the caret to pos (taken to the character boundary at or before it); extend keeps the
  // anchor, so that the selection grows or shrinks, else the selection collapses.
  void SetCaret(size_t pos, bool extend);
  void SelectAll();

  // Character boundaries around pos, and the hard line (between breaks) holding pos.
  size_t Snap(size_t pos) const;
  size_t PrevPos(size_t pos) const;
  size_t NextPos(size_t pos) const;
  size_t LineStart(size_t pos) const;
  size_t LineEnd(size_t pos) const;  // before the line's break

  // The bytes of one character starting at i (2 for a double-byte character or CR LF).
  size_t CharSize(size_t i) const;

 private:
  std::string Clean(std::string_view s) const;
  void Replace(size_t from, size_t to, const std::string& with);

  std::string text_;
  size_t caret_ = 0, anchor_ = 0;
  bool multi_line_;
};

// Cuts s to at most limit bytes without splitting a character (a double-byte one or CR LF).
size_t FitCp932(std::string_view s, size_t limit);

}  // namespace mira
