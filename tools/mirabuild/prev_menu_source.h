// The text form of a preview-menu layout (".prvt"), written as the ".prv" of the same name:
//
//   version 101                 # 100 leaves the disabled pictures out (default 101)
//   size 160, 120               # the menu's size
//   button "Button01", x=8, y=8, image="a.rim", hover="ah.rim", leave="al.rim", click="ac.rim",
//          disabled="ad.rim", hover_overlay="o.rim", leave_overlay="ol.rim", click_overlay="oc.rim",
//          overlay_x=80, overlay_y=8, cursor="hand.cur", capture_mask
//
// one "button" line per button, in file order; every setting but the name may be left out.
#pragma once
#include <string>
#include <string_view>

namespace mira::build {

// text: UTF-8; file: its host path (for errors). Returns the layout file's bytes; raises
// EBuildError "file:line: message".
std::string BuildPrevMenu(std::string_view text, const std::string& file);
// True when bytes start as a layout file does.
bool IsPrevMenuFile(std::string_view bytes);
// The text form of a layout file; exact tells whether that text builds back to the same bytes.
std::string DumpPrevMenu(std::string_view bytes, bool& exact);

}  // namespace mira::build
