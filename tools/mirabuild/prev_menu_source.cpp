/*
 * Converts preview-menu layouts between their text and binary forms. BuildPrevMenu fills a
 * TPrevMenuLayout line by line, and ButtonOf and SetButtonArg set button fields through the
 * member-pointer tables. Bytes then serialises the layout with WritePrevMenuLayout. DumpPrevMenu
 * reads the binary, prints lines from the same tables, and serialises again to learn whether the
 * text rebuilds the same bytes. Sharing the tables keeps setting names identical in both
 * directions.
 */
#include "prev_menu_source.h"

#include <vector>

#include "args.h"
#include "build_error.h"
#include "common/cp932.h"
#include "common/error.h"
#include "components/prev_menu_layout.h"
#include "data/stream.h"
#include "lexer.h"

namespace mira::build {

namespace {

// The picture settings of a button line, by name, with the field each fills.
struct TNamedText {
  const char* name;
  std::string TPrevMenuButton::*field;
};
// Table order is also the order DumpPrevMenu prints, with all integer settings printed before the
// picture settings.
constexpr TNamedText kTexts[] = {
    {"image", &TPrevMenuButton::Image},
    {"hover", &TPrevMenuButton::HoverImage},
    {"leave", &TPrevMenuButton::LeaveImage},
    {"click", &TPrevMenuButton::ClickImage},
    {"disabled", &TPrevMenuButton::DisabledImage},
    {"hover_overlay", &TPrevMenuButton::HoverOverlay},
    {"leave_overlay", &TPrevMenuButton::LeaveOverlay},
    {"click_overlay", &TPrevMenuButton::ClickOverlay},
    {"cursor", &TPrevMenuButton::Cursor},
};
struct TNamedInt {
  const char* name;
  int32_t TPrevMenuButton::*field;
};
constexpr TNamedInt kInts[] = {
    {"x", &TPrevMenuButton::X},
    {"y", &TPrevMenuButton::Y},
    {"overlay_x", &TPrevMenuButton::OverlayX},
    {"overlay_y", &TPrevMenuButton::OverlayY},
};

void SetButtonArg(TPrevMenuButton& b, const TArg& a) {
  // A bare "capture_mask" sets the flag. The form "capture_mask=N" sets it for any N other than 0.
  if (a.name.empty() && a.value.size() == 1 && a.value[0].kind == TToken::Name &&
      SameText(a.value[0].text, "capture_mask")) {
    b.CaptureMask = true;
    return;
  }
  if (a.name == "capture_mask") {
    b.CaptureMask = ParseInt(a.value, "capture_mask") != 0;
    return;
  }
  // Names are compared exactly as given, and the first matching table entry is assigned. A
  // repeated setting on one line keeps its last value.
  for (const TNamedText& t : kTexts)
    if (a.name == t.name) return void(b.*t.field = ParseString(a.value, t.name));
  for (const TNamedInt& t : kInts)
    if (a.name == t.name) return void(b.*t.field = ParseInt(a.value, t.name));
  throw EBuildError("a button takes its name, then x=, y=, image=, hover=, leave=, click=, disabled=, "
                    "hover_overlay=, leave_overlay=, click_overlay=, overlay_x=, overlay_y=, cursor= and capture_mask");
}

TPrevMenuButton ButtonOf(const std::vector<TArg>& args) {
  // The button's name must be the first argument and must not be written as name=value.
  if (args.empty() || !args[0].name.empty()) throw EBuildError("button names its button first");
  TPrevMenuButton b;
  b.Name = ParseString(args[0].value, "button name");
  for (size_t i = 1; i < args.size(); ++i) SetButtonArg(b, args[i]);
  return b;
}

std::string Bytes(const TPrevMenuLayout& layout) {
  TMemoryStream m;
  WritePrevMenuLayout(m, layout);
  return std::string(reinterpret_cast<const char*>(m.Memory()), size_t(m.GetSize()));
}

}  // namespace

std::string BuildPrevMenu(std::string_view text, const std::string& file) {
  TPrevMenuLayout layout;
  ForEachSettingLine(text, file, [&](const std::string& word, const std::vector<TArg>& args, std::string_view line) {
    if (word == "version" && args.size() == 1) {
      layout.Version = ParseInt(args[0].value, "version");
      // Only three-digit versions are accepted, 100 through 999.
      if (layout.Version < 100 || layout.Version > 999) throw EBuildError("version is three digits, 100 or more");
    } else if (word == "size" && args.size() == 2) {
      layout.Width = ParseInt(args[0].value, "width");
      layout.Height = ParseInt(args[1].value, "height");
    } else if (word == "button") {
      layout.Buttons.push_back(ButtonOf(args));
      // The version is checked as it stands when the button line is read, so a "version 100" line
      // placed after buttons does not recheck them.
      if (layout.Version <= 100 && !layout.Buttons.back().DisabledImage.empty())
        throw EBuildError("a layout of version 100 has no disabled pictures");
    } else {
      throw EBuildError("unknown line: " + std::string(line));
    }
  });
  return Bytes(layout);
}

// Bytes shorter than 12 give a shorter substring, which never compares equal, so the result is
// false.
bool IsPrevMenuFile(std::string_view bytes) { return bytes.substr(0, 12) == "MiraPrevMenu"; }

std::string DumpPrevMenu(std::string_view bytes, bool& exact) {
  TMemoryStream m;
  m.Write(bytes.data(), int64_t(bytes.size()));
  m.SetPosition(0);
  TPrevMenuLayout layout;
  // A failed read raises EMiraError, not EBuildError, since the input here is a binary file and
  // has no text line.
  if (!ReadPrevMenuLayout(m, layout)) throw EMiraError("not a preview-menu layout of version 100 or more");
  std::string out;
  // Version 101 gets no line.
  if (layout.Version != 101) out += "version " + std::to_string(layout.Version) + "\n";
  out += "size " + std::to_string(layout.Width) + ", " + std::to_string(layout.Height) + "\n";
  for (const TPrevMenuButton& b : layout.Buttons) {
    out += "button " + QuoteCp932(b.Name);
    // Zero numbers and empty pictures are left out, so a button with only a name dumps as just
    // "button NAME".
    for (const TNamedInt& t : kInts)
      if (b.*t.field != 0) out += std::string(", ") + t.name + "=" + std::to_string(b.*t.field);
    for (const TNamedText& t : kTexts)
      if (!(b.*t.field).empty()) out += std::string(", ") + t.name + "=" + QuoteCp932(b.*t.field);
    if (b.CaptureMask) out += ", capture_mask";
    out += "\n";
  }
  // Bytes after the last button, a mask byte other than 0 or 1, or an unused version's fields
  // do not come back from the text.
  exact = Bytes(layout) == bytes;
  return out;
}

}  // namespace mira::build
