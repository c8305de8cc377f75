// A page back in the builder's text form, and as JSON lines. The text form is checked by building
// it again: when the block form does not give the same bytes (a page whose levels or loop
// indices no block layout produces), the dump falls back to the "%flat" form, which states every
// level and index.
#pragma once
#include <string>

#include "script/page.h"

namespace mira::build {

struct TPageDump {
  std::string text;
  bool exact = false;  // building the text again gives the page's bytes
};

// with_ops: each command line ends with a comment holding its expressions' operation lists.
TPageDump DumpPage(const TPage& page, bool with_ops = true);
// One JSON object for the page, then one per command.
std::string DumpPageJson(const TPage& page);

}  // namespace mira::build
