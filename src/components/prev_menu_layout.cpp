/*
 * Reads and writes a preview menu's layout file and turns the picture names inside it into game
 * file names. ReadPrevMenuLayout checks the 12-byte signature and the three-digit version, then
 * reads the size and a counted list of buttons through ReadButton. WritePrevMenuLayout writes the
 * same form back. ResolvePrevMenuName splits names into folder steps with Steps, which walks the
 * text one character at a time so that a delimiter byte inside a double-byte character is never
 * taken as a folder break, and then joins the worked-out steps with backslashes.
 */
#include "components/prev_menu_layout.h"

#include <cstring>

#include "common/cp932.h"
#include "data/encodings.h"
#include "data/stream.h"
#include "data/stream_check.h"

namespace mira {

namespace {

constexpr char kMagic[] = "MiraPrevMenu";
constexpr int32_t kMagicSize = 12;

// The fewest bytes one button takes: its integers, the mask byte and an empty length for each
// string.
int64_t MinButtonBytes(int32_t version) { return 4 * 4 + 1 + (version > 100 ? 9 : 8) * 4; }

// Fields are read in file order. The disabled picture exists only above version 100, so older
// files leave it empty, and any non-zero mask byte counts as true.
TPrevMenuButton ReadButton(TStream& s, int32_t version) {
  TPrevMenuButton b;
  b.X = CheckedReadInt(s);
  b.Y = CheckedReadInt(s);
  b.Image = CheckedReadStr(s);
  b.CaptureMask = CheckedReadByte(s) != 0;
  b.Name = CheckedReadStr(s);
  b.HoverImage = CheckedReadStr(s);
  b.LeaveImage = CheckedReadStr(s);
  b.ClickImage = CheckedReadStr(s);
  if (version > 100) b.DisabledImage = CheckedReadStr(s);
  b.HoverOverlay = CheckedReadStr(s);
  b.LeaveOverlay = CheckedReadStr(s);
  b.ClickOverlay = CheckedReadStr(s);
  b.OverlayX = CheckedReadInt(s);
  b.OverlayY = CheckedReadInt(s);
  b.Cursor = CheckedReadStr(s);
  return b;
}

bool IsDelimiter(char c) { return c == '\\' || c == '/'; }

// The folder names of a game file name (lead-byte aware: a "\" may be a trail byte).
std::vector<std::string> Steps(const std::string& name) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < name.size();) {
    const size_t n = CharLen(name, i);
    if (n == 1 && IsDelimiter(name[i])) out.emplace_back();
    else out.back().append(name, i, n);
    i += n;
  }
  return out;
}

}  // namespace

bool ReadPrevMenuLayout(TStream& s, TPrevMenuLayout& out) {
  out = {};
  char head[kMagicSize + 3];
  // A file too short to hold the signature and version returns false, treated as no layout,
  // instead of raising EDataError.
  if (s.Remaining() < int64_t(sizeof head)) return false;
  s.ReadBuffer(head, sizeof head);
  if (std::memcmp(head, kMagic, kMagicSize) != 0) return false;
  int32_t version = 0;
  for (int i = kMagicSize; i < kMagicSize + 3; ++i) {
    if (head[i] < '0' || head[i] > '9') return false;
    version = version * 10 + (head[i] - '0');
  }
  if (version < 100) return false;
  out.Version = version;
  out.Width = CheckedReadInt(s);
  out.Height = CheckedReadInt(s);
  // The count is checked against the bytes left at the least a button can take, which is 53 bytes
  // at version 101 (16 + 1 + 36) and 49 at version 100. A huge count therefore fails before
  // reserve.
  const int32_t count = StreamReadCount(s, MinButtonBytes(version));
  out.Buttons.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) out.Buttons.push_back(ReadButton(s, version));
  return true;
}

void WritePrevMenuLayout(TStream& s, const TPrevMenuLayout& layout) {
  // A version outside 100–999 would not fit three digits, so it is written as 101, disabled
  // picture included. For example, Version 42 is written as 101.
  const int32_t version = layout.Version < 100 || layout.Version > 999 ? 101 : layout.Version;
  s.WriteBuffer(kMagic, kMagicSize);
  const std::string digits = std::to_string(version);
  // For a value from 100 to 999, to_string gives exactly three characters, so these three bytes
  // are the whole number.
  s.WriteBuffer(digits.data(), 3);
  StreamWriteInt(s, layout.Width);
  StreamWriteInt(s, layout.Height);
  StreamWriteInt(s, int32_t(layout.Buttons.size()));
  for (const TPrevMenuButton& b : layout.Buttons) {
    StreamWriteInt(s, b.X);
    StreamWriteInt(s, b.Y);
    StreamWriteStr(s, b.Image);
    StreamWriteBool(s, b.CaptureMask);
    StreamWriteStr(s, b.Name);
    for (const std::string* t : {&b.HoverImage, &b.LeaveImage, &b.ClickImage}) StreamWriteStr(s, *t);
    if (version > 100) StreamWriteStr(s, b.DisabledImage);
    for (const std::string* t : {&b.HoverOverlay, &b.LeaveOverlay, &b.ClickOverlay}) StreamWriteStr(s, *t);
    StreamWriteInt(s, b.OverlayX);
    StreamWriteInt(s, b.OverlayY);
    StreamWriteStr(s, b.Cursor);
  }
}

std::string ResolvePrevMenuName(const std::string& layout_file, const std::string& name) {
  // Empty names and drive names such as "C:x.png" come back unchanged. The empty check also guards
  // the name[0] read below.
  if (name.empty() || (name.size() >= 2 && name[1] == ':')) return name;
  std::vector<std::string> path;
  // Empty and "." steps are dropped, and ".." removes the last step. For example, with layout
  // "menu\sub\lay.dat" and name "..\a.png", the steps menu and sub are followed by .. and a.png,
  // giving menu\a.png.
  const auto walk = [&path](std::vector<std::string> steps) {
    for (std::string& step : steps) {
      if (step.empty() || step == ".") continue;
      if (step != "..") path.push_back(std::move(step));
      else if (!path.empty()) path.pop_back();  // at the root a step up stays there
    }
  };
  // A name starting with a delimiter counts from the game's root, so the layout's folder is
  // skipped, and walk drops its leading empty step.
  if (!IsDelimiter(name[0])) {
    std::vector<std::string> folder = Steps(layout_file);
    // Steps always returns at least one step, the text after the last delimiter, so this pop is
    // never on an empty vector.
    folder.pop_back();  // the layout file's own name
    walk(std::move(folder));
  }
  walk(Steps(name));
  // Steps are joined with backslashes whatever delimiter the input used, with none in front, so
  // "/a/./b" becomes "a\b".
  std::string out;
  for (const std::string& step : path) {
    if (!out.empty()) out += '\\';
    out += step;
  }
  return out;
}

}  // namespace mira
