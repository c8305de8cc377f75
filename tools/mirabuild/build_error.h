// Errors of the game builder. Their text is UTF-8 (it names host files and quotes the text form)
// and, once the builder knows where it happened, starts with "file:line: ".
#pragma once
#include <stdexcept>
#include <string>

namespace mira::build {

class EBuildError : public std::runtime_error {
 public:
  explicit EBuildError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace mira::build
