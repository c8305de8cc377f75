// The player's errors carry a message in CP932, shown to the user as it stands.
#pragma once
#include <stdexcept>
#include <string>

namespace mira {

class EMiraError : public std::runtime_error {
 public:
  explicit EMiraError(const std::string& message) : std::runtime_error(message) {}
};

// Damaged or truncated data read from a file.
class EDataError : public EMiraError {
 public:
  using EMiraError::EMiraError;
};

}  // namespace mira
