// The text form of a page compiled into a TPage: one command per line, its fields as arguments,
// If/Elseif/Else and While blocks by indentation or closed by End, EndIf or EndWhile. The
// builder computes each command's level, the loop indices (While's end, WhileLoop's head, the
// targets of Break and Continue) and, from label=, the targets of Jump, Call, PCReset and Reset.
// A page that starts with "%flat" gives every level and index itself (the dump's fallback for
// pages whose structure no block form describes).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/page.h"

namespace mira::build {

// A target that names a label, resolved once every page of the build is known.
struct TLabelTarget {
  TCommand* command = nullptr;
  std::string page;   // CP932 page file the label is in
  std::string label;  // CP932
  std::string where;  // "file:line" for errors
};

struct TBuiltPage {
  std::unique_ptr<TPage> page;
  std::vector<TLabelTarget> labels;
};

// text: UTF-8. file: the source name used in errors. page_name: the page's file name in the game
// (CP932, e.g. "start.msb"). Raises EBuildError "file:line: message".
TBuiltPage BuildPage(std::string_view text, const std::string& file, const std::string& page_name);

// Sets every label target; a page named by no page of the list, or a missing label, raises.
void ResolveLabels(std::vector<TBuiltPage*> pages);

// The page file's bytes.
std::string PageBytes(const TPage& page);

}  // namespace mira::build
