// JSON string literals, for the outputs people and scripts read (variable dumps, tool listings).
#pragma once
#include <string>
#include <string_view>

namespace mira {

// `utf8` as a JSON string, quotes included: '"' and '\' escaped, control characters as \u00XX.
std::string JsonString(std::string_view utf8);

}  // namespace mira
